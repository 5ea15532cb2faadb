// A folding card: its head (icon, bold title, ▾/▴) opens and closes its body; it starts closed.
import { useState, type ReactNode } from 'react';

export function Fold({ icon, title, children }: { icon?: string; title: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <section className={'qv-s-card qv-fold' + (open ? ' qv-open' : '')}>
      <button type="button" className="qv-fold-head" aria-expanded={open} onClick={() => setOpen(!open)}>
        {icon && <span className="qv-fold-icon">{icon}</span>}
        <b>{title}</b>
        <span className="qv-fold-mark">{open ? '▴' : '▾'}</span>
      </button>
      {open && <div className="qv-fold-body">{children}</div>}
    </section>
  );
}
