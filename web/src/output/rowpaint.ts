// Table rows drawn straight onto a canvas from the browser's own layout of them: every cell's
// box, background and borders, and every text at the place and in the font the browser put it.
// A page of a long statement costs a few milliseconds this way, where rendering its rows through
// an SVG copy with every computed style inlined cost most of a second.

interface CellLook {
  background: string;
  borders: [string, number][]; // top, right, bottom, left: colour and width
}

const transparent = (c: string): boolean => !c || c === 'transparent' || /^rgba\(.*,\s*0\)$/.test(c);

/** Elements a simple row may hold besides text: anything else is drawn the slow way. */
const INLINE = new Set(['SPAN', 'B', 'STRONG', 'I', 'EM', 'BDI', 'BDO', 'SMALL']);

/** Whether every cell of the rows holds text and inline text elements only. */
export function paintable(rows: readonly HTMLTableRowElement[]): boolean {
  for (const tr of rows) {
    for (const cell of tr.cells) {
      for (const el of cell.querySelectorAll('*')) if (!INLINE.has(el.tagName)) return false;
    }
  }
  return true;
}

/**
 * Draws the rows onto `ctx`, whose transform maps the page's CSS pixels (origin at the captured
 * document's top left corner, given in viewport coordinates) to image pixels.
 */
export function paintRows(ctx: CanvasRenderingContext2D, rows: readonly HTMLTableRowElement[], originX: number, originY: number): void {
  const looks = new Map<string, CellLook>();
  const ascents = new Map<string, number>();
  const range = document.createRange();
  const look = (cell: HTMLTableCellElement, tr: HTMLTableRowElement): CellLook => {
    const key = tr.className + '|' + cell.className + '|' + cell.cellIndex;
    let l = looks.get(key);
    if (!l) {
      const cs = getComputedStyle(cell);
      l = {
        background: cs.backgroundColor,
        borders: (['Top', 'Right', 'Bottom', 'Left'] as const).map((side) => {
          const style = cs.getPropertyValue(`border-${side.toLowerCase()}-style`);
          const width = style === 'none' || style === 'hidden' ? 0 : parseFloat(cs.getPropertyValue(`border-${side.toLowerCase()}-width`)) || 0;
          return [cs.getPropertyValue(`border-${side.toLowerCase()}-color`), width];
        }),
      };
      looks.set(key, l);
    }
    return l;
  };
  for (const tr of rows) {
    for (const cell of tr.cells) {
      const r = cell.getBoundingClientRect();
      if (r.width <= 0 || r.height <= 0) continue;
      const x = r.left - originX;
      const y = r.top - originY;
      const l = look(cell, tr);
      if (!transparent(l.background)) {
        ctx.fillStyle = l.background;
        ctx.fillRect(x, y, r.width, r.height);
      }
      // Collapsed borders are shared by neighbours and centred on the grid line.
      const [top, right, bottom, left] = l.borders;
      if (top[1] > 0) {
        ctx.fillStyle = top[0];
        ctx.fillRect(x, y - top[1] / 2, r.width, top[1]);
      }
      if (bottom[1] > 0) {
        ctx.fillStyle = bottom[0];
        ctx.fillRect(x, y + r.height - bottom[1] / 2, r.width, bottom[1]);
      }
      if (left[1] > 0) {
        ctx.fillStyle = left[0];
        ctx.fillRect(x - left[1] / 2, y, left[1], r.height);
      }
      if (right[1] > 0) {
        ctx.fillStyle = right[0];
        ctx.fillRect(x + r.width - right[1] / 2, y, right[1], r.height);
      }
    }
    for (const cell of tr.cells) {
      const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        const text = n.nodeValue ?? '';
        if (!text.trim() || !n.parentElement) continue;
        range.selectNodeContents(n);
        const box = range.getBoundingClientRect();
        if (box.width <= 0) continue;
        const cs = getComputedStyle(n.parentElement);
        if (cs.visibility === 'hidden') continue;
        const font = `${cs.fontStyle} ${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
        ctx.font = font;
        ctx.direction = cs.direction === 'ltr' ? 'ltr' : 'rtl';
        ctx.textAlign = 'left';
        ctx.textBaseline = 'alphabetic';
        ctx.fillStyle = cs.color;
        let ascent = ascents.get(font);
        if (ascent === undefined) {
          ascent = ctx.measureText(text).fontBoundingBoxAscent;
          ascents.set(font, ascent);
        }
        // The text's box begins at the font's ascent above the baseline, in canvas as in CSS.
        ctx.fillText(text.replace(/\s+/g, ' ').trim(), box.left - originX, box.top - originY + ascent);
      }
    }
  }
  range.detach?.();
}
