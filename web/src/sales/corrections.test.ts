// The start-up corrections on small documents with a fixed today.
import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { applyMonthlyDiscounts, FIX_REASON, repairCashInvoices } from './corrections';

const line = (price: number) => ({ dens: 'مخدة', qty: 1, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });
let nextInv = 500;
const inv = (custId: number, date: string, price: number, extra: Record<string, unknown> = {}) => ({ id: nextInv++, no: nextInv, custId, date, lines: [line(price)], prev: 0, ...extra });
const doc = (extra: Record<string, unknown>): FactoryDoc => ({ ...normalizeDoc({}), next: 100, ...extra }) as FactoryDoc;
const monthly = (id: number, over: Record<string, unknown> = {}) => ({ id, name: 'عميل ' + id, dtype: 'month', disc: 10, dsince: '2026-01', ...over });

describe('monthly discounts', () => {
  it('grants 10% of February less transport once; the second run answers the same object', () => {
    const d = doc({ customers: [monthly(1)], invoices: [inv(1, '2027-02-03', 12000, { transport: 345 }), inv(1, '2027-03-01', 999)] });
    const once = applyMonthlyDiscounts(d, '2027-03-02');
    expect(once.mdisc).toEqual([{ id: 100, custId: 1, month: '2027-02', base: 12000, pct: 10, amount: 1200, date: '2027-03-02', auto: true, seen: false }]);
    expect(once.next).toBe(101);
    expect(applyMonthlyDiscounts(once, '2027-03-02')).toBe(once);
    expect(applyMonthlyDiscounts(once, '2027-03-20')).toBe(once);
  });

  it.each([
    ['a first June start after a pause: March to May', '2027-06-01', {}, ['2027-03', '2027-04', '2027-05']],
    ['a January start: October to December', '2027-01-05', {}, ['2026-10', '2026-11', '2026-12']],
    ['switched to monthly in April: no March at the May start', '2027-05-01', { dsince: '2027-04' }, ['2027-04']],
    ['no start month: nothing before 2026-11', '2027-01-05', { dsince: undefined }, ['2026-11', '2026-12']],
    ['an unreadable start month grants nothing', '2027-06-01', { dsince: 'أبريل' }, []],
    ['archived', '2027-06-01', { arch: true }, []],
    ['per invoice', '2027-06-01', { dtype: 'inv' }, []],
    ['0%', '2027-06-01', { disc: 0 }, []],
    ['a percentage above 100 is read as 100', '2027-03-01', { disc: 250 }, ['2026-12', '2027-01', '2027-02']],
  ])('%s', (_name, today, over, months) => {
    const invoices = ['2026-09', '2026-10', '2026-11', '2026-12', '2027-01', '2027-02', '2027-03', '2027-04', '2027-05'].map((m) => inv(1, m + '-10', 1000));
    const out = applyMonthlyDiscounts(doc({ customers: [monthly(1, over)], invoices }), today);
    expect((out.mdisc ?? []).map((x) => x.month)).toEqual(months);
    if (months.length) expect(out.mdisc?.[0].amount).toBe(Math.round(1000 * Math.min(100, Number((over as { disc?: number }).disc ?? 10)) / 100));
  });

  it('skips a month without purchases and never re-creates a void month', () => {
    const d = doc({
      customers: [monthly(1), monthly(2)],
      invoices: [inv(1, '2027-04-10', 500), inv(2, '2027-03-10', 700)],
      mdisc: [{ id: 9, custId: 1, month: '2027-04', base: 500, pct: 10, amount: 50, date: '2027-05-01', auto: true, seen: true, void: true }],
    });
    const out = applyMonthlyDiscounts(d, '2027-05-01');
    expect(out.mdisc?.slice(1).map((x) => [x.custId, x.month])).toEqual([[2, '2027-03']]);
  });

  it('changes nothing when the list is not a list', () => {
    const d = doc({ customers: [monthly(1)], invoices: [inv(1, '2027-02-03', 1000)], mdisc: { broken: true } });
    expect(applyMonthlyDiscounts(d, '2027-03-02')).toBe(d);
  });
});

describe('cash invoice repair', () => {
  const cash = (down: number) => inv(1, '2027-02-03', 1000, { cash: true, disc: 10, down });
  it('repairs a paid amount equal to the total before the discount, once', () => {
    const d = doc({ customers: [{ id: 1, name: 'س' }], invoices: [cash(1000), cash(950), cash(900)] });
    const out = repairCashInvoices(d, '2027-03-02', '2027-03-02T08:00:00.000Z');
    expect(out.invoices.map((i) => i.down)).toEqual([900, 950, 900]);
    expect(out.fixes).toEqual([{ id: 100, no: d.invoices[0].no, invId: d.invoices[0].id, from: 1000, to: 900, at: '2027-03-02T08:00:00.000Z', why: FIX_REASON, seen: false }]);
    expect(out.next).toBe(101);
    expect(repairCashInvoices(out, '2027-03-02', 'later')).toBe(out);
    // a second copy of the invoice with its repair already recorded is left alone
    const again = { ...out, invoices: [{ ...out.invoices[0], down: 1000 }, ...out.invoices.slice(1)] };
    expect(repairCashInvoices(again, '2027-03-02', 'later')).toBe(again);
    expect(repairCashInvoices(doc({ invoices: [cash(1000)], fixes: 'x' }), '2027-03-02', 'at').fixes).toBe('x');
  });
});
