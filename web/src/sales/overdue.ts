// Customers who owe and have not paid for more than a week, from the one ledger.
import { dayNumber, isDateText } from '../data/calendar';
import type { Customer } from '../data/records';
import type { FactoryDoc } from '../data/types';
import { invoicesByCustomer } from '../parties/indexes';
import { closingBalance, ledgerEntries, type LedgerEntry } from '../parties/ledger';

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

/** The date since which the balance has stood at 1 or more; "opening" when since the opening. */
export function owedSince(entries: readonly LedgerEntry[], opening: number): string {
  let running = opening;
  let mark = opening >= 1 ? 'opening' : '';
  let i = 0;
  const dated = entries.filter((e) => e.src !== 'opening' && isDateText(e.date));
  while (i < dated.length) {
    const date = dated[i].date;
    for (; i < dated.length && dated[i].date === date; i++) running += dated[i].debit - dated[i].credit;
    if (running < 1) mark = '';
    else if (!mark) mark = date;
  }
  return mark;
}

/** The customer's row, or null when he is not overdue. */
export function overdueRow(doc: FactoryDoc, c: Customer, today: string): OverdueRow | null {
  if (!c || typeof c !== 'object' || c.arch) return null;
  const entries = ledgerEntries(doc, 'customers', c);
  const balance = closingBalance(entries);
  if (!(balance >= 1)) return null;
  let paid = '';
  for (const e of entries) if (isPayment(e) && isDateText(e.date) && e.date > paid) paid = e.date;
  const opening = Number(c.opening);
  const since = owedSince(entries, Number.isFinite(opening) ? opening : 0);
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

