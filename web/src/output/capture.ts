// Capture of a document as one image at a fixed width, and cutting the image into pages.

import { CAPTURE_HOLDER, StyleLog, isStatement, sleep } from './dom';
import { htmlToImage, loadLibs } from './libs';
import { rowSource } from './rows';
import { planPages, PIXEL_RATIO, type Measures } from './slice';

/** Width of the statement document and of invoice sheets in an export: 190 mm. */
export const DOC_WIDTH = 718;

/** Image height (px) that every browser's canvas can still hold. */
const MAX_CANVAS = 32000;
/** Rows beyond which a single image could not hold the table anyway. */
const WHOLE_ROWS = 1500;
/** Why a very long document has no single image; its PDF has pages. */
export const TOO_LONG = 'الكشف أطول من صورة واحدة، ابعته PDF';

export interface Captured {
  /** PNG data address */
  url: string;
  measures: Measures | null;
  width: number;
  height: number;
}

/** What the statement document publishes for this pipeline. */
interface StatementDoc {
  width?: () => number;
  docName?: () => string;
  fitCard?: () => void;
}

export const statementDoc = (): StatementDoc | undefined =>
  (window as unknown as { __qv99?: StatementDoc }).__qv99;

/** Export typography: item cells 2 px larger (except the description), totals heavy. */
export function exportTypography(root: HTMLElement, log: StyleLog): void {
  for (const table of root.querySelectorAll<HTMLTableElement>('table.qv-st')) {
    const heads = [...table.querySelectorAll('thead th, thead td')];
    const desc = heads.findIndex((c) => ((c as HTMLElement).dataset.col ?? (c.textContent ?? '').trim()) === 'البيان');
    for (const row of table.querySelectorAll('tbody tr')) {
      [...row.children].forEach((cell, i) => {
        if (i === desc || !(cell instanceof HTMLElement)) return;
        const size = parseFloat(getComputedStyle(cell).fontSize);
        log.set(cell, 'font-size', `${Number.isFinite(size) && size > 0 ? size + 2 : 14}px`);
      });
    }
  }
  for (const b of root.querySelectorAll<HTMLElement>('.qv-sh-grid b, .qv-sh-final b')) log.set(b, 'font-weight', '900');
}

/** The widest of the horizontally scrolling wrappers and tables, as they need to be shown whole. */
export function widestNeed(root: HTMLElement, withBox: boolean): number {
  let need = 0;
  for (const w of root.querySelectorAll<HTMLElement>('.qv-scroll')) need = Math.max(need, w.scrollWidth);
  for (const t of root.querySelectorAll<HTMLElement>('table')) {
    need = Math.max(need, t.scrollWidth);
    if (withBox) need = Math.max(need, t.getBoundingClientRect().width);
  }
  return need;
}

/**
 * Hides the `no-print` parts and reads the document's height and the page measurements: the
 * bottom of the first item table's head and of each of its visible body rows.
 */
export function measure(root: HTMLElement): { height: number; measures: Measures | null } {
  const hidden = new StyleLog();
  for (const el of root.querySelectorAll<HTMLElement>('.no-print')) hidden.set(el, 'display', 'none');
  try {
    const top = root.getBoundingClientRect().top;
    const height = Math.ceil(Math.max(root.scrollHeight, root.getBoundingClientRect().height));
    let measures: Measures | null = null;
    for (const table of root.querySelectorAll('table')) {
      const head = table.tHead;
      if (!head || head.getBoundingClientRect().height <= 0) continue;
      const rows: number[] = [];
      for (const body of table.tBodies)
        for (const tr of body.rows) {
          const r = tr.getBoundingClientRect();
          if (r.height > 0) rows.push(r.bottom - top);
        }
      if (!rows.length) continue;
      measures = { headB: head.getBoundingClientRect().bottom - top, rows };
      break;
    }
    return { height, measures };
  } finally {
    hidden.restore();
  }
}

export const notNoPrint = (n: HTMLElement): boolean => !(n.classList && n.classList.contains('no-print'));

/**
 * The off-screen holder of a copy being captured. Fixed to the view, so however far out it lies
 * it never widens the page (an absolutely placed box would: the page could then be swiped away).
 */
export function makeHolder(): HTMLElement {
  const holder = document.createElement('div');
  holder.className = CAPTURE_HOLDER;
  holder.setAttribute('aria-hidden', 'true');
  holder.style.cssText = 'position:fixed;left:-20000px;top:0;width:820px;overflow:visible;pointer-events:none;';
  return holder;
}

/**
 * Captures an invoice sheet or a statement-type document as a PNG at the document width, from
 * a copy held off screen, so that the visible page never changes.
 */
export async function capture(doc: HTMLElement): Promise<Captured> {
  await loadLibs(false);
  const holder = makeHolder();
  const clone = doc.cloneNode(true) as HTMLElement;
  clone.removeAttribute('id');
  const source = rowSource(doc);
  if (source) {
    // One image of the whole document: every row in place of the window drawn on screen.
    if (source.count > WHOLE_ROWS) throw new Error(TOO_LONG);
    const table = [...clone.querySelectorAll('table')].find((t) => t.tHead);
    if (table) {
      for (const b of [...table.tBodies]) b.remove();
      const body = document.createElement('tbody');
      body.append(...source.rows(0, source.count));
      table.appendChild(body);
    }
  }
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
    if (isStatement(clone)) {
      log.addClass(clone, 'qv-stmt-pin');
    } else {
      const need = widestNeed(clone, true);
      if (need > width) {
        width = Math.ceil(need + 2);
        log.set(clone, 'width', `${width}px`);
        log.set(clone, 'max-width', `${width}px`);
      }
    }
    log.set(clone, 'overflow', 'visible');
    for (const w of clone.querySelectorAll<HTMLElement>('.qv-scroll')) log.set(w, 'overflow', 'visible');
    await sleep(60);
    const { height, measures } = measure(clone);
    if (height * PIXEL_RATIO > MAX_CANVAS) throw new Error(TOO_LONG);
    const url = await htmlToImage().toPng(clone, {
      pixelRatio: PIXEL_RATIO,
      backgroundColor: '#ffffff',
      cacheBust: true,
      width,
      height,
      style: { margin: '0', width: `${width}px`, maxWidth: 'none', height: `${height}px`, boxSizing: 'border-box' },
      filter: notNoPrint,
    });
    return { url, measures, width, height };
  } finally {
    log.restore();
    holder.remove();
    try {
      statementDoc()?.fitCard?.();
    } catch {
      // the statement's own layout is not this capture's concern
    }
  }
}

/** Loads an image from a data address and waits until it can be drawn. */
export function loadImg(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('الصورة مش اتحمّلت'));
    img.src = url;
  });
}

/** Cuts the captured image into page images (PNG, or JPEG at the given quality). */
export function slicePages(
  img: HTMLImageElement,
  m: Measures | null,
  proportion: number,
  margin = 0,
  type: 'image/png' | 'image/jpeg' = 'image/png',
  quality?: number,
): string[] {
  const s = img.naturalWidth;
  return planPages(s, img.naturalHeight, m, proportion, margin).map((page) => {
    const canvas = document.createElement('canvas');
    canvas.width = s;
    canvas.height = page.height;
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('canvas');
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, s, page.height);
    let y = 0;
    for (const [from, to] of page.bands) {
      const h = to - from;
      if (h <= 0) continue;
      ctx.drawImage(img, 0, from, s, h, 0, y, s, h);
      y += h;
    }
    return canvas.toDataURL(type, quality);
  });
}
