// Lookups over large collections, built once per array identity. The document is immutable and
// a change copies only the arrays it touches, so an index stays valid exactly as long as its array.
import type { CashMovement, Payout, Purchase } from '../data/types';
import type { Invoice, MonthlyDiscount, Receipt, Return, StatementEntry } from '../data/records';

type KeyOf<T> = (record: T) => unknown;

const EMPTY: ReadonlyMap<number, never[]> = new Map();

/** Groups the records of a list by a numeric reference, keeping list order inside each group. */
function grouping<T>(keyOf: KeyOf<T>) {
  const cache = new WeakMap<readonly T[], Map<number, T[]>>();
  return (list: readonly T[] | undefined): ReadonlyMap<number, T[]> => {
    if (!Array.isArray(list)) return EMPTY;
    let map = cache.get(list);
    if (!map) {
      map = new Map();
      for (const record of list) {
        if (!record || typeof record !== 'object') continue;
        const raw = keyOf(record);
        if (raw === undefined || raw === null || raw === '') continue;
        const key = Number(raw);
        if (!Number.isFinite(key)) continue;
        const group = map.get(key);
        if (group) group.push(record);
        else map.set(key, [record]);
      }
      cache.set(list, map);
    }
    return map;
  };
}

export const receiptsByInvoice = grouping<Receipt>((r) => r.invId);
export const invoicesByCustomer = grouping<Invoice>((i) => i.custId);
/** Payments on account: cashbook entries of kind "in" naming a customer. */
export const cashInByCustomer = grouping<CashMovement>((c) => (c.kind === 'in' ? c.custId : undefined));
/** Every cashbook entry naming a customer, of either kind (the movement test). */
export const cashByCustomer = grouping<CashMovement>((c) => c.custId);
/** Supplier payments out of the treasury. */
export const cashOutBySupplier = grouping<CashMovement>((c) => (c.kind === 'out' ? c.suppId : undefined));
export const cashBySupplier = grouping<CashMovement>((c) => c.suppId);
export const customerEntries = grouping<StatementEntry>((x) => (x.kind === 'customers' ? x.pid : undefined));
export const supplierEntries = grouping<StatementEntry>((x) => (x.kind === 'suppliers' ? x.pid : undefined));
/** Monthly discounts that still count: a void one counts nowhere. */
export const activeDiscountsByCustomer = grouping<MonthlyDiscount>((d) => (d.void ? undefined : d.custId));
export const purchasesBySupplier = grouping<Purchase>((p) => p.suppId);
export const payoutsBySupplier = grouping<Payout>((p) => p.suppId);
export const customerReturns = grouping<Return>((r) => (r.kind === 'c' ? r.pid : undefined));
export const supplierReturns = grouping<Return>((r) => (r.kind === 's' ? r.pid : undefined));

const byIdCache = new WeakMap<readonly object[], Map<number, unknown>>();

/** The record with this id (the first one, should a damaged list repeat an id). */
export function recordById<T extends { id: number }>(list: readonly T[] | undefined, id: unknown): T | undefined {
  if (!Array.isArray(list) || id === undefined || id === null) return undefined;
  let map = byIdCache.get(list) as Map<number, T> | undefined;
  if (!map) {
    map = new Map();
    for (const record of list) {
      if (record && typeof record === 'object' && !map.has(Number(record.id))) map.set(Number(record.id), record);
    }
    byIdCache.set(list, map);
  }
  return map.get(Number(id));
}
