// Customers register: codes, the movement test and the register's changes. Balances come from
// the ledger (ledger.ts), the one rule every screen uses.
import type { FactoryDoc, Supplier } from '../data/types';
import { codeDigits, nextCustomerCode, normalizeDigits, partyCode, takeIds } from '../data/document';
import {
  activeDiscountsByCustomer,
  cashByCustomer,
  customerEntries,
  invoicesByCustomer,
  recordById,
} from '../parties/indexes';
import { num, PAID_TOLERANCE } from './invoice';
import type { Customer, Invoice } from '../data/records';

const customers = (doc: FactoryDoc): Customer[] => (Array.isArray(doc.customers) ? doc.customers : []);
const suppliers = (doc: FactoryDoc): Supplier[] => (Array.isArray(doc.suppliers) ? doc.suppliers : []);

/** The customer's code: `code`, else its position counted from 1. */
export function customerCode(doc: FactoryDoc, c: Customer): number {
  return num(partyCode(doc, 'customers', c));
}

const byCodeCache = new WeakMap<readonly Customer[], Map<string, Customer>>();

/** The unarchived customer whose code equals the typed digits (Eastern Arabic digits read as 0–9). */
export function customerByCode(doc: FactoryDoc, typed: string): Customer | undefined {
  const digits = codeDigits(typed);
  if (!digits) return undefined;
  const list = customers(doc);
  let map = byCodeCache.get(list);
  if (!map) {
    map = new Map();
    for (const c of list) {
      if (!c || c.arch) continue;
      const key = String(customerCode(doc, c));
      if (!map.has(key)) map.set(key, c);
    }
    byCodeCache.set(list, map);
  }
  return map.get(digits);
}

export function customerById(doc: FactoryDoc, id: unknown): Customer | undefined {
  return recordById(customers(doc), id);
}

/** The customer's invoices in collection order. */
export function customerInvoices(doc: FactoryDoc, id: number): Invoice[] {
  return invoicesByCustomer(doc.invoices).get(Number(id)) ?? [];
}

/**
 * Whether anything names the customer: invoices, cashbook entries of either kind, statement
 * entries, or monthly discounts that are not void. Such a customer is archived, never deleted.
 */
export function hasMovements(doc: FactoryDoc, id: number): boolean {
  const key = Number(id);
  return (
    invoicesByCustomer(doc.invoices).has(key) ||
    cashByCustomer(doc.cashbook).has(key) ||
    customerEntries(doc.xst).has(key) ||
    activeDiscountsByCustomer(doc.mdisc).has(key)
  );
}

/** The register's balance is above the credit limit by more than rounding. */
export function isOverLimit(balance: number, limit: unknown): boolean {
  const l = num(limit);
  return l > 0 && balance - l > PAID_TOLERANCE;
}

/** Register search: name or phone contains the text, or the code equals it exactly. */
export function matchesSearch(doc: FactoryDoc, c: Customer, query: string): boolean {
  const q = query.trim();
  if (!q) return true;
  return (
    String(c.name ?? '').includes(q) || String(c.phone ?? '').includes(q) || String(customerCode(doc, c)) === q
  );
}

/** Rows of the register: active or archived customers in collection order, filtered by the search. */
export function registerRows(doc: FactoryDoc, archived: boolean, query: string): Customer[] {
  return customers(doc).filter((c) => c && !!c.arch === archived && matchesSearch(doc, c, query));
}

// ---- changes -----------------------------------------------------------------------------

/** An amount field: Eastern Arabic digits read as 0–9; anything that is not a number is 0. */
export function amountValue(text: string): number {
  const n = Number(normalizeDigits(String(text ?? '')).replace(/\u066B/g, '.').trim());
  return Number.isFinite(n) ? n : 0;
}

function mapCustomer(doc: FactoryDoc, id: number, fn: (c: Customer) => Customer): FactoryDoc {
  const list = customers(doc);
  const at = list.findIndex((c) => c && c.id === id);
  if (at < 0) return doc;
  const copy = list.slice();
  copy[at] = fn(list[at]);
  return { ...doc, customers: copy };
}

export interface NewCustomerDraft {
  name: string;
  phone: string;
  opening: string;
  tier: number;
}

export function addCustomer(draft: NewCustomerDraft) {
  return (doc: FactoryDoc): FactoryDoc => {
    const name = draft.name.trim();
    if (!name) return doc;
    const { ids, next } = takeIds(doc, 1);
    const c: Customer = { id: ids[0], name, phone: draft.phone };
    const opening = amountValue(draft.opening);
    if (opening !== 0) c.opening = opening;
    c.code = nextCustomerCode(doc);
    c.tier = draft.tier;
    return { ...doc, customers: [...customers(doc), c], next };
  };
}

export interface CustomerDataDraft {
  code: string;
  name: string;
  phone: string;
  /** empty = no tier */
  tier: string;
}

/** Why the data pane cannot save this code, or undefined when it can. */
export function customerCodeError(doc: FactoryDoc, id: number, codeText: string): string | undefined {
  const code = Number(codeDigits(codeText) || 0);
  if (!(code > 0)) return 'اكتب كود صحيح (رقم أكبر من صفر)';
  const other = customers(doc).find((c) => c && c.id !== id && customerCode(doc, c) === code);
  if (other) return 'الكود ' + code + ' مستخدم للعميل: ' + String(other.name ?? '');
  return undefined;
}

/** The data pane's save; a refused code leaves the document as it is. */
export function saveCustomerData(id: number, draft: CustomerDataDraft) {
  return (doc: FactoryDoc): FactoryDoc => {
    if (!draft.name.trim() || customerCodeError(doc, id, draft.code)) return doc;
    return mapCustomer(doc, id, (c) => {
      const out: Customer = { ...c, name: draft.name.trim(), phone: draft.phone.trim(), code: Number(codeDigits(draft.code)) };
      const tier = num(draft.tier);
      if (tier >= 1 && tier <= 5) out.tier = tier;
      else delete out.tier;
      return out;
    });
  };
}

export function toggleArchive(id: number) {
  return (doc: FactoryDoc): FactoryDoc =>
    mapCustomer(doc, id, (c) => {
      if (c.arch) {
        const { arch: _arch, ...rest } = c;
        return rest;
      }
      return { ...c, arch: true };
    });
}

/** Deletes a customer that nothing names; one with movements stays (it can only be archived). */
export function deleteCustomer(id: number) {
  return (doc: FactoryDoc): FactoryDoc => {
    if (hasMovements(doc, id)) return doc;
    const list = customers(doc);
    const kept = list.filter((c) => !(c && c.id === id));
    return kept.length === list.length ? doc : { ...doc, customers: kept };
  };
}

/** The discount pane's save. `month` is the current YYYY-MM, the first month a monthly discount counts. */
export function saveDiscount(id: number, pctText: string, dtype: 'inv' | 'month', month: string) {
  return (doc: FactoryDoc): FactoryDoc =>
    mapCustomer(doc, id, (c) => {
      const disc = Math.min(100, Math.max(0, amountValue(pctText)));
      const out: Customer = { ...c, disc, dtype };
      if (dtype === 'month' && (c.dtype !== 'month' || !c.dsince)) out.dsince = month;
      return out;
    });
}

export function saveOpening(id: number, text: string) {
  return (doc: FactoryDoc) => mapCustomer(doc, id, (c) => ({ ...c, opening: amountValue(text) }));
}

export function saveLimit(id: number, text: string) {
  return (doc: FactoryDoc) => mapCustomer(doc, id, (c) => ({ ...c, limit: amountValue(text) }));
}

// ---- link with a supplier ----------------------------------------------------------------

const isLinked = (s: Supplier) => s.link !== undefined && s.link !== null && s.link !== '';

/** Suppliers offered for a link: neither linked nor archived. */
export function linkableSuppliers(doc: FactoryDoc): Supplier[] {
  return suppliers(doc).filter((s) => s && !s.arch && !isLinked(s));
}

/** The linkable supplier with exactly the customer's trimmed name, when there is one. */
export function suggestedSupplier(doc: FactoryDoc, c: Customer): Supplier | undefined {
  const name = String(c.name ?? '').trim();
  if (!name) return undefined;
  return linkableSuppliers(doc).find((s) => String(s.name ?? '').trim() === name);
}

function setSupplierLink(list: Supplier[], id: unknown, link: number | undefined, onlyIfLinkedTo?: number): Supplier[] {
  return list.map((s) => {
    if (!s || Number(s.id) !== Number(id)) return s;
    // A supplier already paired with someone else keeps that pair.
    if (onlyIfLinkedTo !== undefined && isLinked(s) && Number(s.link) !== onlyIfLinkedTo) return s;
    if (link !== undefined) return { ...s, link };
    const { link: _link, ...rest } = s;
    return rest as Supplier;
  });
}

/** Links a customer with a supplier on both records, freeing the supplier linked before. */
export function linkSupplier(custId: number, suppId: number) {
  return (doc: FactoryDoc): FactoryDoc => {
    const c = customerById(doc, custId);
    if (!c || !recordById(suppliers(doc), suppId)) return doc;
    let list = suppliers(doc);
    if (c.link !== undefined && Number(c.link) !== suppId) list = setSupplierLink(list, c.link, undefined, custId);
    list = setSupplierLink(list, suppId, custId);
    return { ...mapCustomer(doc, custId, (x) => ({ ...x, link: suppId })), suppliers: list };
  };
}

export function unlinkSupplier(custId: number) {
  return (doc: FactoryDoc): FactoryDoc => {
    const c = customerById(doc, custId);
    if (!c || c.link === undefined) return doc;
    const partner = c.link;
    const withoutLink = mapCustomer(doc, custId, (x) => {
      const { link: _link, ...rest } = x;
      return rest;
    });
    return { ...withoutLink, suppliers: setSupplierLink(suppliers(doc), partner, undefined, custId) };
  };
}
