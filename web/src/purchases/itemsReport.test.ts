import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import type { Invoice, InvoiceLine } from '../data/records';
import {
  filterLine,
  NO_REPORT_FILTERS,
  reportMovementFilter,
  reportRows,
  reportTotals,
  typeReportCode,
  typeReportParty,
  type ReportFilters,
} from './itemsReport';
import { movementFooter, movementList, quantityText, shownUnit } from './movements';

const ln = (over: Partial<InvoiceLine>): InvoiceLine => ({ dens: 'فوم', qty: 1, w: 0, l: 0, h: 0, price: 0, disc: 0, ...over });
const inv = (id: number, custId: number, date: string, lines: InvoiceLine[], over: Partial<Invoice> = {}): Invoice => ({ id, no: 2000 + id, custId, date, lines, ...over });

// Two customers, two suppliers, one foam sold by volume, one glue sold by the kilo, a delivery
// note of foam by width, purchases and returns of the foam.
const doc: FactoryDoc = {
  ...normalizeDoc({}),
  customers: [{ id: 1, name: 'أحمد علي', code: 11 }, { id: 2, name: 'أحمد سعيد', code: 12 }],
  suppliers: [{ id: 5, name: 'مصنع الأمل' }, { id: 6, name: 'شركة النور' }],
  types: [{ id: 9, name: 'فوم', unit: 'متر مكعب' }, { id: 10, name: 'غراء', unit: 'كيلو' }],
  invoices: [
    inv(20, 1, '2026-03-01', [ln({ qty: 10, w: 200, l: 100, h: 10, price: 500 }), ln({ dens: 'غراء', qty: 3, price: 40, u: 'كيلو' })], { by: 'سامح' }),
    inv(21, 2, '2026-03-05', [ln({ qty: 5, w: 200, l: 100, h: 10, price: 500, disc: 10 })]),
    // a delivery note: 3 pieces of 120 cm at 50 per metre of width
    inv(22, 1, '2026-03-07', [ln({ qty: 3, w: 120, price: 50 })], { tpl: 'velka' }),
  ],
  purchases: [
    { id: 30, suppId: 5, date: '2026-02-01', no: 'A1', amount: 8000, items: [{ name: 'فوم', unit: 'م³', qty: 4, price: 400 }, { name: 'غراء', unit: 'كيلو', qty: 50, price: 30 }] },
    { id: 31, suppId: 6, date: '2026-03-02', amount: 1200, items: [{ name: 'فوم', unit: 'م³', qty: 3, price: 400 }] },
    { id: 32, suppId: 6, date: '2026-03-03', amount: 300, note: 'مشتريات' },
  ],
  rets: [
    { id: 40, kind: 'c', pid: 2, date: '2026-03-06', no: 1, items: [{ name: 'فوم', qty: 1, price: 450 }], amount: 450, note: '' },
    { id: 41, kind: 's', pid: 5, date: '2026-03-08', no: 1, items: [{ name: 'فوم', qty: 0.5, price: 400 }], amount: 200, note: '' },
  ],
};

const f = (over: Partial<ReportFilters>): ReportFilters => ({ ...NO_REPORT_FILTERS, ...over });

describe('items report totals', () => {
  it('sums the sales side per invoice line, a delivery note by its own rule', () => {
    expect(reportTotals(doc, 'customers', f({}))).toEqual([
      // 1,000 + 450 by volume, 180 for the delivery note (3 × 1.2 m × 50), volume 2 + 1 + 0
      { name: 'فوم', lines: 3, qty: 18, volume: 3, total: 1630 },
      { name: 'غراء', lines: 1, qty: 3, volume: 0, total: 120 },
    ]);
  });

  it('sums the purchases side per purchase item; quick purchases have none', () => {
    expect(reportTotals(doc, 'suppliers', f({}))).toEqual([
      { name: 'فوم', lines: 2, qty: 7, volume: 7, total: 2800 },
      { name: 'غراء', lines: 1, qty: 50, volume: 0, total: 1500 },
    ]);
  });

  it.each([
    ['party text contained in a name', f({ party: 'سعيد' }), [['فوم', 450]]],
    ['party box holds a code', f({ party: '11' }), [['فوم', 1180], ['غراء', 120]]],
    ['dates inclusive', f({ from: '2026-03-05', to: '2026-03-07' }), [['فوم', 630]]],
  ])('filters by %s', (_n, filters, want) => {
    expect(reportTotals(doc, 'customers', filters).map((r) => [r.name, r.total])).toEqual(want);
  });

  it('keeps item names containing the text', () => {
    expect(reportRows(reportTotals(doc, 'customers', f({})), 'غر').map((r) => r.name)).toEqual(['غراء']);
  });

  it('couples the code box and the party box', () => {
    expect(typeReportCode(doc, 'customers', f({}), '١٢')).toMatchObject({ code: '12', party: 'أحمد سعيد' });
    expect(typeReportCode(doc, 'customers', f({ party: 'x' }), '99')).toMatchObject({ code: '99', party: '' });
    expect(typeReportParty(doc, 'customers', f({ code: '12' }), 'أحمد علي')).toMatchObject({ party: 'أحمد علي', code: '11' });
    expect(typeReportParty(doc, 'customers', f({ code: '12' }), 'أحمد')).toMatchObject({ party: 'أحمد', code: '' });
    expect(typeReportParty(doc, 'suppliers', f({}), 'شركة النور')).toMatchObject({ code: '2' });
  });

  it('words the filter line: one matching party by name and code, dates between isolates', () => {
    const line = filterLine(doc, 'customers', f({ party: 'سعيد', from: '2026-03-01' }), 'فوم', '2026-12-19');
    expect(line).toBe('الكود: 12   |   العميل: أحمد سعيد   |   الصنف: فوم   |   من تاريخ: \u20662026-03-01\u2069   |   إلى تاريخ: \u20662026-12-19\u2069');
    expect(filterLine(doc, 'customers', f({ party: 'أحمد', item: 'غر' }), undefined, 't')).toBe('العميل: أحمد   |   الصنف: غر');
    expect(filterLine(doc, 'suppliers', f({ party: 'النور', to: '2026-03-31' }), undefined, 't')).toBe(
      'المورد: شركة النور   |   من تاريخ: \u2066البداية\u2069   |   إلى تاريخ: \u20662026-03-31\u2069',
    );
  });
});

describe('item movements', () => {
  it('lists purchases, sales and both returns newest first', () => {
    const { rows } = movementList(doc, 'فوم');
    expect(rows.map((m) => [m.date, m.kind, m.party, m.no, quantityText(m), m.total])).toEqual([
      ['2026-03-08', 'مرتجع مورد', 'مصنع الأمل', '1', '0.5 م³', 200],
      ['2026-03-07', 'بيع', 'أحمد علي', '2022', '3', 180],
      ['2026-03-06', 'مرتجع عميل', 'أحمد سعيد', '1', '1 م³', 450],
      ['2026-03-05', 'بيع', 'أحمد سعيد', '2021', '1 م³', 450],
      ['2026-03-02', 'شراء', 'شركة النور', '', '3 م³', 1200],
      ['2026-03-01', 'بيع', 'أحمد علي', '2020', '2 م³', 1000],
      ['2026-02-01', 'شراء', 'مصنع الأمل', 'A1', '4 م³', 1600],
    ]);
  });

  it("with the report's party keeps only that side's kinds of that party", () => {
    const filter = reportMovementFilter(doc, 'suppliers', f({ party: 'الأمل' }));
    expect(movementList(doc, 'فوم', filter).rows.map((m) => [m.kind, m.id])).toEqual([
      ['مرتجع مورد', 41],
      ['شراء', 30],
    ]);
  });

  it.each([
    ['متر مكعب', 'م³'],
    ['م3', 'م³'],
    ['م³', 'م³'],
    ['قطعة', 'قطعة'],
    ['متر', 'متر'],
    ['', ''],
  ])('shows the unit %j as %j', (unit, shown) => {
    expect(shownUnit(unit)).toBe(shown);
  });

  it('foots every movement that passed the filter, not only the rows kept, and no unit over mixed ones', () => {
    const many: FactoryDoc = {
      ...doc,
      purchases: Array.from({ length: 70 }, (_, i) => ({ id: 100 + i, suppId: 5, date: '2026-01-01', amount: 10, items: [{ name: 'لوح', unit: 'قطعة', qty: 2, price: 5 }] })),
    };
    const list = movementList(many, 'لوح');
    expect([list.rows.length, list.all.length]).toEqual([60, 70]);
    expect(movementFooter(list.all, 'إجمالي المشتريات')).toEqual({ text: 'إجمالي المشتريات', qty: 140, unit: 'قطعة', total: 700 });
    expect(movementFooter(movementList(doc, 'فوم').all, 'إجمالي مبيعات الصنف')).toEqual({ text: 'إجمالي مبيعات الصنف', qty: 6, unit: '', total: 1630 });
    expect(movementFooter(list.all, 'إجمالي مبيعات الصنف')).toBeUndefined();
    // 2 pieces by width count 2 pieces, never "2 م³"
    const width: FactoryDoc = { ...doc, invoices: [inv(50, 1, 'd', [ln({ dens: 'لوح', qty: 2, w: 160, price: 90, m: 3 })])] };
    expect(quantityText(movementList(width, 'لوح').rows[0])).toBe('2');
  });
});
