import { describe, expect, it } from 'vitest';
import { bandSize, cardScale, columnRooms, fitStatement, stepDown, tableSize, type Measure, type StatementTexts } from './statementLayout';

// Every character is half the font size wide (bold a tenth wider): widths grow with the size.
let calls = 0;
const measure: Measure = (text, size, bold) => {
  calls++;
  return text.length * size * 0.5 * (bold ? 1.1 : 1);
};
const row = (desc: string, figure = '1,000') => ['2026-03-01', desc, '2001', figure, '', figure];
const texts = (over: Partial<StatementTexts> = {}): StatementTexts => ({
  title: 'كشف حساب 12 - أحمد',
  period: 'في الفترة 2026-01-01 إلى 2026-06-30',
  summary: [
    ['إجمالي المسحوبات', '12,000'],
    ['إجمالي المدفوعات', '9,000'],
    ['الرصيد الحالي', '3,000'],
  ],
  rows: [row('فاتورة')],
  band: ['الرصيد الحالي', '3,000', 'هذا الكشف حتى تاريخه.'],
  ...over,
});

describe('stepping sizes', () => {
  it.each([
    ['fits at once', 50, 80, 12, 8, 12],
    ['steps by halves to the first size that fits', 100, 80, 12, 8, 9.5],
    ['stops at the floor', 1000, 10, 12, 8, 8],
  ])('%s', (_name, natural, room, from, min, size) => {
    expect(stepDown(natural, room, from, min)).toBe(size);
  });

  it.each([
    ['short cells keep the normal size', [row('فاتورة')], 12],
    // 241 px − 9 of room in the description column; 40 characters at 6 px each at 12 px
    ['a long description shrinks the whole table', [row('ب'.repeat(40))], 11.5],
    ['a huge figure shrinks it too', [row('x', '1'.repeat(30))], 7],
    ['the floor is 7 px', [row('ب'.repeat(400))], 7],
  ])('table: %s', (_name, rows, size) => {
    expect(tableSize(rows, measure)).toBe(size);
  });

  it('measures only the longest texts of each column, whatever the length of the statement', () => {
    const rows = Array.from({ length: 6000 }, (_, i) => row('دفعة على فاتورة ' + i, String(i)));
    calls = 0;
    tableSize(rows, measure);
    expect(calls).toBeLessThanOrEqual(6 * 41);
    expect(columnRooms().map((r) => Math.round(r))).toEqual([106, 232, 77, 92, 63, 94]);
  });

  it.each([
    ['short items at 18 px', ['الرصيد', '3,000', 'ملاحظة'], 18, false, 15],
    ['a long note at a smaller whole size', ['الرصيد الحالي', '3,000', 'ن'.repeat(60)], 16, false, 16],
    ['too long even at 10 px: the note wraps', ['الرصيد الحالي', '3,000', 'ن'.repeat(200)], 10, true, 20],
  ] as const)('band: %s', (_name, band, size, wrap, padding) => {
    expect(bandSize(band, measure)).toEqual({ size, wrap });
    expect(fitStatement(texts({ band }), measure)).toMatchObject({ band: size, bandWrap: wrap, bandLineHeight: size * 1.25, bandPadding: padding });
  });
});

describe('header', () => {
  it('keeps the summary beside the logo while everything fits', () => {
    expect(fitStatement(texts(), measure)).toMatchObject({ stacked: false, title: 17, period: 12, labels: [10, 10, 10], figures: [13, 13, 13] });
  });

  it('steps a long figure down inside its cell before giving up the row', () => {
    const f = fitStatement(texts({ summary: [['a', '1'.repeat(24)], ['b', '2'], ['c', '3']] }), measure);
    expect(f.stacked).toBe(false);
    expect(f.figures[0]).toBeLessThan(13);
    expect(f.figures.slice(1)).toEqual([13, 13]);
  });

  it.each([
    ['a title wider than the block', { title: 'ك'.repeat(70) }],
    ['a figure that does not fit even at 9 px', { summary: [['a', '9'.repeat(40)], ['b', '2'], ['c', '3']] as const }],
  ])('stacks the header for %s, shrinking what still overflows in proportion', (_name, over) => {
    const f = fitStatement(texts(over as Partial<StatementTexts>), measure);
    expect(f.stacked).toBe(true);
    expect(Math.min(f.title, ...f.figures, ...f.labels)).toBeGreaterThanOrEqual(6);
    expect(f.labels).toEqual([10, 10, 10]);
  });
});

describe('card scale', () => {
  it.each([
    [718, 1],
    [359, 0.5],
    [100, 0.25],
    [1000, 1.393],
    [3000, 1.6],
    [0, 1],
  ])('inner width %s → %s', (w, s) => {
    expect(cardScale(w)).toBe(s);
  });
});
