// Layout of the statement document at its fixed 718 px width: the font sizes that make the
// period, the summary, the table and the bottom band fit. Everything is computed from text
// widths measured at one size (width grows in proportion to the font size), never by trying
// sizes on the page, so a statement of thousands of lines lays out in one pass.

/** Width of a text at `size` px; `bold` for the heavy texts. */
export type Measure = (text: string, size: number, bold: boolean) => number;

/** The document's geometry in CSS px; the style sheet of the document uses the same numbers. */
export const GEOMETRY = {
  width: 718,
  /** header padding at both ends, logo box, gap between logo and title block */
  headPad: 14,
  logoBox: 150,
  headGap: 14,
  /** summary: gap between cells and each cell's inner spacing with its rule, at both ends */
  sumGap: 8,
  sumPad: 7,
  /** table cells: inner spacing at both ends and the rule */
  cellPad: 4,
  cellRule: 1,
  /** bottom band: inset at both ends, gap between its three items */
  bandInset: 18,
  bandGap: 12,
  bandMinHeight: 52,
} as const;

/** Column widths of the table in percent, in column order. */
export const COLUMNS = [16, 33.6, 12, 14, 10, 14.4] as const;
export const COLUMN_TITLES = ['التاريخ', 'البيان', 'رقم البيان', 'مدين', 'دائن', 'رصيد'] as const;

export const SIZES = {
  title: 17,
  period: { from: 12, min: 8 },
  label: { from: 10, min: 6 },
  figure: { from: 13, min: 9 },
  table: { from: 12, min: 7 },
  band: { from: 18, min: 10 },
  /** the floor of the proportional shrink in the stacked header */
  floor: 6,
  /** rows are drawn at this share of their natural spacing and line height */
  rowShare: 0.64,
} as const;

const STEP = 0.5;

export interface StatementTexts {
  title: string;
  period: string;
  /** label and figure of the three summary cells */
  summary: readonly (readonly [string, string])[];
  /** body rows, six cells each; the header row is COLUMN_TITLES */
  rows: readonly (readonly string[])[];
  /** "الرصيد الحالي", the figure, the note */
  band: readonly [string, string, string];
}

export interface StatementFit {
  /** summary as a full-width grid under the logo and title */
  stacked: boolean;
  title: number;
  period: number;
  labels: number[];
  figures: number[];
  table: number;
  band: number;
  /** the note wraps inside the band: even the smallest size does not fit one row */
  bandWrap: boolean;
  bandLineHeight: number;
  bandPadding: number;
}

/** The largest size from `from` down to `min` in half-pixel steps at which `natural` fits `room`. */
export function stepDown(naturalAtFrom: number, room: number, from: number, min: number): number {
  let size = from;
  while (size - STEP >= min && (naturalAtFrom * size) / from > room + 0.01) size -= STEP;
  return size;
}

const fits = (naturalAtSize: number, room: number) => naturalAtSize <= room + 0.01;

/** Shrinks a text in proportion to fit, never below the floor. */
function proportional(naturalAtSize: number, size: number, room: number): number {
  if (fits(naturalAtSize, room)) return size;
  return Math.max(SIZES.floor, Math.floor(((size * room) / naturalAtSize) * 10) / 10);
}

/**
 * The rows most likely to be the widest of each column: the longest texts by character count.
 * Only these are measured, so the cost does not grow with the length of the statement.
 */
export function widestCandidates(rows: readonly (readonly string[])[], column: number, keep = 40): string[] {
  const texts = new Set<string>();
  for (const row of rows) texts.add(row[column] ?? '');
  return [...texts].sort((a, b) => b.length - a.length).slice(0, keep);
}

/** Room for text in each table column. */
export function columnRooms(width: number = GEOMETRY.width): number[] {
  return COLUMNS.map((p) => (width * p) / 100 - 2 * GEOMETRY.cellPad - GEOMETRY.cellRule);
}

/** The table size: shrinks from its normal size until every cell, the header row too, fits its column. */
export function tableSize(rows: readonly (readonly string[])[], measure: Measure): number {
  const rooms = columnRooms();
  const from = SIZES.table.from;
  let ratio = Infinity;
  COLUMNS.forEach((_, c) => {
    const head = measure(COLUMN_TITLES[c], from, true);
    let widest = head;
    for (const t of widestCandidates(rows, c)) widest = Math.max(widest, measure(t, from, false));
    if (widest > 0) ratio = Math.min(ratio, rooms[c] / widest);
  });
  if (!(ratio < 1)) return from;
  return stepDown(from, from * ratio, from, SIZES.table.min);
}

/** Bottom band: one common whole size from 18 down to 10 for its three items on one row. */
export function bandSize(band: StatementTexts['band'], measure: Measure): { size: number; wrap: boolean } {
  const room = GEOMETRY.width - 2 * GEOMETRY.bandInset - 2 * GEOMETRY.bandGap;
  const from = SIZES.band.from;
  const natural = measure(band[0], from, true) + measure(band[1], from, true) + measure(band[2], from, false);
  for (let s = from; s >= SIZES.band.min; s--) if (fits((natural * s) / from, room)) return { size: s, wrap: false };
  return { size: SIZES.band.min, wrap: true };
}

export function fitStatement(t: StatementTexts, measure: Measure): StatementFit {
  const g = GEOMETRY;
  const info = g.width - 2 * g.headPad - g.logoBox - g.headGap;
  const cellRoom = (span: number) => (span - 2 * g.sumGap) / 3 - 2 * g.sumPad;

  // Side by side: title, period and summary beside the logo.
  const titleNatural = measure(t.title, SIZES.title, true);
  const sumRoom = cellRoom(info);
  const periodNatural = measure(t.period, SIZES.period.from, false);
  let period = stepDown(periodNatural, info, SIZES.period.from, SIZES.period.min);
  let labels = t.summary.map(([l]) => stepDown(measure(l, SIZES.label.from, false), sumRoom, SIZES.label.from, SIZES.label.min));
  let figures = t.summary.map(([, f]) => stepDown(measure(f, SIZES.figure.from, true), sumRoom, SIZES.figure.from, SIZES.figure.min));
  const cellOver = t.summary.some(
    ([l, f], i) =>
      !fits((measure(l, SIZES.label.from, false) * labels[i]) / SIZES.label.from, sumRoom) ||
      !fits((measure(f, SIZES.figure.from, true) * figures[i]) / SIZES.figure.from, sumRoom),
  );
  const headOver = !fits(titleNatural, info) || !fits((periodNatural * period) / SIZES.period.from, info);
  let title: number = SIZES.title;
  const stacked = cellOver || headOver;
  if (stacked) {
    // Full width under the logo: what still overflows shrinks in proportion.
    const full = g.width - 2 * g.headPad;
    const room = cellRoom(full);
    title = proportional(titleNatural, SIZES.title, full);
    period = stepDown(periodNatural, full, SIZES.period.from, SIZES.period.min);
    period = proportional((periodNatural * period) / SIZES.period.from, period, full);
    labels = t.summary.map(([l]) => proportional(measure(l, SIZES.label.from, false), SIZES.label.from, room));
    figures = t.summary.map(([, f]) => proportional(measure(f, SIZES.figure.from, true), SIZES.figure.from, room));
  }

  const band = bandSize(t.band, measure);
  const bandLineHeight = 1.25 * band.size;
  return {
    stacked,
    title,
    period,
    labels,
    figures,
    table: tableSize(t.rows, measure),
    band: band.size,
    bandWrap: band.wrap,
    bandLineHeight,
    bandPadding: Math.max(4, Math.round((g.bandMinHeight - bandLineHeight) / 2)),
  };
}

/** On-screen scale of the 718 px document in a card of this inner width. */
export function cardScale(innerWidth: number): number {
  if (!(innerWidth > 0)) return 1;
  const s = Math.min(1.6, Math.max(0.25, innerWidth / GEOMETRY.width));
  return Math.round(s * 1000) / 1000;
}
