// Overdue customers from the ledger, in the factory's zone: day counts are calendar arithmetic,
// so a summer-time change inside the span changes nothing.
process.env.TZ = 'Africa/Cairo';
import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { overdueCustomers } from './overdue';

const line = (price: number) => ({ dens: 'مخدة', qty: 1, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });
const doc = (extra: Record<string, unknown>): FactoryDoc => ({ ...normalizeDoc({}), next: 100, ...extra }) as FactoryDoc;
const c = (id: number, over: Record<string, unknown> = {}) => ({ id, name: 'عميل ' + id, code: id, ...over });

describe('overdue customers', () => {
  it('runs in Africa/Cairo', () => {
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe('Africa/Cairo');
  });

  it('leaves out an opening balance alone, 0.9 owed and archived customers', () => {
    const d = doc({
      customers: [c(1, { opening: 5000 }), c(2, { opening: 0.9 }), c(3, { arch: true })],
      invoices: [{ id: 10, no: 1, custId: 3, date: '2027-01-01', lines: [line(500)] }],
    });
    expect(overdueCustomers(d, '2027-03-20')).toEqual([]);
  });

  it('dates from the last part payment of a balance owed since earlier', () => {
    const d = doc({
      customers: [c(1)],
      invoices: [{ id: 10, no: 1, custId: 1, date: '2027-03-01', lines: [line(5000)] }],
      receipts: [{ id: 11, invId: 10, amount: 1000, date: '2027-03-05' }],
    });
    expect(overdueCustomers(d, '2027-03-20').map((r) => [r.date, r.days, r.noPayment, r.balance])).toEqual([['2027-03-05', 15, false, 4000]]);
  });

  it('counts calendar days across the summer-time change and lists most days first', () => {
    const d = doc({
      customers: [c(1), c(2)],
      invoices: [
        { id: 10, no: 1, custId: 1, date: '2027-04-25', lines: [line(700)] },
        { id: 12, no: 2, custId: 2, date: '2027-04-01', lines: [line(300)] },
      ],
    });
    const rows = overdueCustomers(d, '2027-05-03');
    expect(rows.map((r) => [r.customer.id, r.days, r.noPayment])).toEqual([[2, 32, true], [1, 8, true]]);
  });

  it('takes the later of the owed-since date and the last payment; a paid-up balance clears it', () => {
    const d = doc({
      customers: [c(1)],
      invoices: [
        { id: 10, no: 1, custId: 1, date: '2027-02-01', lines: [line(1000)] },
        { id: 12, no: 2, custId: 1, date: '2027-03-01', lines: [line(800)] },
      ],
      receipts: [{ id: 11, invId: 10, amount: 1000, date: '2027-02-10' }],
      mdisc: [{ id: 13, custId: 1, month: '2027-02', base: 0, pct: 0, amount: 50, date: '2027-03-01' }],
    });
    expect(overdueCustomers(d, '2027-03-20').map((r) => [r.date, r.days, r.balance])).toEqual([['2027-03-01', 19, 750]]);
  });
});
