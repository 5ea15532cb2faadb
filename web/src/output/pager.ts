// Pages of a long document, laid out and captured one at a time. A statement of several thousand
// rows is far taller than any canvas can hold, and capturing it whole froze the page and held
// gigabytes; here only one page of rows is ever in the off-screen copy, and each page image is
// handed on before the next is made. The pages are those the cut of the whole image would give:
// the header band (everything above the end of the table head) opens every page, rows are never
// split, and what follows the table comes after the last row, on a page of its own when it does
// not fit.

import { exportTypography, makeHolder, statementDoc, DOC_WIDTH, notNoPrint } from './capture';
import { StyleLog, isStatement, sleep } from './dom';
import { htmlToImage, loadLibs } from './libs';
import { rowSource, type RowSource } from './rows';
import { paintable, paintRows } from './rowpaint';
import { PIXEL_RATIO } from './slice';

/** The user stopped the output; nothing is delivered. */
export class OutputCancelled extends Error {
  constructor() {
    super('cancelled');
  }
}

export interface PageProgress {
  /** pages made so far */
  done: number;
  /** pages in all: an estimate until the last page is made */
  total: number;
}

export interface PagerOptions {
  /** page height / width */
  proportion: number;
  signal?: AbortSignal;
  onProgress?: (p: PageProgress) => void;
}

/** Rows laid out at once to find where a page ends, before the first page shows how many fit. */
const FIRST_BATCH = 80;

const conv = (y: number): number => Math.round(y * PIXEL_RATIO);

/** Everything after `el` inside `root`, in document order: what follows the item table. */
function following(el: Element, root: Element): HTMLElement[] {
  const out: HTMLElement[] = [];
  for (let a: Element | null = el; a && a !== root; a = a.parentElement) {
    for (let s = a.nextElementSibling; s; s = s.nextElementSibling) if (s instanceof HTMLElement) out.push(s);
  }
  return out;
}

const yieldToPage = (): Promise<void> => new Promise((r) => setTimeout(r, 0));

function check(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw new OutputCancelled();
}

export function hasRowSource(doc: HTMLElement): boolean {
  return rowSource(doc) !== null;
}

/**
 * Lays out and captures the document's pages one after another; `each` receives every page as a
 * canvas (width × 2 by page height × 2) and must be done with it when its promise settles.
 * Resolves to the number of pages. Throws `OutputCancelled` once the signal is aborted.
 */
export async function eachPage(
  doc: HTMLElement,
  opts: PagerOptions,
  each: (canvas: HTMLCanvasElement, index: number) => Promise<void> | void,
): Promise<number> {
  await loadLibs(false);
  check(opts.signal);
  const source: RowSource | null = rowSource(doc);
  const holder = makeHolder();
  const clone = doc.cloneNode(true) as HTMLElement;
  clone.removeAttribute('id');
  holder.appendChild(clone);
  document.body.appendChild(holder);
  const log = new StyleLog();
  try {
    exportTypography(clone, log);
    let width = statementDoc()?.width?.() ?? DOC_WIDTH;
    if (!(width > 0)) width = DOC_WIDTH;
    log.set(clone, 'zoom', '1');
    log.set(clone, 'width', `${width}px`);
    log.set(clone, 'max-width', `${width}px`);
    log.set(clone, 'overflow', 'visible');
    if (isStatement(clone)) log.addClass(clone, 'qv-stmt-pin');
    for (const el of clone.querySelectorAll<HTMLElement>('.no-print')) el.style.setProperty('display', 'none', 'important');

    const table = [...clone.querySelectorAll('table')].find((t) => t.tHead);
    if (!table || !table.tHead) throw new Error('no table');
    // The rows: the source's, or (for a document drawn whole) the table's own.
    const own = source ? [] : [...table.tBodies].flatMap((b) => [...b.rows]);
    const count = source ? source.count : own.length;
    const rowsAt = (from: number, to: number): HTMLTableRowElement[] =>
      source ? source.rows(from, to) : own.slice(from, to);
    for (const b of [...table.tBodies]) b.remove();
    const body = document.createElement('tbody');
    table.appendChild(body);
    const after = following(table, clone);
    for (const el of after) el.style.setProperty('visibility', 'visible', 'important');
    await sleep(60);
    check(opts.signal);

    const lib = htmlToImage();
    // The fonts are embedded once for all pages, not fetched again for every page.
    let fontEmbedCSS: string | undefined;
    try {
      fontEmbedCSS = lib.getFontEmbedCSS ? await lib.getFontEmbedCSS(clone) : undefined;
    } catch {
      fontEmbedCSS = undefined;
    }

    const top = () => clone.getBoundingClientRect().top;
    const headB = table.tHead.getBoundingClientRect().bottom - top();
    const emptyHeight = Math.ceil(Math.max(clone.scrollHeight, clone.getBoundingClientRect().height));
    const rest = emptyHeight - headB;
    const s = width * PIXEL_RATIO;
    const l = Math.round(s * opts.proportion);
    const h = conv(headB);

    // The header band and what follows the table are the same on every page: drawn once, from
    // the copy without rows.
    const base = await lib.toCanvas(clone, shot(emptyHeight));
    check(opts.signal);

    function shot(heightCss: number) {
      return {
        pixelRatio: PIXEL_RATIO,
        backgroundColor: '#ffffff',
        cacheBust: true,
        width,
        height: heightCss,
        style: { margin: '0', width: `${width}px`, maxWidth: 'none', height: `${heightCss}px`, boxSizing: 'border-box' },
        filter: notNoPrint,
        ...(fontEmbedCSS !== undefined ? { fontEmbedCSS } : {}),
      };
    }

    /** One page: the header band, this page's rows, and the rest when it belongs here. */
    const render = async (heightCss: number, withRest: boolean): Promise<HTMLCanvasElement> => {
      const rows = [...body.rows];
      const pageH = Math.round(heightCss * PIXEL_RATIO);
      if (!paintable(rows)) {
        // Rows holding more than text take the long way through a capture of the page.
        for (const el of after) el.style.setProperty('visibility', withRest ? 'visible' : 'hidden', 'important');
        const c = await lib.toCanvas(clone, shot(heightCss));
        for (const el of after) el.style.removeProperty('visibility');
        return c;
      }
      const canvas = document.createElement('canvas');
      canvas.width = s;
      canvas.height = pageH;
      const ctx = canvas.getContext('2d', { alpha: false });
      if (!ctx) throw new Error('canvas');
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(0, 0, s, pageH);
      ctx.drawImage(base, 0, 0, s, h, 0, 0, s, h);
      const box = clone.getBoundingClientRect();
      const lastBottom = rows.length ? rows[rows.length - 1].getBoundingClientRect().bottom - box.top : headB;
      ctx.save();
      ctx.scale(PIXEL_RATIO, PIXEL_RATIO);
      paintRows(ctx, rows, box.left, box.top);
      ctx.restore();
      if (withRest) {
        const restH = base.height - h;
        const y = conv(lastBottom);
        const fits = Math.min(restH, pageH - y);
        if (fits > 0) ctx.drawImage(base, 0, h, s, fits, 0, y, s, fits);
      }
      return canvas;
    };

    let next = 0;
    let index = 0;
    let perPage = 0;
    const progress = (lastDone: boolean) => {
      const left = count - next;
      const total = lastDone ? index : index + Math.max(1, perPage ? Math.ceil(left / perPage) : 1);
      opts.onProgress?.({ done: index, total });
    };
    const deliver = async (canvas: HTMLCanvasElement) => {
      await each(canvas, index);
      canvas.width = 0;
      canvas.height = 0;
      index++;
    };

    for (;;) {
      check(opts.signal);
      // Lay out a batch of rows, keep those that fit on this page, give the rest back.
      const batch = Math.max(8, perPage ? perPage + 8 : FIRST_BATCH);
      let used = h;
      let prev = headB;
      let taken = 0;
      let full = false;
      while (!full && next + taken < count) {
        const added = rowsAt(next + taken, Math.min(count, next + taken + batch));
        for (const tr of added) body.appendChild(tr);
        const t = top();
        const drawn = [...body.rows];
        let j = taken;
        for (; j < drawn.length; j++) {
          const r = drawn[j].getBoundingClientRect();
          if (r.height <= 0) continue;
          const y = r.bottom - t;
          const k = conv(y) - conv(prev);
          if (used + k > l - 16 && used > h) {
            full = true;
            break;
          }
          used += k;
          prev = y;
        }
        taken = j;
        for (let i = drawn.length - 1; i >= taken; i--) drawn[i].remove();
      }
      next += taken;
      if (!perPage && full) perPage = taken;
      if (next < count) {
        await deliver(await render(l / PIXEL_RATIO, false));
        body.replaceChildren();
        progress(false);
        await yieldToPage();
        continue;
      }
      // Every row is placed: what follows the table joins this page, or opens one of its own.
      const kRest = conv(prev + rest) - conv(prev);
      if (index === 0 && used + kRest <= l + 4) {
        // The whole document is one page at its own height.
        await deliver(await render((used + kRest) / PIXEL_RATIO, true));
      } else if (used + kRest > l - 16 && used > h) {
        await deliver(await render(l / PIXEL_RATIO, false));
        progress(false);
        await yieldToPage();
        check(opts.signal);
        body.replaceChildren();
        await deliver(await render(l / PIXEL_RATIO, true));
      } else {
        await deliver(await render(l / PIXEL_RATIO, true));
      }
      progress(true);
      return index;
    }
  } finally {
    log.restore();
    holder.remove();
    try {
      statementDoc()?.fitCard?.();
    } catch {
      // the statement's own layout is not this output's concern
    }
  }
}
