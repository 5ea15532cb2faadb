// Where page images go on PDF pages. Pure arithmetic in millimetres and points.

import { PX_PER_MM, type PaperSize } from './paper';
import { PIXEL_RATIO } from './slice';

/** Margin of the document export's PDF pages, on every side. */
export const EXPORT_MARGIN_MM = 10;

/** Scale of the document export on A5: the 190 mm document drawn into A5's 128 mm box. */
export const A5_SCALE = 128 / 190;

export interface Placed {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface ExportLayout {
  pageW: number;
  pageH: number;
  pages: Placed[];
}

/**
 * Places page images of w × h image pixels on always-portrait A4 or A5 pages with 10 mm
 * margins. One shrink factor for all pages keeps them alike; a 718 px document needs none.
 */
export function exportLayout(sizes: { w: number; h: number }[], paper: PaperSize): ExportLayout {
  const pageW = paper === 'A5' ? 148 : 210;
  const pageH = paper === 'A5' ? 210 : 297;
  const sc = paper === 'A5' ? A5_SCALE : 1;
  const mm = (px: number) => (px / PIXEL_RATIO / PX_PER_MM) * sc;
  const boxW = pageW - 2 * EXPORT_MARGIN_MM;
  const boxH = pageH - 2 * EXPORT_MARGIN_MM;
  let fit = 1;
  for (const s of sizes) fit = Math.min(fit, boxW / mm(s.w), boxH / mm(s.h));
  return {
    pageW,
    pageH,
    pages: sizes.map((s) => ({ x: EXPORT_MARGIN_MM, y: EXPORT_MARGIN_MM, w: mm(s.w) * fit, h: mm(s.h) * fit })),
  };
}

/** Placement of an image on a page of the own PDF writer: centred across, touching the top. */
export function pdfPlacement(w: number, h: number, pw: number, ph: number): Placed {
  const p = Math.min(pw / w, ph / h);
  const r2 = (n: number) => Math.round(n * 100) / 100;
  const mw = w * p;
  const mh = h * p;
  return { x: r2((pw - mw) / 2), y: r2(ph - mh), w: r2(mw), h: r2(mh) };
}
