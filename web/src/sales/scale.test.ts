import { cpus } from 'node:os';
import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { hasMovements, registerRows } from './customers';
import { invoiceTotal, num } from './invoice';
import { customerBalance } from '../parties/ledger';
import type { Customer, Invoice } from '../data/records';

// Years of a busy factory: 3,000 customers, 40,000 invoices of three lines, receipts, cash on
// account, statement entries and monthly discounts.
function factory(): FactoryDoc {
  let s = 7;
  // mulberry32: a small generator with well-mixed low bits
  const rnd = (n: number) => {
    s = (s + 0x6d2b79f5) | 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) % n;
  };
  let id = 1;
  const customers: Customer[] = [];
  for (let i = 0; i < 3000; i++) customers.push({ id: id++, name: 'عميل ' + i, code: i + 1, phone: '010' + i, opening: rnd(4) ? 0 : rnd(5000), tier: 4 });
  const invoices: Invoice[] = [];
  for (let i = 0; i < 40000; i++) {
    const lines = [0, 1, 2].map(() => ({ dens: 'فوم', qty: 1 + rnd(5), w: 100 + rnd(100), l: 190, h: 10 + rnd(10), price: 3000 + rnd(2000), disc: rnd(3) * 5 }));
    invoices.push({ id: id++, no: 2001 + i, custId: customers[rnd(3000)].id, date: '2025-01-01', lines, disc: rnd(2) * 5, vat: rnd(5) === 0, transport: rnd(3) * 50, down: rnd(2) ? 0 : rnd(1000) });
  }
  const receipts = Array.from({ length: 30000 }, () => ({ id: id++, invId: invoices[rnd(40000)].id, amount: 1 + rnd(900) + 0.25, date: '2025-02-01' }));
  const cashbook = Array.from({ length: 5000 }, () => ({ id: id++, kind: 'in', custId: customers[rnd(3000)].id, amount: rnd(2000), date: '2025-03-01' }));
  const xst = Array.from({ length: 2000 }, () => ({ id: id++, kind: 'customers' as const, pid: customers[rnd(3000)].id, date: '2025-04-01', text: 'م', debit: rnd(2) * 100, credit: rnd(300) }));
  const mdisc = Array.from({ length: 1000 }, () => ({ id: id++, custId: customers[rnd(3000)].id, month: '2025-01', base: 1, pct: 1, amount: rnd(500), date: '2025-02-01', void: rnd(4) === 0 }));
  return { ...normalizeDoc({}), customers, invoices, receipts, cashbook, xst, mdisc, next: id };
}

// Counts how often the references that tie records to their owner are read.
function countReads<T extends object>(records: readonly T[], field: keyof T): { reads: number } {
  const counter = { reads: 0 };
  for (const r of records) {
    const value = r[field];
    Object.defineProperty(r, field, { enumerable: true, get: () => (counter.reads++, value) });
  }
  return counter;
}

describe('register at scale', () => {
  it('gives every customer balance from indexes, well under a second, and they add up', () => {
    const doc = factory();
    const invoiceReads = countReads(doc.invoices, 'custId');
    const receiptReads = countReads(doc.receipts, 'invId');
    const started = performance.now();
    let sum = 0;
    for (const c of doc.customers) sum += customerBalance(doc, c);
    const rows = registerRows(doc, false, 'عميل 29');
    const movers = doc.customers.filter((c) => hasMovements(doc, c.id)).length;
    const elapsed = performance.now() - started;

    // An O(customers × invoices) loop takes many seconds here.
    // A two-core machine gets three times the room.
    expect(elapsed).toBeLessThan(cpus().length < 4 ? 3000 : 1000);
    // Each reference is read once, when its collection is indexed, however many customers there are.
    expect(invoiceReads.reads).toBe(doc.invoices.length);
    expect(receiptReads.reads).toBe(doc.receipts.length);
    expect(rows.length).toBe(111);
    expect(movers).toBeGreaterThan(2900);

    // The same figures summed over the whole document at once, by collection.
    let expected = 0;
    for (const c of doc.customers) expected += num(c.opening);
    for (const i of doc.invoices) expected += invoiceTotal(i) - num(i.down);
    for (const r of doc.receipts) expected -= r.amount;
    for (const c of doc.cashbook) expected -= num(c.amount);
    for (const x of doc.xst ?? []) expected += x.debit - x.credit;
    for (const d of doc.mdisc ?? []) if (!d.void) expected -= d.amount;
    expect(sum).toBeCloseTo(expected, 2);
  });
});
