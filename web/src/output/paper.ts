// Paper settings and the arithmetic that depends on them. Pure: callers read and write storage.

export type PaperSize = 'A4' | 'A5';
export type Orientation = 'portrait' | 'landscape';

export interface PaperSettings {
  paper: PaperSize;
  orient: Orientation;
}

/** Local-storage key of the paper settings (one record per browser profile). */
export const PAPER_KEY = 'qv-print';

export const DEFAULT_PAPER: PaperSettings = { paper: 'A4', orient: 'portrait' };

/** CSS pixels per millimetre. */
export const PX_PER_MM = 96 / 25.4;

export const mmToPx = (mm: number): number => mm * PX_PER_MM;

/**
 * Reads the stored text leniently: the stored object is merged over the defaults, and any value
 * other than "A5" counts as A4, any other than "landscape" as portrait.
 */
export function readPaper(text: string | null | undefined): PaperSettings {
  let stored: unknown = null;
  if (text) {
    try {
      stored = JSON.parse(text);
    } catch {
      stored = null;
    }
  }
  const rec = stored && typeof stored === 'object' && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  const merged = { ...DEFAULT_PAPER, ...rec };
  return {
    paper: merged.paper === 'A5' ? 'A5' : 'A4',
    orient: merged.orient === 'landscape' ? 'landscape' : 'portrait',
  };
}

export function writePaper(settings: PaperSettings): string {
  return JSON.stringify({ paper: settings.paper, orient: settings.orient });
}

/** Portrait dimensions of the paper in millimetres. */
export function paperPortraitMm(paper: PaperSize): { w: number; h: number } {
  return paper === 'A5' ? { w: 148, h: 210 } : { w: 210, h: 297 };
}

/** Dimensions of the page as it lies (landscape swaps them). */
export function pageMm(s: PaperSettings): { w: number; h: number } {
  const p = paperPortraitMm(s.paper);
  return s.orient === 'landscape' ? { w: p.h, h: p.w } : p;
}

/**
 * The page rules of a print-root print: single mode sizes the default page and the named page
 * `sheet` (invoice sheets carry it), multi-page mode the default page alone. Margin 0 either way.
 */
export function pageRules(s: PaperSettings, multi: boolean): string {
  const body = `{ size: ${s.paper} ${s.orient}; margin: 0; }`;
  return multi ? `@page ${body}` : `@page ${body}\n@page sheet ${body}`;
}

/** Usable print width in CSS px: the page width less 6 mm (factory group) or 12 mm. */
export function usableWidthPx(s: PaperSettings, factoryGroup: boolean): number {
  return mmToPx(pageMm(s).w - (factoryGroup ? 6 : 12));
}

/** Narrow paper (in practice A5 portrait) prints zoomed and fitted to one page. */
export function isNarrow(s: PaperSettings, factoryGroup: boolean): boolean {
  return usableWidthPx(s, factoryGroup) < 700;
}

/**
 * Height a print-root sheet is stretched to in single mode, so a short invoice fills its page:
 * the page height less 16 mm (281 mm on A4 portrait). On A5 sheets keep their natural height.
 */
export function sheetMinHeightMm(s: PaperSettings): number | null {
  if (s.paper === 'A5') return null;
  return pageMm(s).h - 16;
}

/** Height of the single-mode print row: the page height less 16 mm. */
export function rowHeightMm(s: PaperSettings): number {
  return pageMm(s).h - 16;
}

/** The box an A5 sheet must fit into, in CSS px. */
export const A5_FIT_BOX = { w: mmToPx(148 - 16), h: mmToPx(210 - 16) };

/**
 * The zoom that fits a wrapper of W × H CSS px into the A5 box, written with three decimals, or
 * null when it already fits (or cannot be measured).
 */
export function a5FitZoom(w: number, h: number): string | null {
  if (!(w > 0) || !(h > 0)) return null;
  const k = Math.min(1, A5_FIT_BOX.w / w, A5_FIT_BOX.h / h);
  return k < 0.999 ? k.toFixed(3) : null;
}

/** Page size in points for the system's own PDF writer. */
export function pagePoints(s: PaperSettings): { w: number; h: number } {
  const p = s.paper === 'A5' ? { w: 420, h: 595 } : { w: 595, h: 842 };
  return s.orient === 'landscape' ? { w: p.h, h: p.w } : p;
}
