// Roles, visible tabs and the checks applied to every change a non-owner makes.
// Pure: each rule takes documents and plain arguments and answers a value.
import type { FactoryDoc } from './types';

export type Role = 'owner' | 'accountant' | 'adder' | 'viewer';

/** The main tab list, in its fixed order. */
export const MAIN_TABS = [
  'العملاء',
  'الموردين',
  'الخزنة',
  'قائمة الدخل',
  'العاملين',
  'الأصناف',
  'المخزن',
  'الثيمات',
  'الإعدادات',
] as const;

/** Tabs the owner may open to a user beyond the role's own (stored in `uopen`). */
export const EXTRA_TABS = ['قائمة الدخل', 'العاملين', 'الأصناف', 'المخزن', 'نسخ احتياطي'] as const;

/** Tabs the owner may hide from a user (stored in `utabs`). */
export const HIDEABLE_TABS = [
  'العملاء',
  'الموردين',
  'الخزنة',
  'قائمة الدخل',
  'العاملين',
  'الأصناف',
  'المخزن',
  'نسخ احتياطي',
] as const;

/** This desktop program is the full edition: the income statement is offered. */
const FULL_EDITION = true;

const OWNER_ONLY = new Set(['الثيمات', 'الإعدادات']);

function roleTabs(role: string): string[] {
  switch (role) {
    case 'owner':
      return MAIN_TABS.filter((t) => FULL_EDITION || t !== 'قائمة الدخل');
    case 'accountant':
      return MAIN_TABS.filter((t) => t !== 'قائمة الدخل' && !OWNER_ONLY.has(t));
    case 'adder':
    case 'viewer':
      return ['العملاء', 'الموردين', 'الخزنة'];
    default:
      return [];
  }
}

/** Per-user settings are keyed by the user name in lower case. */
export function userKey(user: string): string {
  return String(user ?? '').toLowerCase();
}

function userList(map: unknown, user: string): string[] {
  if (!map || typeof map !== 'object') return [];
  const v = (map as Record<string, unknown>)[userKey(user)];
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];
}

/** The tabs a user sees, in the main list's order. */
export function visibleTabs(role: string, user: string, doc: FactoryDoc | null): string[] {
  const own = new Set(roleTabs(role));
  if (role === 'owner') return MAIN_TABS.filter((t) => own.has(t));
  const shown = new Set(own);
  for (const t of userList(doc?.uopen, user)) {
    if (t === 'قائمة الدخل' && !FULL_EDITION) continue;
    // Themes and settings stay the owner's whatever the list holds.
    if (!OWNER_ONLY.has(t)) shown.add(t);
  }
  for (const t of userList(doc?.utabs, user)) shown.delete(t);
  return MAIN_TABS.filter((t) => shown.has(t));
}

/** The hideable tabs a role has, as the users screen offers them. */
export function hideableTabsFor(role: string): string[] {
  if (role === 'viewer' || role === 'adder') return ['العملاء', 'الموردين', 'الخزنة'];
  return HIDEABLE_TABS.filter((t) => t !== 'قائمة الدخل');
}

/** The settings only the owner may change. */
export const PROTECTED_KEYS = ['upr', 'udis', 'uopen', 'utabs', 'usz', 'invSt', 'stabs', 'stn'] as const;

function json(v: unknown): string {
  return JSON.stringify(v === undefined ? null : v) ?? 'null';
}

export function protectedUnchanged(o: FactoryDoc, n: FactoryDoc): boolean {
  return PROTECTED_KEYS.every((k) => o[k] === n[k] || json(o[k]) === json(n[k]));
}

/** Lenient number: absent, null, empty or not a number reads as 0. */
function num(v: unknown): number {
  if (typeof v === 'number') return Number.isFinite(v) ? v : 0;
  if (typeof v === 'string' && v.trim() !== '') {
    const n = Number(v);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

type Rec = Record<string, unknown>;

function isObj(v: unknown): v is Rec {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function records(v: unknown): Rec[] {
  return Array.isArray(v) ? v.filter(isObj) : [];
}

// Records by id, built once per array identity: the old document's lists stay the same objects
// from one change to the next.
const indexes = new WeakMap<object, Map<string, Rec>>();

function byId(list: unknown): Map<string, Rec> {
  if (!Array.isArray(list)) return new Map();
  let m = indexes.get(list);
  if (!m) {
    m = new Map();
    for (const r of records(list)) if (r.id !== undefined && !m.has(String(r.id))) m.set(String(r.id), r);
    indexes.set(list, m);
  }
  return m;
}

/** A record of the new list that is not the very same object as before, with its old version. */
export interface Changed {
  was: Rec | undefined;
  rec: Rec;
  /** Position in the new list. */
  at: number;
}

/**
 * The records of `newList` (with an `id`) that are not the same objects as in `oldList`, each
 * with its old version by id, and the old records whose id is gone. Lists are compared by
 * position first: appends and in-place edits, the usual changes, need no index over thousands of
 * records; anything else falls back to indexing the old list by id.
 */
export function diffRecords(oldList: unknown, newList: unknown): { changed: Changed[]; removed: Rec[] } {
  const o: unknown[] = Array.isArray(oldList) ? oldList : [];
  const n: unknown[] = Array.isArray(newList) ? newList : [];
  if (o === n) return { changed: [], removed: [] };
  const changed: Changed[] = [];
  let aligned = n.length >= o.length;
  for (let i = 0; aligned && i < n.length; i++) {
    const r = n[i];
    const old = i < o.length ? o[i] : undefined;
    if (r === old) continue;
    const rid = isObj(r) ? r.id : undefined;
    const oid = isObj(old) ? old.id : undefined;
    if (i >= o.length) {
      if (rid !== undefined) changed.push({ was: undefined, rec: r as Rec, at: i });
    } else if (rid !== undefined && oid !== undefined && String(rid) === String(oid)) {
      changed.push({ was: old as Rec, rec: r as Rec, at: i });
    } else if (rid !== undefined || oid !== undefined) {
      aligned = false;
    }
  }
  if (aligned) return { changed, removed: [] };
  changed.length = 0;
  const old = new Map<string, Rec>();
  for (const r of o) if (isObj(r) && r.id !== undefined && !old.has(String(r.id))) old.set(String(r.id), r);
  const seen = new Set<string>();
  n.forEach((r, i) => {
    if (!isObj(r) || r.id === undefined) return;
    const id = String(r.id);
    seen.add(id);
    const was = old.get(id);
    if (was !== r) changed.push({ was, rec: r, at: i });
  });
  const removed: Rec[] = [];
  for (const [id, r] of old) if (!seen.has(id)) removed.push(r);
  return { changed, removed };
}

function tierList(v: unknown): number[] {
  const out = Array.isArray(v) ? v.map(num) : [];
  while (out.length && out[out.length - 1] === 0) out.pop();
  return out;
}

function sameTiers(a: unknown, b: unknown): boolean {
  return json(tierList(a)) === json(tierList(b));
}

function priceMap(v: unknown): Rec {
  return isObj(v) ? v : {};
}

/** Every price the old document already holds: items' prices, buying prices, tiers, customer prices. */
function allowedPrices(o: FactoryDoc): Set<number> {
  const set = new Set<number>([0]);
  for (const t of records(o.types)) {
    set.add(num(t.price));
    set.add(num(t.buy));
    if (Array.isArray(t.tiers)) for (const x of t.tiers) set.add(num(x));
  }
  for (const c of records(o.customers)) for (const x of Object.values(priceMap(c.prices))) set.add(num(x));
  return set;
}

const DOC_COLLECTIONS = ['invoices', 'quotes', 'purchases', 'rets'] as const;

/**
 * Fields a save derives from a record's other fields (a purchase's `items` from its `lines`): the
 * prices in them are figures worked out from prices already checked, not prices set by hand, so
 * such a field passes when it equals what its rule derives, and is checked as usual otherwise.
 * The module owning the record registers its rule.
 */
export const DERIVED_FIELDS: Partial<Record<(typeof DOC_COLLECTIONS)[number], Record<string, (rec: Rec) => unknown>>> = {};

/**
 * Whether a change keeps prices and discounts as a user without the price permission (`mayPrice`)
 * or the discount permission (`mayDisc`) must: only values the old document already knew.
 */
export function pricesAllowed(o: FactoryDoc, n: FactoryDoc, mayPrice: boolean, mayDisc: boolean): boolean {
  if (mayPrice && mayDisc) return true;
  // Collections whose array is the same object are unchanged; skipping them keeps a change on a
  // large document cheap.
  if (!mayPrice && n.types !== o.types) {
    for (const { was, rec: t } of diffRecords(o.types, n.types).changed) {
      if (was) {
        if (num(was.price) !== num(t.price) || num(was.buy) !== num(t.buy) || !sameTiers(was.tiers, t.tiers)) return false;
      } else if (num(t.price) !== 0 || num(t.buy) !== 0 || tierList(t.tiers).length > 0) {
        return false;
      }
    }
  }
  const oldCustomers = byId(o.customers);
  if (n.customers !== o.customers) {
    for (const { was, rec: c } of diffRecords(o.customers, n.customers).changed) {
      if (was) {
        if (!mayPrice && (json(priceMap(was.prices)) !== json(priceMap(c.prices)) || num(was.tier) !== num(c.tier))) return false;
        if (!mayDisc && (num(was.disc) !== num(c.disc) || json(was.dtype) !== json(c.dtype) || json(was.dsince) !== json(c.dsince))) return false;
      } else {
        if (!mayPrice && (Object.keys(priceMap(c.prices)).length > 0 || ![0, 4].includes(num(c.tier)))) return false;
        if (!mayDisc && (num(c.disc) !== 0 || !blank(c.dtype) || !blank(c.dsince))) return false;
      }
    }
  }
  if (!mayDisc && n.mdisc !== o.mdisc && json(withoutSeen(o.mdisc)) !== json(withoutSeen(n.mdisc))) return false;

  let prices: Set<number> | null = null;
  const priceOk = (v: unknown): boolean => {
    if (isObj(v) || mayPrice) return true;
    prices ??= allowedPrices(o);
    return prices.has(num(v));
  };
  // Inside a record: every nested `disc` must be 0 and every `price` known, unless permitted.
  const inner = (v: unknown): boolean => {
    if (Array.isArray(v)) return v.every(inner);
    if (!isObj(v)) return true;
    for (const [k, x] of Object.entries(v)) {
      if (k === 'disc' && !mayDisc && num(x) !== 0) return false;
      if (k === 'price' && !priceOk(x)) return false;
      if (!inner(x)) return false;
    }
    return true;
  };
  for (const key of DOC_COLLECTIONS) {
    if (n[key] === o[key]) continue;
    const derived = DERIVED_FIELDS[key];
    for (const { was, rec: r } of diffRecords(o[key], n[key]).changed) {
      if (was && json(was) === json(r)) continue;
      if (!mayDisc && num(r.disc) !== 0) {
        const party = key === 'purchases' ? undefined : oldCustomers.get(String(r.custId ?? r.suppId));
        if (!party || party.dtype === 'month' || num(party.disc) !== num(r.disc)) return false;
      }
      for (const [k, x] of Object.entries(r)) {
        if (k === 'disc') continue;
        const derive = derived?.[k];
        if (derive && json(derive(r)) === json(x)) continue;
        if (k === 'price' && !priceOk(x)) return false;
        if (!inner(x)) return false;
      }
    }
  }
  return true;
}

/** Discount records without their read mark: acknowledging the notice is not a discount change. */
function withoutSeen(list: unknown): unknown {
  if (!Array.isArray(list)) return list;
  return list.map((r) => {
    if (!isObj(r) || !('seen' in r)) return r;
    const { seen: _seen, ...rest } = r;
    return rest;
  });
}

/** `n` holds the records of `o` in place, the same objects, and then only new records. */
function appendsTo(o: unknown, n: unknown): n is Rec[] {
  if (!Array.isArray(n) || (o !== undefined && !Array.isArray(o))) return false;
  const old = (o ?? []) as unknown[];
  if (n.length < old.length) return false;
  for (let i = 0; i < old.length; i++) if (n[i] !== old[i]) return false;
  for (let i = old.length; i < n.length; i++) if (!isObj(n[i])) return false;
  return true;
}

/**
 * Whether `n` is only what the start-up corrections make of `o`: repair and monthly-discount
 * records appended, `next` raised, and `down` set on the invoices the new repairs name.
 */
export function correctionOnly(o: FactoryDoc, n: FactoryDoc): boolean {
  const free = new Set(['fixes', 'mdisc', 'next', 'invoices']);
  for (const k of new Set([...Object.keys(o), ...Object.keys(n)])) if (!free.has(k) && o[k] !== n[k]) return false;
  if (typeof n.next !== 'number' || !(n.next >= o.next)) return false;
  if (n.fixes !== o.fixes && !appendsTo(o.fixes, n.fixes)) return false;
  if (n.mdisc !== o.mdisc && !appendsTo(o.mdisc, n.mdisc)) return false;
  if (n.invoices === o.invoices) return true;
  if (!Array.isArray(n.invoices) || n.invoices.length !== o.invoices.length) return false;
  const named = new Set<string>();
  const before = Array.isArray(o.fixes) ? o.fixes.length : 0;
  for (const f of (Array.isArray(n.fixes) ? n.fixes : []).slice(before)) named.add(String((f as Rec).invId));
  for (let i = 0; i < n.invoices.length; i++) {
    const a = o.invoices[i] as unknown as Rec;
    const b = n.invoices[i] as unknown as Rec;
    if (a === b) continue;
    if (!isObj(a) || !isObj(b) || !named.has(String(a.id))) return false;
    if (json({ ...a, down: 0 }) !== json({ ...b, down: 0 })) return false;
  }
  return true;
}

function blank(v: unknown): boolean {
  return v === undefined || v === null || v === '';
}

/** Whether `n` only adds to `o`: new records, keys and fields, and a higher `next`. */
export function addOnly(o: FactoryDoc, n: FactoryDoc): boolean {
  return addOnlyAt(o, n, 0, '');
}

function addOnlyAt(o: unknown, n: unknown, depth: number, key: string): boolean {
  if (o === n || o === undefined || o === null) return true;
  if (typeof o === 'number' && typeof n === 'number') return depth === 1 && key === 'next' && n >= o;
  if (Array.isArray(o)) {
    if (!Array.isArray(n) || n.length < o.length) return false;
    // Inside a record a list (an invoice's lines) may not grow either.
    if (depth > 1 && n.length !== o.length) return false;
    let newById: Map<string, unknown> | null = null;
    for (let i = 0; i < o.length; i++) {
      const el = o[i];
      if (isObj(el) && el.id !== undefined) {
        if (n[i] === el) continue;
        if (!newById) {
          newById = new Map();
          for (const x of n) if (isObj(x) && x.id !== undefined && !newById.has(String(x.id))) newById.set(String(x.id), x);
        }
        const id = String(el.id);
        if (!newById.has(id) || !addOnlyAt(el, newById.get(id), depth + 1, '')) return false;
      } else if (!addOnlyAt(el, n[i], depth + 1, '')) {
        return false;
      }
    }
    return true;
  }
  if (isObj(o)) {
    if (!isObj(n)) return false;
    for (const k of Object.keys(o)) if (!addOnlyAt(o[k], n[k], depth + 1, k)) return false;
    return true;
  }
  return false;
}

/** The page-wide permission flags: may change prices, may change discounts. */
export interface PermFlags {
  price: boolean;
  disc: boolean;
}

export function permFlags(role: string, user: string, doc: FactoryDoc | null): PermFlags {
  if (role === 'owner') return { price: true, disc: true };
  const k = userKey(user);
  return { price: doc?.upr?.[k] === true, disc: doc?.udis?.[k] === true };
}

/**
 * The one page-wide record screens read to lock price and discount fields. Both start true; the
 * main screen sets them whenever the document or the user changes.
 */
export const perm: PermFlags = { price: true, disc: true };

export function setPerm(flags: PermFlags): void {
  perm.price = flags.price;
  perm.disc = flags.disc;
}

type UserMapKey = 'upr' | 'udis' | 'usz' | 'uth';

/**
 * Sets or removes one user's entry of a per-user map. An absent value removes the entry, and a
 * map left empty is removed, since optional settings are left out rather than stored empty.
 */
export function setUserEntry(doc: FactoryDoc, key: UserMapKey, user: string, value: boolean | string | undefined): FactoryDoc {
  const k = userKey(user);
  const map: Record<string, unknown> = { ...((doc[key] as Record<string, unknown> | undefined) ?? {}) };
  if (value === undefined || value === false || value === '') delete map[k];
  else map[k] = value;
  const out: FactoryDoc = { ...doc };
  if (Object.keys(map).length) out[key] = map as never;
  else delete out[key];
  return out;
}

/** The size code "m" is the default and is stored as no entry. */
export function setUserSize(doc: FactoryDoc, user: string, size: 's' | 'm' | 'l'): FactoryDoc {
  return setUserEntry(doc, 'usz', user, size === 'm' ? undefined : size);
}

/** Adds or removes a tab in a user's `uopen` or `utabs` list; an emptied list is removed. */
export function setUserTab(doc: FactoryDoc, key: 'uopen' | 'utabs', user: string, tab: string, on: boolean): FactoryDoc {
  const k = userKey(user);
  const map: Record<string, string[]> = { ...(doc[key] ?? {}) };
  const list = (map[k] ?? []).filter((t) => t !== tab);
  if (on) list.push(tab);
  if (list.length) map[k] = list;
  else delete map[k];
  const out: FactoryDoc = { ...doc };
  if (Object.keys(map).length) out[key] = map;
  else delete out[key];
  return out;
}

/** The interface size of the signed-in user: "m" for the owner, else the owner's choice. */
export function interfaceSize(role: string, user: string, doc: FactoryDoc | null): 's' | 'm' | 'l' {
  if (role === 'owner') return 'm';
  const v = doc?.usz?.[userKey(user)];
  return v === 's' || v === 'l' ? v : 'm';
}
