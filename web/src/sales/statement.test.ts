import { describe, expect, it } from 'vitest';
import { generateFactory } from '../../../bench/generate.mjs';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { customerBalance, supplierBalance } from '../parties/ledger';
import type { Invoice } from '../data/records';
import { selectorLabel, statementDocName, statementTitle, statementView } from './statement';

const TODAY = '2026-06-30';
const doc = (over: Partial<FactoryDoc> = {}): FactoryDoc => ({ ...normalizeDoc({}), next: 1000, ...over });
const inv = (id: number, custId: number, total: number, over: Partial<Invoice> = {}): Invoice => ({
  id,
  no: 2000 + id,
  custId,
  date: '2026-03-01',
  lines: [{ dens: 'x', qty: 1, w: 0, l: 0, h: 0, price: total, disc: 0, u: 'قطعة' }],
  ...over,
});
const shown = (d: FactoryDoc, opts: { from?: string; to?: string; merge?: boolean } = {}, side: 'customers' | 'suppliers' = 'customers', i = 0) =>
  statementView(d, side, d[side][i], { today: TODAY, ...opts });
const rows = (v: ReturnType<typeof shown>) => v.lines.map((l) => [l.date, l.text, l.debit, l.credit, l.balance]);

describe('statement lines', () => {
  it('opens with the opening balance dated with the first line, then invoice and down payment', () => {
    const d = doc({ customers: [{ id: 1, name: 'أحمد', opening: 1000 }], invoices: [inv(10, 1, 2000, { down: 500 })] });
    expect(rows(shown(d))).toEqual([
      ['2026-03-01', 'رصيد افتتاحي', 1000, 0, 1000],
      ['2026-03-01', 'فاتورة 2010', 2000, 0, 3000],
      ['2026-03-01', 'دفعة مقدمة فاتورة 2010', 0, 500, 2500],
    ]);
    expect(shown(d)).toMatchObject({ debit: 3000, credit: 500, balance: 2500, periodFrom: '2026-03-01', periodTo: TODAY });
  });

  it('orders one day by id, the down payment right after its invoice', () => {
    const d = doc({
      customers: [{ id: 1, name: 'أحمد' }],
      invoices: [inv(20, 1, 900, { down: 100 }), inv(12, 1, 50, { date: '2026-03-02' })],
      receipts: [{ id: 21, invId: 20, amount: 200, date: '2026-03-01' }],
      cashbook: [{ id: 15, kind: 'in', custId: 1, amount: 30, date: '2026-03-01', note: 'تحويل' }],
      xst: [{ id: 25, kind: 'customers', pid: 1, date: '2026-03-01', text: 'تسوية', debit: 5, credit: 0 }],
    });
    expect(shown(d).lines.map((l) => l.text)).toEqual([
      'قبض نقدية: تحويل',
      'فاتورة 2020',
      'دفعة مقدمة فاتورة 2020',
      'دفعة على فاتورة 2020',
      'تسوية',
      'فاتورة 2012',
    ]);
  });

  it('words every source of both sides', () => {
    const d = doc({
      customers: [{ id: 1, name: 'أحمد' }],
      suppliers: [{ id: 2, name: 'مصنع' }],
      invoices: [inv(10, 1, 100, { ser: 'f', note: 'تسليم المخزن' })],
      mdisc: [{ id: 11, custId: 1, month: '2026-02', base: 1000, pct: 2.5, amount: 25, date: '2026-03-02' }],
      purchases: [
        { id: 30, suppId: 2, date: '2026-03-01', no: '77', amount: 900, paid: 100, items: [{ name: 'بولي' }, { name: 'TDI' }] },
        { id: 31, suppId: 2, date: '2026-03-02', amount: 50, note: 'نقل' },
      ],
      payouts: [{ id: 32, suppId: 2, date: '2026-03-03', amount: 40 }],
      cashbook: [{ id: 33, kind: 'out', suppId: 2, amount: 10, date: '2026-03-04', note: 'دفعة' }],
    });
    const c = shown(d).lines;
    expect(c.map((l) => [l.text, l.desc, l.no])).toEqual([
      ['فاتورة فوم 2010', 'فاتورة فوم - تسليم المخزن', '2010'],
      ['خصم شهري 2.5% عن 2026-02', 'خصم شهري 2.5% عن 2026-02', ''],
    ]);
    expect(shown(d, {}, 'suppliers').lines.map((l) => l.text)).toEqual([
      'فاتورة مورد 77: بولي، TDI',
      'دفعة عند الاستلام',
      'مشتريات: نقل',
      'سداد من الخزنة',
      'سداد من الخزنة: دفعة',
    ]);
  });

  it('shows a negative opening as a negative debit; an empty record gives an empty statement dated today', () => {
    const d = doc({ customers: [{ id: 1, name: 'أ', opening: -300 }, { id: 2, name: 'ب' }] });
    expect(rows(shown(d))).toEqual([[TODAY, 'رصيد افتتاحي', -300, 0, -300]]);
    expect(shown(d, {}, 'customers', 1)).toEqual({ lines: [], debit: 0, credit: 0, balance: 0, periodFrom: TODAY, periodTo: TODAY });
  });
});

describe('period', () => {
  const d = doc({
    customers: [{ id: 1, name: 'أحمد', opening: 1000 }],
    invoices: [inv(10, 1, 2000, { down: 500, date: '2026-03-01' }), inv(11, 1, 400, { date: '2026-04-10' })],
    receipts: [{ id: 12, invId: 10, amount: 700, date: '2026-05-01' }],
  });

  it.each([
    ['after every movement: only the carried balance', '2026-06-01', '', [['2026-06-01', 'رصيد سابق', 0, 0, 2200]], 2200],
    ['a bounded middle', '2026-04-01', '2026-04-30', [['2026-04-01', 'رصيد سابق', 0, 0, 2500], ['2026-04-10', 'فاتورة 2011', 400, 0, 2900]], 2900],
    ['to date only: no carried line', '', '2026-03-31', [['2026-03-01', 'رصيد افتتاحي', 1000, 0, 1000], ['2026-03-01', 'فاتورة 2010', 2000, 0, 3000], ['2026-03-01', 'دفعة مقدمة فاتورة 2010', 0, 500, 2500]], 2500],
    ['bounds are inclusive', '2026-05-01', '2026-05-01', [['2026-05-01', 'رصيد سابق', 0, 0, 2900], ['2026-05-01', 'دفعة على فاتورة 2010', 0, 700, 2200]], 2200],
  ])('%s', (_name, from, to, expected, balance) => {
    const v = shown(d, { from, to });
    expect(rows(v)).toEqual(expected);
    expect(v.balance).toBe(balance);
    expect(v.debit).toBe(v.lines.reduce((s, l) => s + l.debit, 0));
  });

  it.each([
    [0.003, 0],
    [0.004, 0],
    [-0.003, 0],
    [0.005, 1],
    [-0.01, 1],
  ])('a carried balance of %s adds %s line', (left, count) => {
    const x = doc({
      customers: [{ id: 1, name: 'أ' }],
      xst: [{ id: 10, kind: 'customers', pid: 1, date: '2026-01-01', text: 'فرق', debit: left, credit: 0 }],
    });
    expect(shown(x, { from: '2026-02-01' }).lines.length).toBe(count);
  });
});

describe('merged statement of a linked pair', () => {
  const d = doc({
    customers: [{ id: 1, name: 'سعيد', code: 7, link: 2 }],
    suppliers: [{ id: 2, name: 'سعيد', link: 1 }],
    invoices: [inv(10, 1, 5000, { date: '2026-03-02' })],
    purchases: [{ id: 20, suppId: 2, date: '2026-03-01', amount: 3000, note: 'خامات' }],
  });

  it('nets customer 5,000 against supplier 3,000 with the partner mirrored and prefixed', () => {
    expect(customerBalance(d, d.customers[0])).toBe(5000);
    expect(supplierBalance(d, d.suppliers[0])).toBe(3000);
    const v = shown(d, { merge: true });
    expect(rows(v)).toEqual([
      ['2026-03-01', 'مورد: مشتريات: خامات', 0, 3000, -3000],
      ['2026-03-02', 'فاتورة 2010', 5000, 0, 2000],
    ]);
    expect(v.balance).toBe(2000);
    expect(v.partner?.id).toBe(2);
    const s = shown(d, { merge: true }, 'suppliers');
    expect(s.lines.map((l) => [l.text, l.no, l.debit, l.credit])).toEqual([
      ['مشتريات: خامات', '', 3000, 0],
      ['عميل: فاتورة 2010', '', 0, 5000],
    ]);
    expect(s.balance).toBe(-2000);
  });

  it('ignores the merge without it being asked or with a deleted partner', () => {
    expect(shown(d).balance).toBe(5000);
    const gone = { ...d, suppliers: [] };
    expect(shown(gone, { merge: true }).balance).toBe(5000);
    expect(shown(gone, { merge: true }).partner).toBeUndefined();
  });
});

describe('one ledger rule', () => {
  it('gives every customer and supplier of a generated factory the register balance as closing balance', () => {
    const g = generateFactory({ size: 'S' });
    let nonZero = 0;
    for (const c of g.customers) {
      const closing = statementView(g, 'customers', c, { today: TODAY }).balance;
      expect(closing).toBe(customerBalance(g, c));
      if (Math.abs(closing) > 1) nonZero++;
    }
    for (const s of g.suppliers) expect(statementView(g, 'suppliers', s, { today: TODAY }).balance).toBe(supplierBalance(g, s));
    expect(nonZero).toBeGreaterThan(10);
  });
});

describe('titles and names', () => {
  const d = doc({ customers: [{ id: 1, name: 'مخزن الشرق', code: 12 }, { id: 2, name: 'قديم', arch: true }], suppliers: [{ id: 3, name: 'مصنع النور' }] });

  it.each([
    ['customers', 0, false, 'كشف حساب 12 - مخزن الشرق'],
    ['customers', 0, true, 'كشف حساب 12 - مخزن الشرق (صافي مع المورد)'],
    ['suppliers', 0, true, 'كشف حساب مورد مصنع النور (صافي مع العميل)'],
  ] as const)('title of %s #%s merged %s', (side, i, merged, title) => {
    expect(statementTitle(d, side, d[side][i], merged)).toBe(title);
  });

  it('marks archived records in the selector', () => {
    expect(d.customers.map((c) => selectorLabel(d, 'customers', c))).toEqual(['12 · مخزن الشرق', '2 · قديم (مؤرشف)']);
  });

  it.each([
    ['كشف حساب 12 - مخزن الشرق', '', 'مخزن الشرق'],
    ['  كشف   حساب ١٢: علي  ', '', 'علي'],
    ['كشف حساب مورد مصنع النور', '', 'مورد مصنع النور'],
    ['كشف حساب 5 -', 'العميل: حسن', 'العميل حسن'],
    ['كشف حساب 1 - a/b\\c:d*e?f"g<h>i|j', '', 'a b c d e f g h i j'],
    ['كشف حساب 1 - ' + 'س'.repeat(100), '', 'س'.repeat(80)],
  ])('document name of %j', (title, line, name) => {
    expect(statementDocName(title, line)).toBe(name);
  });
});
