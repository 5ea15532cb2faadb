// Customers who owe and have not paid for more than a week, from the one ledger.
import { dayNumber, isDateText } from '../data/calendar';
import type { Customer } from '../data/records';
import type { FactoryDoc } from '../data/types';
import { invoicesByCustomer } from '../parties/indexes';
import { ledgerEntries, type LedgerEntry } from '../parties/ledger';

/** More days than this without a payment lists the customer. */
export const OVERDUE_DAYS = 7;

export interface OverdueRow {
  customer: Customer;
  balance: number;
  /** the reference date: the later of the last payment and the start of the owed balance */
  date: string;
  /** he has no payment at all: the date is a sale's */
  noPayment: boolean;
  days: number;
}

const PAYMENT_SOURCES = new Set(['down', 'receipt', 'cash']);

function isPayment(e: LedgerEntry): boolean {
  return PAYMENT_SOURCES.has(e.src) || (e.src === 'entry' && e.credit > 0);
}

/**
 * The date since which the balance has stood at 1 or more ("opening" when since the opening),
 * and the last payment, in one walk over the ledger (which is in date order).
 */
export function ledgerDates(entries: readonly LedgerEntry[], opening: number): { since: string; paid: string; balance: number } {
  let balance = 0;
  let running = opening;
  let since = opening >= 1 ? 'opening' : '';
  let paid = '';
  let current = '';
  const close = () => {
    if (!current) return;
    if (running < 1) since = '';
    else if (!since) since = current;
  };
  let readable = false;
  let last = '\u0000';
  for (const e of entries) {
    balance += e.debit - e.credit;
    if (e.src === 'opening') continue;
    // Lines of one date come together: each date is read once.
    if (e.date !== last) {
      last = e.date;
      readable = isDateText(e.date);
      if (readable) {
        close();
        current = e.date;
      }
    }
    if (!readable) continue;
    running += e.debit - e.credit;
    if (e.date > paid && isPayment(e)) paid = e.date;
  }
  close();
  return { since, paid, balance };
}

/** The customer's row, or null when he is not overdue. */
export function overdueRow(doc: FactoryDoc, c: Customer, today: string): OverdueRow | null {
  if (!c || typeof c !== 'object' || c.arch) return null;
  const entries = ledgerEntries(doc, 'customers', c);
  const opening = Number(c.opening);
  const { since, paid, balance } = ledgerDates(entries, Number.isFinite(opening) ? opening : 0);
  if (!(balance >= 1)) return null;
  let date = paid;
  if (since && since !== 'opening' && since > date) date = since;
  if (!date) {
    for (const inv of invoicesByCustomer(doc.invoices).get(c.id) ?? []) if (!inv.cash && isDateText(inv.date) && inv.date > date) date = inv.date;
  }
  if (!date) return null;
  const days = dayNumber(today) - dayNumber(date);
  if (!(days > OVERDUE_DAYS)) return null;
  return { customer: c, balance, date, noPayment: !paid, days };
}

/** Every overdue customer, most days first. */
export function overdueCustomers(doc: FactoryDoc, today: string): OverdueRow[] {
  if (!isDateText(today) || !Array.isArray(doc.customers)) return [];
  const rows: OverdueRow[] = [];
  for (const c of doc.customers) {
    const r = overdueRow(doc, c, today);
    if (r) rows.push(r);
  }
  return rows.sort((a, b) => b.days - a.days);
}

