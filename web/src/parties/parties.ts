// Rules both registers share: reading an amount, archiving, deleting a party nothing names,
// the opening balance, and the two-way link between a customer and a supplier of the same
// person. Each takes the party kind; the customer- and supplier-only rules live with their side.
import { codeDigits, normalizeDigits, partyCode, type PartyKind } from '../data/document';
import { matchesQuery, normalizeQuery } from '../data/search';
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import {
  activeDiscountsByCustomer,
  cashByCustomer,
  cashBySupplier,
  customerEntries,
  invoicesByCustomer,
  payoutsBySupplier,
  purchasesBySupplier,
  recordById,
  supplierEntries,
} from './indexes';
import { otherSide } from './ledger';

/** A customer or a supplier: the fields every party rule reads. */
export interface PartyRecord {
  id: number;
  name?: string;
  phone?: string;
  code?: number | string;
  opening?: number;
  arch?: boolean;
  link?: number;
  [field: string]: unknown;
}

export function partyList(doc: FactoryDoc, kind: PartyKind): PartyRecord[] {
  const list = doc[kind] as PartyRecord[] | undefined;
  return Array.isArray(list) ? list : [];
}

export function partyById(doc: FactoryDoc, kind: PartyKind, id: unknown): PartyRecord | undefined {
  return recordById(partyList(doc, kind), id);
}

/** An amount field: Eastern Arabic digits read as 0–9; anything that is not a number is 0. */
export function amountValue(text: string): number {
  const n = Number(normalizeDigits(String(text ?? '')).replace(/\u066B/g, '.').trim());
  return Number.isFinite(n) ? n : 0;
}

/**
 * Whether anything names the party. A customer: invoices, cashbook entries of either kind,
 * statement entries, monthly discounts that are not void. A supplier: purchases, payouts,
 * cashbook entries, statement entries. An opening balance is no movement.
 */
export function partyHasMovements(doc: FactoryDoc, kind: PartyKind, id: number): boolean {
  const key = Number(id);
  if (kind === 'customers') {
    return (
      invoicesByCustomer(doc.invoices).has(key) ||
      cashByCustomer(doc.cashbook).has(key) ||
      customerEntries(doc.xst).has(key) ||
      activeDiscountsByCustomer(doc.mdisc).has(key)
    );
  }
  return (
    purchasesBySupplier(doc.purchases).has(key) ||
    payoutsBySupplier(doc.payouts).has(key) ||
    cashBySupplier(doc.cashbook).has(key) ||
    supplierEntries(doc.xst).has(key)
  );
}

/**
 * Whether anything names the party: its movements, and also quotes and returns (a customer) or
 * returns and a customer's link (a supplier). What an undone import may not take away.
 */
export function partyReferenced(doc: FactoryDoc, kind: PartyKind, id: number): boolean {
  if (partyHasMovements(doc, kind, id)) return true;
  const rets = Array.isArray(doc.rets) ? doc.rets : [];
  const retKind = kind === 'customers' ? 'c' : 's';
  if (rets.some((r) => r && r.kind === retKind && Number(r.pid) === id)) return true;
  if (kind === 'customers') return Array.isArray(doc.quotes) && doc.quotes.some((q) => q && Number(q.custId) === id);
  return Array.isArray(doc.customers) && doc.customers.some((c) => c && Number(c.link) === id);
}

/** The party's code: `code`, else its position counted from 1. */
export function partyCodeNumber(doc: FactoryDoc, kind: PartyKind, p: PartyRecord): number {
  const n = Number(partyCode(doc, kind, p));
  return Number.isFinite(n) ? n : 0;
}

/** Replaces one party through `fn`; an unknown id leaves the document as it is. */
export function mapParty(doc: FactoryDoc, kind: PartyKind, id: number, fn: (p: PartyRecord) => PartyRecord): FactoryDoc {
  const list = partyList(doc, kind);
  const at = list.findIndex((p) => p && Number(p.id) === Number(id));
  if (at < 0) return doc;
  const copy = list.slice();
  copy[at] = fn(list[at]);
  return { ...doc, [kind]: copy };
}

export function toggleArchive(kind: PartyKind, id: number): Change {
  return (doc) =>
    mapParty(doc, kind, id, (p) => {
      if (!p.arch) return { ...p, arch: true };
      const { arch: _arch, ...rest } = p;
      return rest as PartyRecord;
    });
}

/** A party carrying an opening balance: deleting it would lose that debt without a trace. */
export function hasOpeningBalance(p: PartyRecord | undefined): boolean {
  const v = Number(p?.opening);
  return Number.isFinite(v) && Math.abs(v) >= 0.005;
}

/** Whether a party may be deleted: nothing names it and it owes or is owed nothing. */
export function partyDeletable(doc: FactoryDoc, kind: PartyKind, id: number): boolean {
  return !partyHasMovements(doc, kind, id) && !hasOpeningBalance(partyById(doc, kind, id));
}

/** Deletes a party nothing names and that has no balance; any other stays (it can be archived). */
export function deleteParty(kind: PartyKind, id: number): Change {
  return (doc) => {
    if (!partyDeletable(doc, kind, id)) return doc;
    const list = partyList(doc, kind);
    const kept = list.filter((p) => !(p && Number(p.id) === Number(id)));
    return kept.length === list.length ? doc : { ...doc, [kind]: kept };
  };
}

/** The opening-balance pane's save: a non-number stores 0. */
export function saveOpening(kind: PartyKind, id: number, text: string): Change {
  return (doc) => mapParty(doc, kind, id, (p) => ({ ...p, opening: amountValue(text) }));
}

/** A phone typed in the invoice or purchase editor goes to the party at once. */
export function setPartyPhone(kind: PartyKind, id: number, phone: string): Change {
  return (doc) => {
    const p = partyById(doc, kind, id);
    if (!p || p.phone === phone) return doc;
    return mapParty(doc, kind, id, (x) => ({ ...x, phone }));
  };
}

// ---- the two-way link --------------------------------------------------------------------

const isLinked = (p: PartyRecord) => p.link !== undefined && p.link !== null && (p.link as unknown) !== '';

/** Parties of the other side offered for a link: neither linked nor archived. */
export function linkableParties(doc: FactoryDoc, kind: PartyKind): PartyRecord[] {
  return partyList(doc, otherSide(kind)).filter((p) => p && !p.arch && !isLinked(p));
}

/** The linkable party of the other side with exactly this party's trimmed name. */
export function suggestedPartner(doc: FactoryDoc, kind: PartyKind, p: PartyRecord): PartyRecord | undefined {
  const name = String(p.name ?? '').trim();
  if (!name) return undefined;
  return linkableParties(doc, kind).find((s) => String(s.name ?? '').trim() === name);
}

function setLink(list: PartyRecord[], id: unknown, link: number | undefined, onlyIfLinkedTo?: number): PartyRecord[] {
  return list.map((p) => {
    if (!p || Number(p.id) !== Number(id)) return p;
    // A party already paired with someone else keeps that pair.
    if (onlyIfLinkedTo !== undefined && isLinked(p) && Number(p.link) !== onlyIfLinkedTo) return p;
    if (link !== undefined) return { ...p, link };
    const { link: _link, ...rest } = p;
    return rest as PartyRecord;
  });
}

/** Links a party with one of the other side on both records, freeing the partner linked before. */
export function linkParty(kind: PartyKind, id: number, partnerId: number): Change {
  return (doc) => {
    const other = otherSide(kind);
    const p = partyById(doc, kind, id);
    if (!p || !partyById(doc, other, partnerId)) return doc;
    let list = partyList(doc, other);
    if (isLinked(p) && Number(p.link) !== partnerId) list = setLink(list, p.link, undefined, id);
    list = setLink(list, partnerId, id);
    return { ...mapParty(doc, kind, id, (x) => ({ ...x, link: partnerId })), [other]: list };
  };
}

export function unlinkParty(kind: PartyKind, id: number): Change {
  return (doc) => {
    const p = partyById(doc, kind, id);
    if (!p || !isLinked(p)) return doc;
    const partner = p.link;
    const without = mapParty(doc, kind, id, (x) => {
      const { link: _link, ...rest } = x;
      return rest as PartyRecord;
    });
    return { ...without, [otherSide(kind)]: setLink(partyList(doc, otherSide(kind)), partner, undefined, id) };
  };
}

// ---- lookups of the editors --------------------------------------------------------------

const byCodeCache = new WeakMap<readonly PartyRecord[], Map<string, PartyRecord>>();

/** The unarchived party whose code equals the typed digits (Eastern Arabic digits read as 0–9). */
export function partyByCode(doc: FactoryDoc, kind: PartyKind, typed: string): PartyRecord | undefined {
  const digits = codeDigits(typed);
  if (!digits) return undefined;
  const list = partyList(doc, kind);
  let map = byCodeCache.get(list);
  if (!map) {
    map = new Map();
    for (const p of list) {
      if (!p || p.arch) continue;
      const key = String(partyCodeNumber(doc, kind, p));
      if (!map.has(key)) map.set(key, p);
    }
    byCodeCache.set(list, map);
  }
  return map.get(digits);
}

/** Up to `limit` unarchived parties whose name holds the text (one search reading), in register order. */
export function partySuggestions(doc: FactoryDoc, kind: PartyKind, text: string, limit = 8): PartyRecord[] {
  if (!normalizeQuery(text)) return [];
  const out: PartyRecord[] = [];
  for (const p of partyList(doc, kind)) {
    if (!p || p.arch || !matchesQuery(String(p.name ?? ''), text)) continue;
    out.push(p);
    if (out.length >= limit) break;
  }
  return out;
}

/** "+ إضافة … جديد" shows while no party bears exactly the typed name. */
export function offersNewParty(doc: FactoryDoc, kind: PartyKind, text: string): boolean {
  const t = text.trim();
  if (!t) return false;
  return !partyList(doc, kind).some((p) => p && String(p.name ?? '').trim() === t);
}
