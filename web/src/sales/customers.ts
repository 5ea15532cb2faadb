// Customers register: codes, the movement test and the register's changes. Balances come from
// the ledger (ledger.ts), the one rule every screen uses.
import { matchesQuery, normalizeQuery } from '../data/search';
import type { FactoryDoc, Supplier } from '../data/types';
import { codeDigits, nextCustomerCode, partyCode, takeIds } from '../data/document';
import { invoicesByCustomer, recordById } from '../parties/indexes';
import {
  amountValue,
  deleteParty,
  linkableParties,
  linkParty,
  partyHasMovements,
  saveOpening as saveParty,
  suggestedPartner,
  toggleArchive as toggleParty,
  unlinkParty,
  type PartyRecord,
} from '../parties/parties';
import { num, PAID_TOLERANCE } from './invoice';
import type { Customer, Invoice } from '../data/records';

const customers = (doc: FactoryDoc): Customer[] => (Array.isArray(doc.customers) ? doc.customers : []);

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

/** Whether anything names the customer; such a customer is archived, never deleted. */
export function hasMovements(doc: FactoryDoc, id: number): boolean {
  return partyHasMovements(doc, 'customers', id);
}

/** Why a new customer cannot be added yet; null when it can. */
export function addCustomerBlocker(name: string): string | null {
  return name.trim() ? null : 'اكتب اسم العميل الأول';
}

/** The register's balance is above the credit limit by more than rounding. */
export function isOverLimit(balance: number, limit: unknown): boolean {
  const l = num(limit);
  return l > 0 && balance - l > PAID_TOLERANCE;
}

/** Register search: name or phone contains the text as search reads it, or the code equals it exactly. */
export function matchesSearch(doc: FactoryDoc, c: Customer, query: string): boolean {
  const q = normalizeQuery(query);
  if (!q) return true;
  return (
    matchesQuery(String(c.name ?? ''), query) || matchesQuery(String(c.phone ?? ''), query) || String(customerCode(doc, c)) === q
  );
}

/** Rows of the register: active or archived customers in collection order, filtered by the search. */
export function registerRows(doc: FactoryDoc, archived: boolean, query: string): Customer[] {
  return customers(doc).filter((c) => c && !!c.arch === archived && matchesSearch(doc, c, query));
}

// ---- changes -----------------------------------------------------------------------------

export { amountValue };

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

export const toggleArchive = (id: number) => toggleParty('customers', id);

/** Deletes a customer that nothing names; one with movements stays (it can only be archived). */
export const deleteCustomer = (id: number) => deleteParty('customers', id);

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

export const saveOpening = (id: number, text: string) => saveParty('customers', id, text);

export function saveLimit(id: number, text: string) {
  return (doc: FactoryDoc) => mapCustomer(doc, id, (c) => ({ ...c, limit: amountValue(text) }));
}

// ---- link with a supplier ----------------------------------------------------------------

/** Suppliers offered for a link: neither linked nor archived. */
export const linkableSuppliers = (doc: FactoryDoc): Supplier[] => linkableParties(doc, 'customers') as Supplier[];

/** The linkable supplier with exactly the customer's trimmed name, when there is one. */
export const suggestedSupplier = (doc: FactoryDoc, c: Customer): Supplier | undefined =>
  suggestedPartner(doc, 'customers', c as PartyRecord) as Supplier | undefined;

/** Links a customer with a supplier on both records, freeing the supplier linked before. */
export const linkSupplier = (custId: number, suppId: number) => linkParty('customers', custId, suppId);

export const unlinkSupplier = (custId: number) => unlinkParty('customers', custId);
