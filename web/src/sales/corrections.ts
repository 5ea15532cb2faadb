// The automatic corrections the main screen runs on every document: the repair of cash invoices
// whose paid amount was the total before the discount, then last months' monthly discounts.
// Each is (document, today) → document and answers the very same object when nothing is due,
// so running it after every change costs little and saves nothing.
import { addMonths, isMonthText } from '../data/calendar';
import { wholePounds } from '../data/money';
import type { Customer, Invoice, MonthlyDiscount } from '../data/records';
import type { FactoryDoc } from '../data/types';
import { invoicesByCustomer } from '../parties/indexes';
import { invoiceTotal, num } from './invoice';

export const FIX_REASON = 'المدفوع = الإجمالي قبل الخصم';
/** Months before this one are never discounted for a customer without `dsince`. */
export const FIRST_DISCOUNT_MONTH = '2026-11';

type Rec = Record<string, unknown>;

interface CashFix {
  id: number;
  no: number;
  invId: number;
  from: number;
  to: number;
  at: string;
  why: string;
  seen: boolean;
}

function nextOf(doc: FactoryDoc): number {
  const n = Number(doc.next);
  return Number.isFinite(n) && n >= 1 ? Math.floor(n) : 1;
}

/** `now` as the ISO moment in UTC that a repair records. */
export function repairMoment(now: Date): string {
  return now.toISOString();
}

// The last inputs for which a correction found nothing to do: a later call on the same arrays
// (and the same month) answers at once.
let idleRepair: { invoices: unknown; fixes: unknown } | null = null;

/**
 * Cash invoices with a discount whose `down` is the total before the discount get `down` = the
 * total, once per invoice, each with a record in `fixes`. `at` is the moment of the repair.
 */
export function repairCashInvoices(doc: FactoryDoc, _today: string, at = ''): FactoryDoc {
  const invoices = doc.invoices;
  const fixes = doc.fixes;
  if (!Array.isArray(invoices) || (fixes !== undefined && !Array.isArray(fixes))) return doc;
  if (idleRepair && idleRepair.invoices === invoices && idleRepair.fixes === fixes) return doc;
  const fixed = new Set<number>();
  for (const f of (fixes ?? []) as Rec[]) if (f && typeof f === 'object') fixed.add(Number(f.invId));
  let next = nextOf(doc);
  let outInvoices: Invoice[] | null = null;
  const added: CashFix[] = [];
  invoices.forEach((inv, i) => {
    if (!inv || typeof inv !== 'object' || !inv.cash || !(num(inv.disc) > 0) || fixed.has(Number(inv.id))) return;
    const down = num(inv.down);
    const total = invoiceTotal(inv);
    const before = invoiceTotal({ ...inv, disc: 0 });
    if (Math.abs(down - total) < 0.5 || Math.abs(down - before) >= 0.5) return;
    added.push({ id: next++, no: num(inv.no), invId: inv.id, from: down, to: total, at, why: FIX_REASON, seen: false });
    fixed.add(Number(inv.id));
    outInvoices ??= invoices.slice();
    outInvoices[i] = { ...inv, down: total };
  });
  if (!outInvoices) {
    idleRepair = { invoices, fixes };
    return doc;
  }
  return { ...doc, invoices: outInvoices, fixes: [...((fixes ?? []) as Rec[]), ...added] as FactoryDoc['fixes'], next };
}

/** A customer's discount percentage read leniently: a number, at most 100; 0 when unreadable. */
export function discountPercent(c: Customer): number {
  const n = num(c.disc);
  return n > 0 ? Math.min(100, n) : 0;
}

/** The three months before today's month, oldest first. */
export function candidateMonths(today: string): string[] {
  const month = today.slice(0, 7);
  return [addMonths(month, -3), addMonths(month, -2), addMonths(month, -1)];
}

/** Σ (invoice total − transport) of the customer's invoices dated in `month`. */
export function monthBase(doc: FactoryDoc, custId: number, month: string): number {
  let base = 0;
  for (const inv of invoicesByCustomer(doc.invoices).get(custId) ?? []) {
    if (typeof inv.date === 'string' && inv.date.startsWith(month)) base += invoiceTotal(inv) - num(inv.transport);
  }
  return base;
}

let idleDiscounts: { invoices: unknown; customers: unknown; mdisc: unknown; month: string } | null = null;

/**
 * On or after the first of a month, each monthly customer gets a discount for each of the three
 * months before that has purchases, at most one record per customer and month (void or not).
 */
export function applyMonthlyDiscounts(doc: FactoryDoc, today: string): FactoryDoc {
  const mdisc = doc.mdisc;
  if (mdisc !== undefined && !Array.isArray(mdisc)) return doc;
  if (!Array.isArray(doc.customers) || !/^\d{4}-\d{2}/.test(today)) return doc;
  const month = today.slice(0, 7);
  const idle = idleDiscounts;
  if (idle && idle.invoices === doc.invoices && idle.customers === doc.customers && idle.mdisc === mdisc && idle.month === month) return doc;
  const have = new Set<string>();
  for (const d of (mdisc ?? []) as MonthlyDiscount[]) if (d && typeof d === 'object') have.add(d.custId + '|' + d.month);
  let next = nextOf(doc);
  const added: MonthlyDiscount[] = [];
  for (const m of candidateMonths(today)) {
    for (const c of doc.customers) {
      if (!c || typeof c !== 'object' || c.arch || c.dtype !== 'month') continue;
      const pct = discountPercent(c);
      if (!(pct > 0)) continue;
      // An unreadable start month grants nothing.
      if (c.dsince !== undefined && c.dsince !== null && c.dsince !== '' && !isMonthText(c.dsince)) continue;
      const since = isMonthText(c.dsince) ? c.dsince : FIRST_DISCOUNT_MONTH;
      if (m < since || have.has(c.id + '|' + m)) continue;
      const base = monthBase(doc, c.id, m);
      if (!(base > 0)) continue;
      added.push({ id: next++, custId: c.id, month: m, base, pct, amount: wholePounds((base * pct) / 100), date: today, auto: true, seen: false });
      have.add(c.id + '|' + m);
    }
  }
  if (!added.length) {
    idleDiscounts = { invoices: doc.invoices, customers: doc.customers, mdisc, month };
    return doc;
  }
  return { ...doc, mdisc: [...((mdisc ?? []) as MonthlyDiscount[]), ...added], next };
}

/** The customer's monthly discounts, newest id first. */
export function customerDiscounts(doc: FactoryDoc, custId: number): MonthlyDiscount[] {
  if (!Array.isArray(doc.mdisc)) return [];
  return doc.mdisc.filter((d) => d && typeof d === 'object' && Number(d.custId) === custId).sort((a, b) => Number(b.id) - Number(a.id));
}

/** "تراجع": the discount no longer counts and its month is never applied again. */
export function voidDiscount(id: number) {
  return (doc: FactoryDoc): FactoryDoc => {
    if (!Array.isArray(doc.mdisc)) return doc;
    const i = doc.mdisc.findIndex((d) => d && d.id === id);
    if (i < 0 || doc.mdisc[i].void) return doc;
    const mdisc = doc.mdisc.slice();
    mdisc[i] = { ...mdisc[i], void: true };
    return { ...doc, mdisc };
  };
}
