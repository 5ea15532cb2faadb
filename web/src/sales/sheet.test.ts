import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import type { Invoice, InvoiceLine } from '../data/records';
import { dayMonthYear, sheetLogo, standardCells, standardSheet, tobrinCells, tobrinSheet } from './sheet';

const line = (over: Partial<InvoiceLine>): InvoiceLine => ({ dens: 'سوبر', qty: 1, w: 0, l: 0, h: 0, price: 0, disc: 0, ...over });
const cubic = line({ qty: 3, w: 200, l: 160, h: 20, price: 4000, disc: 10 });
const byWidth = line({ dens: 'لفة', qty: 2, w: 160, l: 300, h: 5, price: 90, m: 2 });
const widthOnly = line({ dens: 'شريط', qty: 2, w: 160, l: 300, h: 0, price: 90, m: 3 });
const unit = line({ dens: 'مخدة', qty: 5, price: 120, disc: 5, u: 'قطعة' });

const doc: FactoryDoc = {
  ...normalizeDoc({}),
  customers: [{ id: 1, name: 'أحمد', code: 12, phone: ' 0100 ' }],
  receipts: [{ id: 9, invId: 5, amount: 300, date: '2027-03-06' }],
};
const inv = (over: Partial<Invoice> = {}): Invoice => ({ id: 5, no: 42, custId: 1, date: '2027-03-05', lines: [cubic, unit], ...over });

describe('standard sheet', () => {
  it.each([
    ['cubic metres', cubic, ['3', '200', '160', '20', 'سوبر', '4,000 / م³', '10%', '2,304', '6,912']],
    ['by width with a height', byWidth, ['2', '160', '300', '5', 'لفة', '90 / متر', '', '144', '288']],
    ['by width without a height', widthOnly, ['2', '160', '300', '', 'شريط', '90 / متر', '', '144', '288']],
    ['a unit line', unit, ['5', '', '', '', 'مخدة', '120 / قطعة', '5%', '114', '570']],
  ])('cells of %s', (_name, l, cells) => {
    expect(standardCells(inv(), l)).toEqual(cells);
  });

  it('fills the band, party, grid and final band of an invoice', () => {
    const s = standardSheet(doc, inv({ ser: 'f', disc: 5, vat: true, transport: 150, prev: 1000, down: 500, note: 'تسليم', cash: true }));
    expect(s.band).toEqual([
      { label: 'فاتورة فوم', value: 'رقم 42' },
      { label: 'التاريخ', value: '2027-03-05' },
      { label: 'نوع البيع', value: 'نقدي' },
    ]);
    expect(s.party).toEqual({ code: '12', name: 'أحمد', phone: '0100' });
    expect(s.note).toBe('تسليم');
    // subtotal 6,912 + 570 = 7,482; after 5% 7,107.9; tax 995.106; total round(8,253.006) = 8,253
    expect(s.grid.map((g) => [g.label, g.value])).toEqual([
      ['خصم', '5%'],
      ['قيمة الخصم', '374'],
      ['إجمالي الحجم م³', '1.92'],
      ['إجمالي الفاتورة', '7,482'],
      ['قيمة الفاتورة', '8,253'],
      ['حساب سابق', '1,000'],
      ['نقل', '150'],
      ['تنزيل دفعة', '800'],
      ['ضريبة 14% (مشمولة)', '995.11'],
    ]);
    expect(s.final).toEqual({ label: 'إجمالي الحساب', value: '8,453 ج.م' });
  });

  it('words the sales-statement form without previous balance or payment', () => {
    const s = standardSheet(doc, inv({ prev: 0, down: 0 }), true);
    expect(s.band.map((b) => b.label + ' ' + b.value)).toEqual(['بيان بيع رقم 42', 'التاريخ 2027-03-05', 'النوع عرض سعر']);
    expect(s.grid.map((g) => g.label)).toEqual(['خصم', 'قيمة الخصم', 'إجمالي الحجم م³', 'إجمالي الفاتورة', 'قيمة الفاتورة', 'نقل']);
    expect(s.final).toEqual({ label: 'الإجمالي', value: '7,482 ج.م' });
  });

  const MAIN = 'data:image/png;base64,TUFJTg==';
  const TAB_F = 'data:image/png;base64,VEFC';
  it.each([
    [{ logo: MAIN, logos: { f: TAB_F } }, 'f', TAB_F],
    [{ logo: MAIN, logos: { f: TAB_F } }, undefined, MAIN],
    [{ name: 'مصنع' }, 's', ''],
  ] as const)('logo of brand %j, series %s', (brand, ser, logo) => {
    expect(sheetLogo({ ...doc, brand }, { ...(ser ? { ser } : {}) } as Invoice)).toBe(logo);
  });
});

describe('tobrin sheet', () => {
  it.each([
    [3, 15, 12],
    [15, 15, 0],
    [20, 20, 0],
  ])('%s lines make %s rows, %s of them empty', (n, rows, empty) => {
    const s = tobrinSheet(doc, inv({ lines: Array.from({ length: n }, () => unit), tpl: 'tobrin' }));
    expect(s.rows.length).toBe(rows);
    expect(s.rows.filter((r) => r === null).length).toBe(empty);
  });

  it.each([
    ['cubic', cubic, ['3', '200', '160', '20', 'فوم سوبر', 'متر مكعب', '4,000', '6,912']],
    ['by width, no height', widthOnly, ['2', '160', '300', '', 'فوم شريط', 'متر', '90', '288']],
    ['unit', unit, ['5', '', '', '', 'مخدة', 'قطعة', '120', '570']],
  ])('cells of a %s line', (_name, l, cells) => {
    expect(tobrinCells(inv(), l)).toEqual(cells);
  });

  it('writes the date, the padded number and the totals, blank where nothing is owed', () => {
    const s = tobrinSheet(doc, inv({ tpl: 'tobrin', prev: 250 }));
    expect([s.date, s.no, s.subtotal]).toEqual(['5/3/2027', '00042', '7,482']);
    expect(s.totals.map((t) => t.value)).toEqual(['7,482', '', '', '250', '300', '7,432']);
    const paid = tobrinSheet(doc, inv({ disc: 10, transport: 40, down: 100 }));
    expect(paid.totals.map((t) => t.value)).toEqual(['7,482', '%10', '40', '0', '400', '6,374']);
  });

  it.each([
    ['2027-03-05', '5/3/2027'],
    ['2026-12-31', '31/12/2026'],
    ['', ''],
  ])('date %j → %j', (date, text) => {
    expect(dayMonthYear(date)).toBe(text);
  });
});
