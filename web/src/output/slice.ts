// Page cutting of a captured document. Pure: plans the bands; the page draws them on canvases.

/** Measured at capture time, in CSS px from the document's top edge. */
export interface Measures {
  /** bottom of the item table's head */
  headB: number;
  /** bottom of every body row of non-zero height, in order */
  rows: number[];
}

/** A horizontal strip of the captured image, [from, to) in image pixels. */
export type Band = readonly [number, number];

export interface PagePlan {
  /** page height in image pixels */
  height: number;
  /** strips drawn one under the other from the top; the first is the header band on cut pages */
  bands: Band[];
}

/** Capture pixel ratio: every image has twice the CSS pixel count. */
export const PIXEL_RATIO = 2;

/** Page proportion (height / width) of the document export and the raster print. */
export const DOC_PROPORTION = 1.3;
/** Page proportion of the snapshot export. */
export const SNAPSHOT_PROPORTION = 595 / 420;
/** Margin of the snapshot capture, in CSS px on every side. */
export const SNAPSHOT_MARGIN = 12;

/**
 * Cuts an image of width s and height o into pages s wide and round(s × a) high. Every page opens
 * with the header band (everything above the end of the table head), rows are never split, and
 * the rest (totals, footer) follows the last row, on a new page when it does not fit.
 */
export function planPages(s: number, o: number, m: Measures | null, a: number, margin = 0): PagePlan[] {
  const l = Math.round(s * a);
  if (!m || m.rows.length === 0 || o <= l + 4) return [{ height: o, bands: [[0, o]] }];
  const conv = (y: number) => Math.round((y + margin) * PIXEL_RATIO);
  const h = conv(m.headB);
  const header: Band = [0, h];
  const pages: PagePlan[] = [];
  let bands: Band[] = [header];
  let used = h;
  let last = h;
  const add = (y: number) => {
    const k = y - last;
    if (used + k > l - 16 && used > h) {
      pages.push({ height: l, bands });
      bands = [header];
      used = h;
    }
    const tail = bands[bands.length - 1];
    if (bands.length > 1 && tail[1] === last) bands[bands.length - 1] = [tail[0], y];
    else bands.push([last, y]);
    used += k;
    last = y;
  };
  for (const row of m.rows) add(conv(row));
  add(o);
  pages.push({ height: l, bands });
  return pages;
}
