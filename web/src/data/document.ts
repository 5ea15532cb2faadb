// Helpers every screen shares over the factory document. Pure: no storage, no clock.
import type { Customer } from './records';
import { MAIN_COLLECTIONS, type FactoryDoc } from './types';

function isObject(x: unknown): x is Record<string, unknown> {
  return typeof x === 'object' && x !== null && !Array.isArray(x);
}

/** A code read as a number counts only as a positive integer. */
function positiveCode(code: unknown): number | null {
  if (code === undefined || code === null || code === '') return null;
  const n = Number(code);
  return Number.isInteger(n) && n > 0 ? n : null;
}

/**
 * Gives customers without a usable code one: a code is kept when it is a positive integer that
 * no earlier customer kept; the rest get their position (from 1) when free, else max + 1.
 * Answers the same array when nothing changed.
 */
export function repairCustomerCodes(customers: Customer[]): Customer[] {
  const used = new Set<number>();
  const kept: boolean[] = new Array(customers.length).fill(false);
  let max = 0;
  customers.forEach((c, i) => {
    if (!isObject(c)) return;
    const n = positiveCode(c.code);
    if (n === null || used.has(n)) return;
    used.add(n);
    kept[i] = true;
    if (n > max) max = n;
  });
  let out: Customer[] | null = null;
  customers.forEach((c, i) => {
    if (kept[i] || !isObject(c)) return;
    let n = i + 1;
    if (used.has(n)) n = max + 1;
    used.add(n);
    if (n > max) max = n;
    if (c.code === n) return;
    if (!out) out = customers.slice();
    out[i] = { ...c, code: n };
  });
  return out ?? customers;
}

function readNext(next: unknown): number {
  const n = Number(next);
  return Number.isFinite(n) && n >= 1 ? Math.floor(n) : 1;
}

/**
 * The one normalisation every loaded document passes: the eight main collections default to
 * empty lists, `next` to 1, and customer codes are repaired. When nothing needs changing the
 * very same object comes back, so the store can tell "nothing happened" by identity.
 */
export function normalizeDoc(raw: unknown): FactoryDoc {
  const src: Record<string, unknown> = isObject(raw) ? raw : {};
  let doc: Record<string, unknown> = src;
  const patch = (key: string, value: unknown) => {
    // Spread defines own properties, so a stored "__proto__" key stays a plain key.
    if (doc === src) doc = { ...src };
    doc[key] = value;
  };
  for (const key of MAIN_COLLECTIONS) {
    // A damaged value (null, an object) would break every reader; it reads as empty.
    if (!Array.isArray(src[key])) patch(key, []);
  }
  if (typeof src.next !== 'number' || readNext(src.next) !== src.next) patch('next', readNext(src.next));
  const customers = doc.customers as Customer[];
  const repaired = repairCustomerCodes(customers);
  if (repaired !== customers) patch('customers', repaired);
  return doc as FactoryDoc;
}

function pad(n: number, width = 2): string {
  return String(n).padStart(width, '0');
}

/** The local calendar date of `now` as YYYY-MM-DD. */
export function todayText(now: Date): string {
  return `${pad(now.getFullYear(), 4)}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** The current month of `now` as YYYY-MM. */
export function monthText(now: Date): string {
  return todayText(now).slice(0, 7);
}

/** Arabic-Indic (U+0660–0669) and Eastern Arabic-Indic (U+06F0–06F9) digits become 0–9. */
export function normalizeDigits(text: string): string {
  return String(text ?? '').replace(/[\u0660-\u0669\u06F0-\u06F9]/g, (d) => {
    const c = d.charCodeAt(0);
    return String(c >= 0x06f0 ? c - 0x06f0 : c - 0x0660);
  });
}

/** A code field: digits normalised, everything else dropped. */
export function codeDigits(text: string): string {
  return normalizeDigits(text).replace(/[^0-9]/g, '');
}

/** The return form's fields: only U+0660–0669 are read as digits; digits and the point are kept. */
export function returnFormDigits(text: string): string {
  return String(text ?? '')
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(/[^0-9.]/g, '');
}

export type PartyKind = 'customers' | 'suppliers';

interface Party {
  id: number;
  code?: number | string;
}

// Position of each party by id, built once per list identity: lists of thousands of parties
// render a code per row.
const positions = new WeakMap<readonly Party[], Map<string, number>>();

function positionOf(list: readonly Party[], party: Party): number {
  let byId = positions.get(list);
  if (!byId) {
    byId = new Map();
    for (let i = 0; i < list.length; i++) {
      const key = String(list[i]?.id);
      if (!byId.has(key)) byId.set(key, i + 1);
    }
    positions.set(list, byId);
  }
  // A party not (yet) in the list would take the next position.
  return byId.get(String(party.id)) ?? list.length + 1;
}

/** The party's code when set, else its position in its list counted from 1. */
export function partyCode(doc: FactoryDoc, kind: PartyKind, party: Party): number | string {
  if (party.code !== undefined && party.code !== null && party.code !== '') return party.code;
  const list: readonly Party[] = Array.isArray(doc[kind]) ? doc[kind] : [];
  return positionOf(list, party);
}

/** One more than the highest customer code (a customer without a code counts by position). */
export function nextCustomerCode(doc: FactoryDoc): number {
  const list: readonly Customer[] = Array.isArray(doc.customers) ? doc.customers : [];
  let max = 0;
  list.forEach((c, i) => {
    const set = isObject(c) && c.code !== undefined && c.code !== null && c.code !== '';
    const n = set ? Number(c.code) : i + 1;
    if (Number.isFinite(n) && n > max) max = n;
  });
  return Math.floor(max) + 1;
}

/**
 * Takes `n` fresh ids from the shared counter: the ids and the counter to store afterwards.
 * Every collection draws from the same `next`, so ids never repeat across the document.
 */
export function takeIds(doc: FactoryDoc, n = 1): { ids: number[]; next: number } {
  const first = readNext(doc.next);
  const ids: number[] = [];
  for (let i = 0; i < n; i++) ids.push(first + i);
  return { ids, next: first + Math.max(0, n) };
}

/** Adds `record` with a fresh id to `key`, copying only that collection. */
export function addRecord<K extends keyof FactoryDoc & string>(
  doc: FactoryDoc,
  key: K,
  record: Record<string, unknown>,
): { doc: FactoryDoc; id: number } {
  const { ids, next } = takeIds(doc, 1);
  const list = Array.isArray(doc[key]) ? (doc[key] as unknown[]) : [];
  const id = ids[0];
  return { doc: { ...doc, [key]: [...list, { ...record, id }], next }, id };
}
