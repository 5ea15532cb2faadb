// Long tables render only the rows near the viewport; the rest is a spacer of the same height,
// so scrolling, the scroll bar and keyboard focus behave as with every row in place.
import { useCallback, useLayoutEffect, useState, type RefObject } from 'react';

export interface RowWindow {
  first: number;
  last: number;
}

/** Rows rendered beyond the visible ones on each side. */
const OVERSCAN = 12;
/** Rows rendered before the first measurement. */
const INITIAL = 40;

export function useRowWindow(count: number, rowHeight: number, body: RefObject<HTMLElement | null>): RowWindow {
  const [win, setWin] = useState<RowWindow>({ first: 0, last: Math.min(count, INITIAL) });
  const measure = useCallback(() => {
    const el = body.current;
    if (!el) return;
    const top = el.getBoundingClientRect().top;
    const height = window.innerHeight || 800;
    const first = Math.max(0, Math.floor(-top / rowHeight) - OVERSCAN);
    const last = Math.min(count, Math.max(first, Math.ceil((height - top) / rowHeight) + OVERSCAN));
    setWin((w) => (w.first === first && w.last === last ? w : { first, last }));
  }, [body, count, rowHeight]);
  useLayoutEffect(() => {
    measure();
    // Capture: any scrolling ancestor moves the rows, not only the window.
    window.addEventListener('scroll', measure, { capture: true, passive: true });
    window.addEventListener('resize', measure);
    return () => {
      window.removeEventListener('scroll', measure, { capture: true });
      window.removeEventListener('resize', measure);
    };
  }, [measure]);
  return { first: Math.min(win.first, count), last: Math.min(win.last, count) };
}
