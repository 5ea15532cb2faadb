// The factory's palette button and its grid of palettes 9 to 17. In the factory group's header
// it is kept hidden: there it only stands for the palette the document hook applies.
import { useEffect, useRef, useState } from 'react';
import type { FrameProps } from '../app/tabs';
import { OFFERED_PALETTES, paletteOf } from './palette';

export function PaletteButton({ doc, up, role }: FrameProps) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const p = paletteOf(doc.fico);
  useEffect(() => {
    if (!open) return;
    const away = (e: PointerEvent) => {
      if (!box.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', away);
    return () => document.removeEventListener('pointerdown', away);
  }, [open]);
  return (
    <div className="qv-palette" ref={box} hidden>
      <button
        type="button"
        className="qv-palette-btn"
        aria-label="أيقونة المصنع"
        disabled={role === 'viewer'}
        style={{ background: p.colour, color: p.light }}
        onClick={() => setOpen(!open)}
      >
        {p.name.split(' ')[0] || '؟'}
      </button>
      {open && (
        <div className="qv-palette-grid" role="listbox">
          {OFFERED_PALETTES.map((q) => (
            <button
              key={q.no}
              type="button"
              role="option"
              aria-selected={q.no === p.no}
              className={'qv-palette-cell' + (q.no === p.no ? ' qv-on' : '')}
              style={{ background: q.light, color: q.colour }}
              onClick={() => {
                up((d) => (d.fico === q.no ? d : { ...d, fico: q.no }));
                setOpen(false);
              }}
            >
              <span className="qv-palette-dot" style={{ background: q.colour }} />
              {q.name}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
