process.env.TZ = 'Africa/Cairo';
import { describe, expect, it } from 'vitest';
import type { FactoryDoc } from '../data/types';
import { NO_OPENINGS } from './openings';
import { arrangement, dashboardFigures, hiddenOf, readHidden } from './dashboard';

const TODAY = '2026-05-21';
const unit = (dens: string, qty: number, price: number) => ({ dens, code: '', qty, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });
const base = (over: Partial<FactoryDoc> = {}): FactoryDoc =>
  ({
    next: 500,
    types: [
      { id: 1, name: 'مخدة', code: 1, price: 100, buy: 60, unit: 'قطعة' },
      { id: 2, name: 'لحاف', code: 2, price: 300, unit: 'قطعة' },
    ],
    customers: [
      { id: 10, name: 'مخزن الشرق', code: 1 },
      { id: 11, name: 'ورشة الأمل', code: 2, opening: -400 },
    ],
    suppliers: [{ id: 20, name: 'مصنع الخامات' }],
    invoices: [],
    ...over,
  }) as FactoryDoc;

describe('dashboard figures', () => {
  it('counts an invoice at its total with the discount, its cost per line, and a missing price once per item', () => {
    const d = dashboardFigures(
      base({
        invoices: [
          { id: 1, no: 2001, custId: 10, date: '2026-05-02', lines: [unit('مخدة', 10, 100)], disc: 10, prev: 0, cash: true, down: 900 },
          { id: 2, no: 2002, custId: 10, date: '2026-05-03', lines: [unit('لحاف', 1, 300)], prev: 0, cash: true, down: 300 },
          { id: 3, no: 2003, custId: 10, date: '2026-05-04', lines: [unit('لحاف', 2, 300)], prev: 0, cash: true, down: 600 },
        ],
      } as Partial<FactoryDoc>),
      TODAY,
      NO_OPENINGS,
    );
    expect(d.sales).toBe(900 + 300 + 600);
    expect(d.cost).toBe(600);
    expect(d.missingPrices).toBe(1);
    expect(d.top.map((t) => t.no)).toEqual(['2001', '2003', '2002']);
  });

  it('leaves supplier payments out of expenses, counts today’s down payments and money on account', () => {
    const d = dashboardFigures(
      base({
        invoices: [{ id: 1, no: 2001, custId: 10, date: TODAY, lines: [unit('مخدة', 10, 100)], prev: 0, down: 250 }],
        receipts: [{ id: 2, invId: 1, amount: 100, date: TODAY }],
        cashbook: [
          { id: 3, kind: 'out', amount: 1000, date: '2026-05-10', cat: 'إيجار' },
          { id: 4, kind: 'out', amount: 5000, date: '2026-05-10', cat: 'مورد', suppId: 20 },
          { id: 5, kind: 'in', amount: 70, date: TODAY, custId: 11 },
        ],
      } as Partial<FactoryDoc>),
      TODAY,
      NO_OPENINGS,
    );
    expect(d.expenses).toBe(1000);
    expect(d.todayCollection).toBe(250 + 100 + 70);
    // the treasury: a down payment and a receipt in, both payments out, money on account in
    expect(d.cash).toBe(250 + 100 - 1000 - 5000 + 70);
  });

  it('ages by calendar days across the summer-time change and leaves paid and cash invoices out', () => {
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe('Africa/Cairo');
    const d = dashboardFigures(
      base({
        invoices: [
          { id: 1, no: 1, custId: 10, date: '2026-04-20', lines: [unit('مخدة', 1, 500)], prev: 0 },
          { id: 2, no: 2, custId: 10, date: '2026-05-20', lines: [unit('مخدة', 1, 300)], prev: 0, down: 300 },
          { id: 3, no: 3, custId: 10, date: 'أمس', lines: [unit('مخدة', 1, 50)], prev: 0 },
          { id: 4, no: 4, custId: 10, date: '2026-05-01', lines: [unit('مخدة', 1, 900)], prev: 0, cash: true, down: 900 },
        ],
      } as Partial<FactoryDoc>),
      TODAY,
      NO_OPENINGS,
    );
    expect(d.aging.buckets).toEqual([0, 500, 0, 0]);
    expect(d.aging.count).toBe(1);
    expect(d.aging.undated).toEqual({ count: 1, amount: 50 });
    // a customer's credit lowers the debt
    expect(d.customerDebt).toBe(500 + 50 - 400);
  });

  it('credits salesmen by the writer, spreads a return over its items, and steps six months across a year', () => {
    const d = dashboardFigures(
      base({
        invoices: [
          { id: 1, no: 1, custId: 10, date: '2027-01-05', lines: [unit('مخدة', 2, 100), unit('لحاف', 1, 200)], prev: 0, by: 'sami', eby: 'mona' },
          { id: 2, no: 2, custId: 11, date: '2026-09-05', lines: [unit('مخدة', 1, 100)], prev: 0 },
        ],
        rets: [{ id: 3, kind: 'c', pid: 10, date: '2027-01-09', no: 1, items: [{ name: 'مخدة', qty: 1, price: 100 }, { name: 'لحاف', qty: 1, price: 100 }], amount: 100, note: '' }],
        purchases: [{ id: 4, suppId: 20, date: '2026-12-02', amount: 700 }],
      } as Partial<FactoryDoc>),
      '2027-01-20',
      NO_OPENINGS,
    );
    expect(d.salesmen).toEqual([{ name: 'sami', total: 300 }]);
    expect(d.byType).toEqual([
      { name: 'مخدة', value: 150 },
      { name: 'لحاف', value: 150 },
    ]);
    expect(d.months.map((m) => m.label)).toEqual(['8', '9', '10', '11', '12', '1']);
    expect(d.months.map((m) => m.sales)).toEqual([0, 100, 0, 0, 0, 300]);
    expect(d.months[4].purchases).toBe(700);
  });

  it('never shows NaN for text amounts and missing lines', () => {
    const d = dashboardFigures(base({ invoices: [{ id: 1, custId: 10, date: TODAY, prev: 0, down: 'x' }], cashbook: [{ id: 2, kind: 'out', amount: '50', date: TODAY }] } as unknown as Partial<FactoryDoc>), TODAY, NO_OPENINGS);
    for (const v of [d.sales, d.profit, d.expenses, d.cash, d.todayCollection, d.customerDebt]) expect(Number.isNaN(v)).toBe(false);
  });
});

describe('dashboard cards', () => {
  it('reads the hidden list leniently, the document over the device copy', () => {
    expect(readHidden(['top', 'nope', 3, 'aging'])).toEqual(['top', 'aging']);
    expect(readHidden('top')).toEqual([]);
    expect(hiddenOf({ dash: { hidden: ['months'] } }, JSON.stringify(['top']))).toEqual(['months']);
    expect(hiddenOf({}, JSON.stringify(['top']))).toEqual(['top']);
    expect(hiddenOf({}, '{oops')).toEqual([]);
  });

  it('arranges the lower rows by which of today, debts and aging show', () => {
    expect(arrangement([]).map((r) => r.cards.join('+'))).toEqual([
      'sales+profit+cash+invValue+purchases+expenses',
      'top+topPur',
      'today+debts+aging',
      'months',
      'salesmen+byType',
    ]);
    expect(arrangement(['today']).map((r) => r.cards.join('+'))).toEqual([
      'sales+profit+cash+invValue+purchases+expenses',
      'top+topPur',
      'byType',
      'aging+months',
      'salesmen+debts',
    ]);
    expect(arrangement(['top', 'topPur']).some((r) => r.kind === 'tops')).toBe(false);
  });
});
