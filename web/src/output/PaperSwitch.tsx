// Paper settings in the main screen's top bar: size and orientation, stored at once.
import { useState } from 'react';
import { PAPER_KEY, readPaper, writePaper, type Orientation, type PaperSettings, type PaperSize } from './paper';

function load(): PaperSettings {
  try {
    return readPaper(localStorage.getItem(PAPER_KEY));
  } catch {
    return readPaper(null);
  }
}

export function PaperSwitch() {
  const [s, setS] = useState(load);
  const change = (next: PaperSettings) => {
    setS(next);
    try {
      localStorage.setItem(PAPER_KEY, writePaper(next));
    } catch {
      // storage refused: the choice holds for this page only
    }
  };
  return (
    <span className="qv-paper no-print">
      <select
        aria-label="مقاس الورق"
        value={s.paper}
        onChange={(e) => change({ ...s, paper: e.target.value as PaperSize })}
      >
        <option value="A4">A4</option>
        <option value="A5">A5</option>
      </select>
      <select
        aria-label="اتجاه الورق"
        value={s.orient}
        onChange={(e) => change({ ...s, orient: e.target.value as Orientation })}
      >
        <option value="portrait">طولي</option>
        <option value="landscape">عرضي</option>
      </select>
    </span>
  );
}
