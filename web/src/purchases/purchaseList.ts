// "الفواتير السابقة" of the suppliers tab: filters, order, rows and sums of the purchases, and
// the purchase sheet in the standard sheet's form.
import { moneyText } from '../data/money';
import { matchesQuery, normalizeQuery } from '../data/search';
import type { FactoryDoc } from '../data/types';
import type { Invoice, InvoiceLine } from '../data/records';
import { invoiceTotals, num } from '../sales/invoice';
import { sheetWith, type StandardSheet } from '../sales/sheet';
import { purchaseRest, supplierById, supplierCode, type PurchaseRecord } from './purchases';

export interface PurchaseFilters {
  /** "مورد / كود / رقم فاتورة" */
  text: string;
  from: string;
  to: string;
  kind: '' | 'credit' | 'cash';
}

export const NO_PURCHASE_FILTERS: PurchaseFilters = { text: '', from: '', to: '', kind: '' };

const purchases = (doc: FactoryDoc): PurchaseRecord[] =>
  (Array.isArray(doc.purchases) ? doc.purchases : []).filter((p) => p && typeof p === 'object') as PurchaseRecord[];

const dateOf = (p: { date?: unknown }): string => (typeof p.date === 'string' ? p.date : '');

const orderCache = new WeakMap<readonly object[], PurchaseRecord[]>();

/** Every purchase, newest date first, then the higher id; sorted once per list. */
export function purchasesByDate(doc: FactoryDoc): PurchaseRecord[] {
  const list = Array.isArray(doc.purchases) ? doc.purchases : [];
  let sorted = orderCache.get(list);
  if (!sorted) {
    sorted = purchases(doc).sort((a, b) => {
      const da = dateOf(a);
      const db = dateOf(b);
      if (da !== db) return da < db ? 1 : -1;
      return num(b.id) - num(a.id);
    });
    orderCache.set(list, sorted);
  }
  return sorted;
}

/** Its `no` contains the text, its supplier's name contains it, or the supplier's code equals it. */
export function purchaseMatches(doc: FactoryDoc, p: PurchaseRecord, text: string): boolean {
  const q = normalizeQuery(text);
  if (!q) return true;
  if (matchesQuery(String(p.no ?? ''), text)) return true;
  const s = supplierById(doc, p.suppId);
  if (!s) return false;
  return matchesQuery(String(s.name ?? ''), text) || String(supplierCode(doc, s)) === q;
}

export function filterPurchases(doc: FactoryDoc, f: PurchaseFilters): PurchaseRecord[] {
  return purchasesByDate(doc).filter((p) => {
    const date = dateOf(p);
    if (f.from && date < f.from) return false;
    if (f.to && date > f.to) return false;
    if (f.kind === 'cash' && !p.cash) return false;
    if (f.kind === 'credit' && p.cash) return false;
    return purchaseMatches(doc, p, f.text);
  });
}

export interface PurchaseRow {
  date: string;
  no: string;
  supplier: string;
  code: string;
  kind: 'نقدي' | 'آجل';
  amount: number;
  paid: number;
  rest: number;
}

export function purchaseRow(doc: FactoryDoc, p: PurchaseRecord): PurchaseRow {
  const s = supplierById(doc, p.suppId);
  return {
    date: dateOf(p),
    no: String(p.no ?? ''),
    supplier: String(s?.name ?? ''),
    code: s ? String(supplierCode(doc, s)) : '',
    kind: p.cash ? 'نقدي' : 'آجل',
    amount: num(p.amount),
    paid: num(p.paid),
    rest: purchaseRest(p),
  };
}

/** The footer: the count and the three sums of every row the filters let through. */
export function purchaseSums(shown: readonly PurchaseRecord[]): { count: number; amount: number; paid: number; rest: number } {
  const s = { count: shown.length, amount: 0, paid: 0, rest: 0 };
  for (const p of shown) {
    s.amount += num(p.amount);
    s.paid += num(p.paid);
    s.rest += purchaseRest(p);
  }
  return s;
}

// ---- the purchase sheet ------------------------------------------------------------------

/** The number a purchase is shown and named by: its `no`, else its id. */
export function purchaseNoText(p: PurchaseRecord): string {
  return String(p.no ?? '').trim() || String(p.id);
}

const unitLine = (name: string, qty: number, price: number, unit: string): InvoiceLine => ({
  dens: name,
  qty,
  w: 0,
  l: 0,
  h: 0,
  price,
  disc: 0,
  u: unit || 'وحدة',
});

/**
 * The lines the sheet shows: the stored lines as they are; else each `items` entry as a unit
 * line; a quick purchase is one line named by its text at its amount.
 */
export function purchaseSheetLines(p: PurchaseRecord): InvoiceLine[] {
  if (Array.isArray(p.lines) && p.lines.length) return p.lines;
  if (Array.isArray(p.items)) {
    return p.items.filter((i) => i && typeof i === 'object').map((i) => unitLine(String(i.name ?? ''), num(i.qty), num(i.price), String(i.unit ?? '')));
  }
  return [unitLine(String(p.note ?? ''), 1, num(p.amount), '')];
}

/** The purchase as an invoice-shaped record for the sheet's lines and totals. */
export function purchaseAsInvoice(p: PurchaseRecord): Invoice {
  const inv: Invoice = { id: num(p.id), no: 0, custId: -1, date: dateOf(p), lines: purchaseSheetLines(p) };
  if (p.disc) inv.disc = num(p.disc);
  if (p.vat) inv.vat = true;
  if (p.transport) inv.transport = num(p.transport);
  return inv;
}

export function purchaseSheet(doc: FactoryDoc, p: PurchaseRecord): StandardSheet {
  const inv = purchaseAsInvoice(p);
  const s = supplierById(doc, p.suppId);
  const total = invoiceTotals(inv).total;
  const prev = num(p.prev);
  const paid = num(p.paid);
  return sheetWith(inv, {
    band: [
      { label: 'فاتورة شراء رقم', value: purchaseNoText(p) },
      { label: 'التاريخ', value: dateOf(p) },
      { label: 'نوع الشراء', value: p.cash ? 'نقدي' : 'آجل' },
    ],
    party: { code: s ? String(supplierCode(doc, s)) : '', name: String(s?.name ?? ''), phone: String(s?.phone ?? '').trim() },
    note: String(p.memo ?? '').trim(),
    prev,
    paid,
    final: { label: 'إجمالي الحساب', value: moneyText(total + prev - paid) + ' ج.م' },
  });
}

/** The send bar's document name. */
export const purchaseDocName = (p: PurchaseRecord): string => 'فاتورة-شراء-' + purchaseNoText(p);
