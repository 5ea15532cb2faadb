// The treasury's one movement list: every record that moved money, in date order with a running
// balance, and the balances by custodian and method drawn from it. The dashboard and the income
// statement read the same list.
import { moneyText } from '../data/money';
import { normalizeQuery, normalizeSearch } from '../data/search';
import type { CashMovement, Employee, FactoryDoc, Payout, Purchase, Supplier } from '../data/types';
import type { Customer, Invoice, Receipt } from '../data/records';
import { recordById } from '../parties/indexes';
import { invoiceNoText, invoiceTitle } from '../sales/invoice';
import { custodians } from '../data/payment-methods';
import { listedOpenings, OPENING_METHODS, openingGrandTotal, type Openings } from './openings';

/** Categories of money paid out, in the editor's order; the income statement lists its expense rows by them. */
export const EXPENSE_CATEGORIES = ['مورد', 'سلف', 'مرتبات', 'نقل', 'كهرباء ومياه', 'غاز', 'إيجار', 'صيانة', 'أخرى'] as const;
export type ExpenseCategory = (typeof EXPENSE_CATEGORIES)[number];
/** What a payment out without a category counts as. */
export const OTHER_CATEGORY: ExpenseCategory = 'أخرى';

/** Method of a movement: '' is cash, which is also every record without `pm`. */
export type MethodCode = '' | 'voda' | 'insta' | 'cheque';
/** The four methods in the treasury's column order, with their labels. */
export const METHOD_COLUMNS: readonly { code: MethodCode; label: string }[] = [
  { code: '', label: 'نقدي' },
  { code: 'voda', label: 'كاش' },
  { code: 'insta', label: 'إنستا باي' },
  { code: 'cheque', label: 'شيك' },
];

export function methodOf(pm: unknown): MethodCode {
  return pm === 'voda' || pm === 'insta' || pm === 'cheque' ? pm : '';
}

export function methodLabel(pm: MethodCode): string {
  return METHOD_COLUMNS.find((m) => m.code === pm)?.label ?? 'نقدي';
}

export interface TreasuryMovement {
  /** source letter (d, r, u, p, c) and record id */
  key: string;
  id: number;
  date: string;
  text: string;
  /** signed value: money in above 0 */
  v: number;
  pm: MethodCode;
  chq: string | undefined;
  due: string | undefined;
  who: string | undefined;
  by: string | undefined;
  /** the cashbook record, for rows of the cashbook */
  rec: CashMovement | undefined;
  /** running balance up to and including this movement, opening balances included */
  bal: number;
}

type Entry = Omit<TreasuryMovement, 'bal'>;

const num = (x: unknown): number => {
  const n = typeof x === 'number' ? x : Number(x);
  return Number.isFinite(n) ? n : 0;
};
const text = (x: unknown): string | undefined => (typeof x === 'string' && x !== '' ? x : undefined);
const list = <T>(x: readonly T[] | undefined): readonly T[] => (Array.isArray(x) ? x : []);

// Every entry has every field, in one order: loops over 98,000 of them stay on one shape.
function entry(letter: string, rec: { id: number; date?: unknown; by?: unknown; who?: unknown; pm?: unknown; chq?: unknown; due?: unknown }, v: number, txt: string, cash?: CashMovement): Entry {
  return {
    key: letter + rec.id,
    id: num(rec.id),
    date: typeof rec.date === 'string' ? rec.date : '',
    text: txt,
    v,
    pm: methodOf(rec.pm),
    chq: text(rec.chq),
    due: text(rec.due),
    who: text(rec.who),
    by: text(rec.by),
    rec: cash,
  };
}

function byDateThenId(a: Entry, b: Entry): number {
  return a.date < b.date ? -1 : a.date > b.date ? 1 : a.id - b.id;
}

const nameOf = (p: { name?: unknown } | undefined): string => (p && typeof p.name === 'string' ? p.name : '');

// ---- the sources ----------------------------------------------------------------------------

function downPayments(doc: FactoryDoc): Entry[] {
  const out: Entry[] = [];
  for (const inv of list<Invoice>(doc.invoices)) {
    if (!inv || !(num(inv.down) > 0)) continue;
    out.push(entry('d', inv, num(inv.down), 'دفعة مقدمة ' + invoiceTitle(doc, inv)));
  }
  return out;
}

function receiptEntries(doc: FactoryDoc): Entry[] {
  return list<Receipt>(doc.receipts)
    .filter((r) => r && typeof r === 'object')
    .map((r) => {
      const inv = recordById(doc.invoices, r.invId);
      return entry('r', r, num(r.amount), 'قبض على فاتورة ' + (inv ? invoiceNoText(inv) : ''));
    });
}

function purchasePayments(doc: FactoryDoc): Entry[] {
  const out: Entry[] = [];
  for (const p of list<Purchase>(doc.purchases)) {
    if (!p || !(num(p.paid) > 0)) continue;
    out.push(entry('u', p, -num(p.paid), 'دفعة عند استلام فاتورة مورد ' + nameOf(recordById(doc.suppliers, p.suppId))));
  }
  return out;
}

function payoutEntries(doc: FactoryDoc): Entry[] {
  return list<Payout>(doc.payouts)
    .filter((p) => p && typeof p === 'object')
    .map((p) => entry('p', p, -num(p.amount), 'سداد للمورد ' + nameOf(recordById(doc.suppliers, p.suppId))));
}

/** The text a cashbook movement shows in the treasury. */
export function cashbookText(doc: FactoryDoc, c: CashMovement): string {
  const note = typeof c.note === 'string' && c.note.trim() ? ' - ' + c.note : '';
  if (c.kind === 'in') {
    const cust = c.custId !== undefined ? recordById<Customer>(doc.customers, c.custId) : undefined;
    const from = cust ? nameOf(cust) : typeof c.from === 'string' ? c.from : '';
    return 'قبض من ' + from + note;
  }
  const cat = typeof c.cat === 'string' && c.cat ? c.cat : OTHER_CATEGORY;
  if (cat === 'مورد') return 'صرف: ' + 'سداد للمورد ' + nameOf(recordById<Supplier>(doc.suppliers, c.suppId)) + note;
  const hasWorker = c.empId !== undefined && c.empId !== null;
  const prefix = cat === 'سلف' ? 'سلفة ' : cat === 'مرتبات' && hasWorker ? 'مرتب ' : '';
  return 'صرف: ' + prefix + (hasWorker ? nameOf(recordById<Employee>(doc.employees, c.empId)) : cat) + note;
}

function cashbookEntries(doc: FactoryDoc): Entry[] {
  return list<CashMovement>(doc.cashbook)
    .filter((c) => c && typeof c === 'object')
    .map((c) => entry('c', c, c.kind === 'in' ? num(c.amount) : -num(c.amount), cashbookText(doc, c), c));
}

/**
 * A source's entries, sorted, rebuilt only when one of the things they read changed identity:
 * a new cashbook movement leaves the 54,000 receipts' part as it was.
 */
function memoPart(build: (doc: FactoryDoc) => Entry[], deps: (doc: FactoryDoc) => unknown[]) {
  let last: { deps: unknown[]; part: Entry[] } | undefined;
  return (doc: FactoryDoc): Entry[] => {
    const d = deps(doc);
    if (last && last.deps.length === d.length && last.deps.every((x, i) => x === d[i])) return last.part;
    const part = build(doc).sort(byDateThenId);
    last = { deps: d, part };
    return part;
  };
}

const PARTS = [
  memoPart(downPayments, (d) => [d.invoices, d.stn]),
  memoPart(receiptEntries, (d) => [d.receipts, d.invoices]),
  memoPart(purchasePayments, (d) => [d.purchases, d.suppliers]),
  memoPart(payoutEntries, (d) => [d.payouts, d.suppliers]),
  memoPart(cashbookEntries, (d) => [d.cashbook, d.customers, d.suppliers, d.employees]),
];

/** Where each merged movement came from: its part and its place there (the search reads it). */
interface Origin {
  parts: readonly Entry[][];
  part: Uint8Array;
  at: Int32Array;
}

const origins = new WeakMap<readonly TreasuryMovement[], Origin>();

/** Merges sorted parts into one sorted list (ties across sources by id, as one sort would). */
function mergeParts(parts: Entry[][], opening: number): TreasuryMovement[] {
  const total = parts.reduce((n, p) => n + p.length, 0);
  const out: TreasuryMovement[] = new Array(total);
  const origin: Origin = { parts, part: new Uint8Array(total), at: new Int32Array(total) };
  const at = parts.map(() => 0);
  let bal = opening;
  for (let k = 0; k < total; k++) {
    let best = -1;
    for (let i = 0; i < parts.length; i++) {
      if (at[i] >= parts[i].length) continue;
      if (best < 0 || byDateThenId(parts[i][at[i]], parts[best][at[best]]) < 0) best = i;
    }
    origin.part[k] = best;
    origin.at[k] = at[best];
    const e = parts[best][at[best]++];
    bal += e.v;
    out[k] = { key: e.key, id: e.id, date: e.date, text: e.text, v: e.v, pm: e.pm, chq: e.chq, due: e.due, who: e.who, by: e.by, rec: e.rec, bal };
  }
  origins.set(out, origin);
  return out;
}

let lastList: { parts: Entry[][]; opening: number; list: TreasuryMovement[] } | undefined;

/** Every movement of money in the document, oldest first, with the running balance. */
export function treasuryMovements(doc: FactoryDoc, openings: Openings): TreasuryMovement[] {
  const parts = PARTS.map((part) => part(doc));
  const opening = openingGrandTotal(listedOpenings(openings, custodians(doc)));
  if (lastList && lastList.opening === opening && lastList.parts.every((p, i) => p === parts[i])) return lastList.list;
  const merged = mergeParts(parts, opening);
  lastList = { parts, opening, list: merged };
  return merged;
}

// ---- balances -------------------------------------------------------------------------------

interface Sums {
  total: number;
  byMethod: Map<MethodCode, number>;
  /** custodian → method → sum */
  byWho: Map<string, Map<MethodCode, number>>;
}

const sumsCache = new WeakMap<readonly TreasuryMovement[], Sums>();

function sumsOf(movements: readonly TreasuryMovement[]): Sums {
  let s = sumsCache.get(movements);
  if (s) return s;
  s = { total: 0, byMethod: new Map(), byWho: new Map() };
  for (const m of movements) {
    s.total += m.v;
    s.byMethod.set(m.pm, (s.byMethod.get(m.pm) ?? 0) + m.v);
    if (m.who === undefined) continue;
    let row = s.byWho.get(m.who);
    if (!row) s.byWho.set(m.who, (row = new Map()));
    row.set(m.pm, (row.get(m.pm) ?? 0) + m.v);
  }
  sumsCache.set(movements, s);
  return s;
}

const openingKey = (pm: MethodCode) => OPENING_METHODS[METHOD_COLUMNS.findIndex((m) => m.code === pm)];

/** What one custodian holds in one method, his opening balance included. */
export function custodianMethodBalance(doc: FactoryDoc, openings: Openings, who: string, pm: MethodCode): number {
  const open = listedOpenings(openings, custodians(doc)).get(who)?.[openingKey(pm)] ?? 0;
  return (sumsOf(treasuryMovements(doc, openings)).byWho.get(who)?.get(pm) ?? 0) + open;
}

/** What one custodian holds in all four methods. */
export function custodianBalance(doc: FactoryDoc, openings: Openings, who: string): number {
  return METHOD_COLUMNS.reduce((s, m) => s + custodianMethodBalance(doc, openings, who, m.code), 0);
}

/** What the treasury holds in one method, every listed custodian's opening balance in it. */
export function methodBalance(doc: FactoryDoc, openings: Openings, pm: MethodCode): number {
  let open = 0;
  for (const values of listedOpenings(openings, custodians(doc)).values()) open += values[openingKey(pm)] ?? 0;
  return (sumsOf(treasuryMovements(doc, openings)).byMethod.get(pm) ?? 0) + open;
}

/**
 * Everything the treasury holds now. A movement without a custodian, or of one outside the
 * list, counts here and in its method but in no custodian's row.
 */
export function totalBalance(doc: FactoryDoc, openings: Openings): number {
  return sumsOf(treasuryMovements(doc, openings)).total + openingGrandTotal(listedOpenings(openings, custodians(doc)));
}

// ---- filters --------------------------------------------------------------------------------

export interface TreasuryFilter {
  query: string;
  /** '' = every method, else 'cash' or a `pm` code */
  method: '' | 'cash' | 'voda' | 'insta' | 'cheque';
  from: string;
  to: string;
  /** '' = every custodian */
  who: string;
}

export const NO_FILTER: TreasuryFilter = { query: '', method: '', from: '', to: '', who: '' };

// What the search box compares with: per source part, the normalised texts joined into one
// string, built once per part on the first search. A keystroke then costs one indexOf sweep per
// part instead of a test per movement, and a saved movement rebuilds only the cashbook's part.
interface SearchText {
  text: string;
  /** where each entry's text starts in `text`, and one past the end */
  starts: Int32Array;
}

const searchTexts = new WeakMap<readonly Entry[], SearchText>();
const SEP = '\n';

function haystack(m: Entry): string {
  const abs = Math.abs(m.v);
  // The formatted amount's commas read as spaces, so "1,500" shows as "1 500" and 1500 still
  // matches the plain amount before it.
  return normalizeSearch(m.text + ' ' + m.date + ' ' + String(abs) + ' ' + moneyText(abs).replace(/,/g, ' ')).replace(/\n/g, ' ');
}

function searchText(part: readonly Entry[]): SearchText {
  let st = searchTexts.get(part);
  if (st) return st;
  const hays = part.map(haystack);
  const starts = new Int32Array(hays.length + 1);
  let pos = 0;
  for (let i = 0; i < hays.length; i++) {
    starts[i] = pos;
    pos += hays[i].length + SEP.length;
  }
  starts[hays.length] = pos;
  st = { text: hays.join(SEP) + SEP, starts };
  searchTexts.set(part, st);
  return st;
}

/** Which entries of a part hold the query. */
function matches(part: readonly Entry[], q: string): Uint8Array {
  const { text, starts } = searchText(part);
  const hit = new Uint8Array(part.length);
  let i = 0;
  for (let pos = text.indexOf(q); pos >= 0; ) {
    while (starts[i + 1] <= pos) i++;
    hit[i] = 1;
    pos = text.indexOf(q, starts[i + 1]);
  }
  return hit;
}

function originOf(list: readonly TreasuryMovement[]): Origin {
  let o = origins.get(list);
  if (!o) {
    // a list not made here (a test, a copy): one part of its own
    o = { parts: [list as TreasuryMovement[]], part: new Uint8Array(list.length), at: Int32Array.from(list, (_, i) => i) };
    origins.set(list, o);
  }
  return o;
}

/** Builds what the search compares with ahead of the first keystroke. */
export function prepareSearch(movements: readonly TreasuryMovement[]): void {
  for (const part of originOf(movements).parts) searchText(part);
}

export function hasListFilter(f: TreasuryFilter): boolean {
  return normalizeQuery(f.query) !== '' || f.method !== '' || f.who !== '';
}

export function hasDateFilter(f: TreasuryFilter): boolean {
  return f.from !== '' || f.to !== '';
}

/** The movements the filters let through, oldest first. */
export function filterMovements(movements: readonly TreasuryMovement[], f: TreasuryFilter): readonly TreasuryMovement[] {
  const q = normalizeQuery(f.query).replace(/\n/g, ' ');
  const pm: MethodCode | undefined = f.method === '' ? undefined : f.method === 'cash' ? '' : f.method;
  if (!q && pm === undefined && !f.who && !f.from && !f.to) return movements;
  let hit: ((k: number) => boolean) | undefined;
  if (q) {
    const o = originOf(movements);
    const masks = o.parts.map((p) => matches(p, q));
    hit = (k) => masks[o.part[k]][o.at[k]] === 1;
  }
  // The list is in date order: the period is one stretch of it.
  const lo = f.from ? firstOnOrAfter(movements, f.from) : 0;
  const hi = f.to ? firstAfter(movements, f.to) : movements.length;
  if (!hit && pm === undefined && !f.who) return movements.slice(lo, hi);
  const out: TreasuryMovement[] = [];
  for (let k = lo; k < hi; k++) {
    const m = movements[k];
    if (pm !== undefined && m.pm !== pm) continue;
    if (f.who && m.who !== f.who) continue;
    if (hit && !hit(k)) continue;
    out.push(m);
  }
  return out;
}

/** Index of the first movement dated `date` or later. */
function firstOnOrAfter(movements: readonly TreasuryMovement[], date: string): number {
  let lo = 0, hi = movements.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (movements[mid].date < date) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** Index of the first movement dated after `date`. */
function firstAfter(movements: readonly TreasuryMovement[], date: string): number {
  let lo = 0, hi = movements.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (movements[mid].date <= date) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export interface FilterSums {
  count: number;
  /** sum of the values above 0 */
  in: number;
  /** sum of the values below 0 (a negative number) */
  out: number;
}

const filterSumsCache = new WeakMap<readonly TreasuryMovement[], FilterSums>();

export function filterSums(filtered: readonly TreasuryMovement[]): FilterSums {
  const kept = filterSumsCache.get(filtered);
  if (kept) return kept;
  let inSum = 0, outSum = 0;
  for (const m of filtered) {
    if (m.v > 0) inSum += m.v;
    else if (m.v < 0) outSum += m.v;
  }
  const sums = { count: filtered.length, in: inSum, out: outSum };
  filterSumsCache.set(filtered, sums);
  return sums;
}

/** Every movement dated before `from`, whatever the other filters; the opening balances stay out. */
export function balanceBefore(movements: readonly TreasuryMovement[], from: string): number {
  if (!from) return 0;
  const end = firstOnOrAfter(movements, from);
  // the running balance holds the sum so far, opening balances included: take them back out
  return end === 0 ? 0 : movements[end - 1].bal - (movements[0].bal - movements[0].v);
}
