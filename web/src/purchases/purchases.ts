// Suppliers' invoices: the purchase built from the editor's form, its `items`, the quick purchase
// and the payout of the supplier card, the delete, and the supplier's history. Balances come from
// the one ledger (`supplierBalance`).
import { takeIds } from '../data/document';
import { CASH_PICK, pickFields, type PaymentPick } from '../data/payment-methods';
import type { Change } from '../data/screen';
import type { FactoryDoc, Payout, Purchase } from '../data/types';
import type { InvoiceLine } from '../data/records';
import { cashOutBySupplier, payoutsBySupplier, purchasesBySupplier } from '../parties/indexes';
import { supplierBalance } from '../parties/ledger';
import { amountValue, partyById, partyCodeNumber, type PartyRecord } from '../parties/parties';
import { invoiceTotals, lineAmount, num, type InvoiceTotals } from '../sales/invoice';
import { purchaseItems, type PurchaseItem } from './purchaseItems';

export { purchaseItem, purchaseItems, type PurchaseItem } from './purchaseItems';
import { lineRecord, unknownNames, type InvoiceForm } from '../sales/invoiceForm';

/** A purchase as the editor writes it; quick purchases carry only id, suppId, amount, date, note. */
export interface PurchaseRecord extends Purchase {
  id: number;
  suppId: number;
  date: string;
  amount: number;
  no?: string;
  paid?: number;
  cash?: boolean;
  lines?: InvoiceLine[];
  disc?: number;
  vat?: boolean;
  transport?: number;
  prev?: number;
  items?: PurchaseItem[];
  note?: string;
  /** the note typed into the editor; `note` holds the item names */
  memo?: string;
}

export const supplierById = (doc: FactoryDoc, id: unknown): PartyRecord | undefined => partyById(doc, 'suppliers', id);

export const supplierCode = (doc: FactoryDoc, s: PartyRecord): number => partyCodeNumber(doc, 'suppliers', s);

export interface PurchaseBuild {
  rec: PurchaseRecord;
  totals: InvoiceTotals;
  supplier?: PartyRecord;
  paidNow: number;
  /** "إجمالي الحساب": total + previous balance − paid */
  account: number;
}

// A big supplier's ledger is long; the balance stands until the document changes.
const balanceCache = new WeakMap<FactoryDoc, Map<number, number>>();

export function cachedSupplierBalance(doc: FactoryDoc, s: PartyRecord): number {
  let map = balanceCache.get(doc);
  if (!map) balanceCache.set(doc, (map = new Map()));
  let b = map.get(Number(s.id));
  if (b === undefined) map.set(Number(s.id), (b = supplierBalance(doc, s)));
  return b;
}

/** The purchase the form stands for on this document, every line kept. */
export function buildPurchase(doc: FactoryDoc, form: InvoiceForm, today: string): PurchaseBuild {
  const supplier = form.custId === undefined ? undefined : supplierById(doc, form.custId);
  const lines = form.lines.map((l) => lineRecord(doc, l));
  const disc = amountValue(form.disc);
  const transport = amountValue(form.transport);
  const totals = invoiceTotals({ lines, disc, vat: form.vat, transport });
  const paidNow = form.cash ? totals.total : amountValue(form.down);
  const prev = supplier ? cachedSupplierBalance(doc, supplier) : 0;
  const rec: PurchaseRecord = {
    id: takeIds(doc, 1).ids[0],
    suppId: supplier ? Number(supplier.id) : -1,
    date: today,
    no: String(form.no ?? '').trim(),
    amount: totals.total,
    paid: paidNow,
    lines,
    prev,
  };
  if (form.cash) rec.cash = true;
  if (disc) rec.disc = disc;
  if (form.vat) rec.vat = true;
  if (transport) rec.transport = transport;
  const memo = form.note.trim();
  if (memo) rec.memo = memo;
  if (paidNow > 0) Object.assign(rec, pickFields(form.pay));
  return { rec, totals, supplier, paidNow, account: totals.total + prev - paidNow };
}

/** Saving needs a supplier, a total above 0, and only names of items. */
export function canSavePurchase(doc: FactoryDoc, form: InvoiceForm, build: PurchaseBuild): boolean {
  return !!build.supplier && build.totals.total > 0 && unknownNames(doc, form).length === 0;
}

/**
 * The save, built again on the document it is applied to: the id, the previous balance and the
 * supplier are that document's. A supplier gone meanwhile writes nothing.
 */
export function savePurchase(form: InvoiceForm, today: string): Change {
  return (doc) => {
    const build = buildPurchase(doc, form, today);
    if (!canSavePurchase(doc, form, build)) return doc;
    const lines = (build.rec.lines ?? []).filter((l) => lineAmount(l) > 0);
    const items = purchaseItems(lines);
    const rec: PurchaseRecord = { ...build.rec, lines, items, note: items.map((i) => i.name).join('، ') };
    const list = Array.isArray(doc.purchases) ? doc.purchases : [];
    return { ...doc, purchases: [...list, rec], next: rec.id + 1 };
  };
}

export function deletePurchase(id: number): Change {
  return (doc) => {
    const list = Array.isArray(doc.purchases) ? doc.purchases : [];
    const kept = list.filter((p) => !(p && Number(p.id) === id));
    return kept.length === list.length ? doc : { ...doc, purchases: kept };
  };
}

/** An amount of the quick-entry row: only a number above 0 counts. */
export function quickAmount(text: string): number | undefined {
  const n = amountValue(text);
  return n > 0 ? n : undefined;
}

/** "تسجيل مشتريات": a purchase of the amount alone, named by the text ("مشتريات" when empty). */
export function quickPurchase(suppId: number, amountText: string, text: string, today: string): Change | undefined {
  const amount = quickAmount(amountText);
  if (amount === undefined) return undefined;
  return (doc) => {
    if (!supplierById(doc, suppId)) return doc;
    const { ids, next } = takeIds(doc, 1);
    const rec: PurchaseRecord = { id: ids[0], suppId, amount, date: today, note: text.trim() || 'مشتريات' };
    return { ...doc, purchases: [...(Array.isArray(doc.purchases) ? doc.purchases : []), rec], next };
  };
}

/** "سداد من الخزنة": a payout with the picker's method fields. */
export function addPayout(suppId: number, amountText: string, pick: PaymentPick = CASH_PICK, today: string): Change | undefined {
  const amount = quickAmount(amountText);
  if (amount === undefined) return undefined;
  return (doc) => {
    if (!supplierById(doc, suppId)) return doc;
    const { ids, next } = takeIds(doc, 1);
    const rec: Payout = { id: ids[0], suppId, amount, date: today, ...pickFields(pick) };
    return { ...doc, payouts: [...(Array.isArray(doc.payouts) ? doc.payouts : []), rec], next };
  };
}

export interface NewSupplierDraft {
  name: string;
  phone: string;
  opening: string;
}

/** The add form: a new id, the trimmed name, the phone as typed, `opening` only when not 0. */
export function addSupplier(draft: NewSupplierDraft): Change {
  return (doc) => {
    const name = draft.name.trim();
    if (!name) return doc;
    const { ids, next } = takeIds(doc, 1);
    const s: PartyRecord = { id: ids[0], name, phone: draft.phone };
    const opening = amountValue(draft.opening);
    if (opening !== 0) s.opening = opening;
    return { ...doc, suppliers: [...(Array.isArray(doc.suppliers) ? doc.suppliers : []), s], next };
  };
}

// ---- the supplier's history --------------------------------------------------------------

export type HistoryEntry =
  | { kind: 'purchase'; rec: PurchaseRecord }
  | { kind: 'payout'; rec: Payout }
  /** a treasury payment to him: it lowers his balance as a payout does */
  | { kind: 'cash'; rec: Payout };

const text = (x: unknown) => (typeof x === 'string' ? x : '');

/** Purchases, payouts and treasury payments of one supplier, newest first. */
export function supplierHistory(doc: FactoryDoc, suppId: number): HistoryEntry[] {
  const out: HistoryEntry[] = [];
  for (const p of purchasesBySupplier(doc.purchases).get(suppId) ?? []) out.push({ kind: 'purchase', rec: p as PurchaseRecord });
  for (const p of payoutsBySupplier(doc.payouts).get(suppId) ?? []) out.push({ kind: 'payout', rec: p });
  for (const c of cashOutBySupplier(doc.cashbook).get(suppId) ?? []) out.push({ kind: 'cash', rec: c as Payout });
  return out.sort((a, b) => {
    const da = text(a.rec.date);
    const db = text(b.rec.date);
    if (da !== db) return da < db ? 1 : -1;
    return num(b.rec.id) - num(a.rec.id);
  });
}

/** A purchase's heading on the card: "فاتورة مورد" and its number, or "مشتريات: " and its text. */
export function historyTitle(p: PurchaseRecord): string {
  if (Array.isArray(p.items)) {
    const no = String(p.no ?? '').trim();
    return 'فاتورة مورد' + (no ? ' ' + no : '');
  }
  return 'مشتريات: ' + String(p.note ?? '');
}

/** The remainder of a purchase: its amount less what was paid on receipt. */
export function purchaseRest(p: PurchaseRecord): number {
  return num(p.amount) - num(p.paid);
}

/** The data pane's save: the trimmed name and phone; a blank name writes nothing. */
export function saveSupplierData(id: number, draft: { name: string; phone: string }): Change {
  return (doc) => {
    const name = draft.name.trim();
    if (!name || !supplierById(doc, id)) return doc;
    const list = Array.isArray(doc.suppliers) ? doc.suppliers : [];
    return { ...doc, suppliers: list.map((s) => (s && Number(s.id) === id ? { ...s, name, phone: draft.phone.trim() } : s)) };
  };
}
