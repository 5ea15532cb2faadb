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

export interface MeasuredWindow extends RowWindow {
  /** layout height (CSS px, before any zoom) of the rows left out above and below */
  above: number;
  below: number;
}

/** Layout height of one row before the first measurement. */
const GUESS = 22;

/**
 * A window over `count` table rows whose height is measured from the rows drawn, not fixed in
 * advance: their font is fitted to the document and the document may be zoomed to its card.
 * Drawn rows carry `data-row`; the body holds them between two spacers of `above` and `below`.
 * Positions are read in screen space (zoom included), spacer heights are layout pixels.
 */
export function useMeasuredRowWindow(count: number, body: RefObject<HTMLElement | null>, layoutKey: unknown = null): MeasuredWindow {
  const [win, setWin] = useState({ first: 0, last: Math.min(count, INITIAL), row: GUESS });
  const measure = useCallback(() => {
    const el = body.current;
    if (!el) return;
    const drawn = el.querySelectorAll<HTMLElement>('tr[data-row]');
    let layout = 0;
    let scale = 1;
    if (drawn.length) {
      const a = drawn[0];
      const b = drawn[drawn.length - 1];
      layout = (b.offsetTop + b.offsetHeight - a.offsetTop) / drawn.length;
      const screen = (b.getBoundingClientRect().bottom - a.getBoundingClientRect().top) / drawn.length;
      if (layout > 0 && screen > 0) scale = screen / layout;
    }
    const top = el.getBoundingClientRect().top;
    const height = window.innerHeight || 800;
    setWin((w) => {
      // A height already measured stays unless it really changed (a new font size), so that
      // rounding differences between windows cannot make the window chase itself.
      const row = layout > 0 && (w.row === GUESS || Math.abs(w.row - layout) >= 0.1) ? layout : w.row;
      // Positions map to rows with the very height the spacers are drawn with.
      const screenRow = row * scale;
      const first = Math.max(0, Math.min(count, Math.floor(-top / screenRow) - OVERSCAN));
      const last = Math.min(count, Math.max(first, Math.ceil((height - top) / screenRow) + OVERSCAN));
      return w.first === first && w.last === last && row === w.row ? w : { first, last, row };
    });
  }, [body, count]);
  useLayoutEffect(() => {
    measure();
    window.addEventListener('scroll', measure, { capture: true, passive: true });
    window.addEventListener('resize', measure);
    return () => {
      window.removeEventListener('scroll', measure, { capture: true });
      window.removeEventListener('resize', measure);
    };
  }, [measure]);
  // The rows just drawn tell their real height (fonts, fitted size): measured after a draw
  // until the first measurement is in, then on scrolling, resizing and new rows.
  const unmeasured = win.row === GUESS;
  useLayoutEffect(() => {
    if (unmeasured) measure();
  });
  // Rows of another size (the table's font was fitted again): measure them.
  useLayoutEffect(() => {
    measure();
  }, [layoutKey, measure]);
  const first = Math.min(win.first, count);
  const last = Math.min(Math.max(win.last, first), count);
  return { first, last, above: first * win.row, below: (count - last) * win.row };
}
