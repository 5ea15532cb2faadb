import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import {
  balanceBefore,
  custodianBalance,
  custodianMethodBalance,
  filterMovements,
  filterSums,
  methodBalance,
  NO_FILTER,
  totalBalance,
  treasuryMovements,
  type MethodCode,
} from './movements';
import { NO_OPENINGS, parseOpenings } from './openings';

const doc = (over: Partial<FactoryDoc>): FactoryDoc => ({ ...normalizeDoc({}), next: 500, ...over });

// One record of every source, dated so that the list order mixes them.
const MIXED = doc({
  stn: { s: 'فاتورة اسفنج' },
  customers: [{ id: 1, name: 'محمود <b>حسن</b>', code: 1 }],
  suppliers: [{ id: 2, name: 'مصنع الكيماويات' }],
  employees: [{ id: 3, name: 'كريم' }],
  invoices: [
    { id: 10, no: 7, custId: 1, date: '2026-03-02', lines: [], down: 2000, who: 'سامح', by: 'owner' },
    { id: 11, no: 8, ser: 's', custId: 1, date: '2026-03-01', lines: [], down: 300, pm: 'voda', who: 'ناجي' },
    { id: 12, no: 9, custId: 1, date: '2026-03-01', lines: [], down: 0 },
    { id: 13, no: 3, tpl: 'velka', custId: 1, date: '2026-03-05', lines: [], down: 50 },
  ],
  receipts: [
    { id: 20, invId: 10, amount: 500, date: '2026-03-03', pm: 'cheque', chq: '7788', due: '2026-04-01', who: 'رامي' },
    { id: 21, invId: 999, amount: 40, date: '2026-03-03' },
  ],
  purchases: [
    { id: 30, suppId: 2, date: '2026-03-02', paid: 700, who: 'سامح' },
    { id: 31, suppId: 2, date: '2026-03-02', amount: 900 },
  ],
  payouts: [{ id: 40, suppId: 2, date: '2026-03-04', amount: 250, pm: 'insta', who: 'ناجي' }],
  cashbook: [
    { id: 50, date: '2026-03-04', kind: 'in', amount: 100, custId: 1, note: 'تحت الحساب' },
    { id: 51, date: '2026-03-04', kind: 'in', amount: 60, from: 'بيع خردة', note: '' },
    { id: 52, date: '2026-03-04', kind: 'in', amount: 5 },
    { id: 53, date: '2026-03-05', kind: 'out', amount: 80, cat: 'مورد', suppId: 2 },
    { id: 54, date: '2026-03-05', kind: 'out', amount: 15, cat: 'سلف', empId: 3, note: 'عاجل' },
    { id: 55, date: '2026-03-05', kind: 'out', amount: 1000, cat: 'مرتبات', empId: 3 },
    { id: 56, date: '2026-03-05', kind: 'out', amount: 20, cat: 'مرتبات' },
    { id: 57, date: '2026-03-05', kind: 'out', amount: 12 },
    { id: 58, date: '2026-03-05', kind: 'out', amount: 9, cat: 'غاز', note: 'أنبوبة' },
  ],
});

describe('the movement list', () => {
  it('takes every source with its text and sign, in date then id order', () => {
    const list = treasuryMovements(MIXED, NO_OPENINGS);
    expect(list.map((m) => [m.key, m.date, m.v, m.text])).toEqual([
      ['d11', '2026-03-01', 300, 'دفعة مقدمة فاتورة اسفنج 8'],
      ['d10', '2026-03-02', 2000, 'دفعة مقدمة فاتورة 7'],
      ['u30', '2026-03-02', -700, 'دفعة عند استلام فاتورة مورد مصنع الكيماويات'],
      ['r20', '2026-03-03', 500, 'قبض على فاتورة 7'],
      ['r21', '2026-03-03', 40, 'قبض على فاتورة '],
      ['p40', '2026-03-04', -250, 'سداد للمورد مصنع الكيماويات'],
      ['c50', '2026-03-04', 100, 'قبض من محمود <b>حسن</b> - تحت الحساب'],
      ['c51', '2026-03-04', 60, 'قبض من بيع خردة'],
      ['c52', '2026-03-04', 5, 'قبض من '],
      ['d13', '2026-03-05', 50, 'دفعة مقدمة فاتورة 00003'],
      ['c53', '2026-03-05', -80, 'صرف: سداد للمورد مصنع الكيماويات'],
      ['c54', '2026-03-05', -15, 'صرف: سلفة كريم - عاجل'],
      ['c55', '2026-03-05', -1000, 'صرف: مرتب كريم'],
      ['c56', '2026-03-05', -20, 'صرف: مرتبات'],
      ['c57', '2026-03-05', -12, 'صرف: أخرى'],
      ['c58', '2026-03-05', -9, 'صرف: غاز - أنبوبة'],
    ]);
    const r20 = list.find((m) => m.key === 'r20');
    expect(r20).toMatchObject({ pm: 'cheque', chq: '7788', due: '2026-04-01', who: 'رامي' });
    expect(list.find((m) => m.key === 'd10')).toMatchObject({ pm: '', who: 'سامح', by: 'owner' });
    expect(list.find((m) => m.key === 'c58')?.rec).toBe(MIXED.cashbook[8]);
    expect(list.find((m) => m.key === 'd10')?.rec).toBeUndefined();
    // running balance
    expect(list.at(-1)?.bal).toBe(list.reduce((s, m) => s + m.v, 0));
  });

  it('rebuilds only the source that changed, and the running balance starts from the openings', () => {
    const first = treasuryMovements(MIXED, NO_OPENINGS);
    expect(treasuryMovements(MIXED, NO_OPENINGS)).toBe(first);
    const added = { ...MIXED, cashbook: [...MIXED.cashbook, { id: 59, date: '2026-03-01', kind: 'in', amount: 1 }] };
    const second = treasuryMovements(added, NO_OPENINGS);
    expect(second.length).toBe(first.length + 1);
    expect(second[1]).toMatchObject({ key: 'c59', bal: 301 });
    const withOpening = treasuryMovements(MIXED, parseOpenings('{"سامح":{"cash":1000},"غريب":{"cash":5}}'));
    // a name outside the list counts nowhere
    expect(withOpening[0].bal).toBe(1300);
  });
});

describe('balances', () => {
  // A cash sale of 2,000 by سامح, a 500 cheque to a supplier by ناجي, an advance from the payroll.
  const PLAIN = doc({
    invoices: [{ id: 1, no: 1, custId: 5, date: '2026-01-01', lines: [], cash: true, down: 2000, who: 'سامح' }],
    payouts: [{ id: 2, suppId: 6, date: '2026-01-02', amount: 500, pm: 'cheque', who: 'ناجي' }],
  });
  const cell = (d: FactoryDoc, who: string, pm: MethodCode) => custodianMethodBalance(d, NO_OPENINGS, who, pm);

  it('splits by custodian and method', () => {
    expect(totalBalance(PLAIN, NO_OPENINGS)).toBe(1500);
    expect(methodBalance(PLAIN, NO_OPENINGS, '')).toBe(2000);
    expect(methodBalance(PLAIN, NO_OPENINGS, 'cheque')).toBe(-500);
    expect(custodianBalance(PLAIN, NO_OPENINGS, 'سامح')).toBe(2000);
    expect(custodianBalance(PLAIN, NO_OPENINGS, 'ناجي')).toBe(-500);
    expect(cell(PLAIN, 'ناجي', 'cheque')).toBe(-500);
    expect(cell(PLAIN, 'رامي', '')).toBe(0);
  });

  it('counts a movement without custodian, or of one outside the list, in the totals only', () => {
    const d = { ...PLAIN, cashbook: [{ id: 3, date: '2026-01-03', kind: 'out', amount: 300, cat: 'سلف', empId: 9 }, { id: 4, date: '2026-01-03', kind: 'in', amount: 7, who: 'زائر' }] };
    expect(totalBalance(d, NO_OPENINGS)).toBe(1207);
    expect(methodBalance(d, NO_OPENINGS, '')).toBe(1707);
    expect(['سامح', 'ناجي', 'رامي', 'أخرى'].map((w) => custodianBalance(d, NO_OPENINGS, w))).toEqual([2000, -500, 0, 0]);
  });

  it('adds the opening balances of listed custodians to cells, methods and the total', () => {
    const open = parseOpenings('{"سامح":{"cash":100,"cheque":-20},"رامي":{"kash":5},"قديم":{"cash":999}}');
    expect(cell(PLAIN, 'سامح', '')).toBe(2000);
    expect(custodianMethodBalance(PLAIN, open, 'سامح', '')).toBe(2100);
    expect(custodianMethodBalance(PLAIN, open, 'سامح', 'cheque')).toBe(-20);
    expect(custodianMethodBalance(PLAIN, open, 'رامي', 'voda')).toBe(5);
    expect(methodBalance(PLAIN, open, 'cheque')).toBe(-520);
    expect(totalBalance(PLAIN, open)).toBe(1585);
  });
});

describe('filters', () => {
  const BIG = { ...MIXED, cashbook: [...MIXED.cashbook, { id: 1, date: '2026-01-01', kind: 'in', amount: 1500, from: 'x' }] };
  const list = treasuryMovements(BIG, parseOpenings('{"سامح":{"cash":1000}}'));
  const keys = (f: Partial<typeof NO_FILTER>) => filterMovements(list, { ...NO_FILTER, ...f }).map((m) => m.key);

  it.each([
    ['1500 finds 1,500', { query: '1500' }, ['c1']],
    ['typed with commas', { query: '1,500' }, ['c1']],
    ['the formatted amount, commas as spaces', { query: '1 500' }, ['c1']],
    ['ta marbuta typed as ha', { query: 'فاتوره' }, ['d11', 'd10', 'u30', 'r20', 'r21', 'd13']],
    ['alef forms and Arabic-Indic digits', { query: 'انبوبه' }, ['c58']],
    ['the date', { query: '03-01' }, ['d11']],
    ['markup is plain text', { query: '<b>' }, ['c50']],
    ['a pattern is plain text', { query: '.*' }, []],
    ['method cash', { method: 'cash' as const, query: 'مورد' }, ['u30', 'c53']],
    ['method cheque', { method: 'cheque' as const }, ['r20']],
    ['custodian', { who: 'ناجي' }, ['d11', 'p40']],
    ['dates inclusive', { from: '2026-03-03', to: '2026-03-03' }, ['r20', 'r21']],
  ])('%s', (_, f, expected) => {
    expect(keys(f)).toEqual(expected);
  });

  it('sums the filtered entries; the balance before the period leaves the openings out', () => {
    const period = filterMovements(list, { ...NO_FILTER, from: '2026-03-04', who: 'ناجي' });
    expect(filterSums(period)).toEqual({ count: 1, in: 0, out: -250 });
    expect(balanceBefore(list, '2026-03-03')).toBe(1500 + 300 + 2000 - 700);
    expect(list[0].bal).toBe(2500);
    expect(balanceBefore(list, '')).toBe(0);
    expect(keys({})).toHaveLength(list.length);
  });
});
