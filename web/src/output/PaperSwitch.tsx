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

// Sits in the dark top bar: light text on the bar's colour, options readable in their list.
// Drawn by the page, not the system theme: WebKitGTK would otherwise put the header's light
// text on GTK's white field.
const ARROW =
  "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='10' height='6'%3E%3Cpath d='M0 0h10L5 6z' fill='%23E8DCC8'/%3E%3C/svg%3E\")";
const SELECT = {
  height: 32,
  padding: '0 8px',
  paddingLeft: 22,
  font: 'inherit',
  fontSize: 14,
  color: '#F5EEE2',
  appearance: 'none',
  WebkitAppearance: 'none',
  backgroundColor: '#2C3A5C',
  backgroundImage: ARROW,
  backgroundRepeat: 'no-repeat',
  backgroundPosition: 'left 8px center',
  border: '1px solid rgba(232,220,200,.55)',
  borderRadius: 6,
  cursor: 'pointer',
} as const;
const OPTION = { color: '#1F2A44', background: '#fff' } as const;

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
    <span className="qv-paper no-print" style={{ display: 'inline-flex', gap: 4 }}>
      <select
        aria-label="مقاس الورق"
        style={SELECT}
        value={s.paper}
        onChange={(e) => change({ ...s, paper: e.target.value as PaperSize })}
      >
        <option value="A4" style={OPTION}>A4</option>
        <option value="A5" style={OPTION}>A5</option>
      </select>
      <select
        aria-label="اتجاه الورق"
        style={SELECT}
        value={s.orient}
        onChange={(e) => change({ ...s, orient: e.target.value as Orientation })}
      >
        <option value="portrait" style={OPTION}>طولي</option>
        <option value="landscape" style={OPTION}>عرضي</option>
      </select>
    </span>
  );
}
