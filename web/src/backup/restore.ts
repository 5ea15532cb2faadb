// Merge-restore: a backup brought back adds only what the document lacks. Nothing here is
// deleted or changed, except that an existing party may receive a phone number.
import { repairCustomerCodes } from '../data/document';
import { asDoc, own, setOwn } from '../data/merge';
import type { FactoryDoc } from '../data/types';
import { num } from '../sales/invoice';
import { parseBackup } from './files';

type Rec = Record<string, unknown>;
type Coll =
  | 'customers'
  | 'suppliers'
  | 'categories'
  | 'types'
  | 'employees'
  | 'vehicles'
  | 'invoices'
  | 'receipts'
  | 'purchases'
  | 'payouts'
  | 'advplan'
  | 'cashbook'
  | 'advances'
  | 'advded'
  | 'attendance'
  | 'quotes'
  | 'rets'
  | 'xst'
  | 'mdisc';

/** Every collection a restore carries, each after the ones its records refer to. */
export const RESTORED: readonly Coll[] = [
  'customers',
  'suppliers',
  'categories',
  'types',
  'employees',
  'vehicles',
  'invoices',
  'receipts',
  'purchases',
  'payouts',
  'advplan',
  'cashbook',
  'advances',
  'advded',
  'attendance',
  'quotes',
  'rets',
  'xst',
  'mdisc',
];

/** Settings the document lacks are taken from the backup; these never are. */
const SETTINGS_FROM_FILE = [
  'brand', 'whos', 'upr', 'udis', 'uopen', 'utabs', 'usz', 'uth', 'oth', 'hth', 'cth', 'fico', 'ui', 'ui2',
  'tick', 'entry', 'loginLogo', 'loginBg', 'loginBgM', 'ornImg', 'soc', 'invSt', 'stabs', 'stn', 'pp', 'invtpl', 'dash',
];

/** A reference field: the collection it names, and whether a record without it is unusable. */
interface Ref {
  field: string;
  to: (r: Rec) => Coll | null;
  required: boolean;
}

const to = (c: Coll) => () => c;
const need = (field: string, c: Coll): Ref => ({ field, to: to(c), required: true });
const may = (field: string, c: Coll): Ref => ({ field, to: to(c), required: false });
const partyOfEntry = (r: Rec): Coll | null => (r.kind === 'customers' ? 'customers' : r.kind === 'suppliers' ? 'suppliers' : null);
const partyOfReturn = (r: Rec): Coll | null => (r.kind === 'c' ? 'customers' : r.kind === 's' ? 'suppliers' : null);

const REFS: Partial<Record<Coll, Ref[]>> = {
  invoices: [need('custId', 'customers')],
  quotes: [need('custId', 'customers')],
  receipts: [need('invId', 'invoices')],
  purchases: [need('suppId', 'suppliers')],
  payouts: [need('suppId', 'suppliers')],
  advplan: [need('empId', 'employees')],
  cashbook: [may('custId', 'customers'), may('suppId', 'suppliers'), may('empId', 'employees'), may('planId', 'advplan'), may('invId', 'invoices')],
  advances: [need('empId', 'employees'), may('cbId', 'cashbook')],
  advded: [need('empId', 'employees'), need('planId', 'advplan')],
  attendance: [need('empId', 'employees')],
  rets: [{ field: 'pid', to: partyOfReturn, required: true }],
  xst: [{ field: 'pid', to: partyOfEntry, required: true }, may('ret', 'rets')],
  mdisc: [need('custId', 'customers')],
};

/** Fields compared to tell a movement already present; the payment and payroll fields too, so two equal-looking payments of a day both survive. */
const MOVEMENT_KEY = ['date', 'amount', 'invId', 'suppId', 'custId', 'cat', 'note', 'no', 'items', 'paid', 'kind', 'empId', 'sal', 'planId', 'from', 'who', 'pm', 'chq', 'due'];
const MOVEMENTS = new Set<Coll>(['receipts', 'purchases', 'payouts', 'advplan', 'cashbook']);
/** The report's skipped count is of invoices and money movements, as before the other collections were carried. */
const COUNTED_SKIPS = new Set<Coll>(['invoices', 'receipts', 'purchases', 'payouts', 'cashbook']);

// ---- the words of the report ---------------------------------------------------------------

const REPORTED: [string, Coll[]][] = [
  ['عملاء', ['customers']],
  ['موردين', ['suppliers']],
  ['فواتير', ['invoices']],
  ['دفعات', ['receipts']],
  ['مشتريات', ['purchases']],
  ['سداد موردين', ['payouts']],
  ['حركات خزنة', ['cashbook']],
];
const REPORTED_IF_ANY: [string, Coll[]][] = [
  ['عروض أسعار', ['quotes']],
  ['مرتجعات', ['rets']],
  ['قيود كشف حساب', ['xst']],
  ['خصومات شهرية', ['mdisc']],
  ['عاملين', ['employees']],
  ['حضور', ['attendance']],
  ['سلف', ['advances', 'advplan', 'advded']],
];

export interface RestoreResult {
  doc: FactoryDoc;
  report: string;
  added: Record<Coll, number>;
  skipped: number;
  /** records left out because something they name is not in the backup */
  dangling: number;
  renumbered: [string, number][];
}

// ---- checking what came in -------------------------------------------------------------------

const SCALAR_FIELDS = new Set([
  'id', 'name', 'phone', 'code', 'custId', 'suppId', 'invId', 'empId', 'planId', 'cbId', 'pid', 'ret', 'link', 'cat',
  'no', 'date', 'amount', 'disc', 'vat', 'transport', 'kind', 'note', 'ser', 'cash', 'down', 'prev', 'month', 'from',
  'sal', 'who', 'pm', 'chq', 'due', 'paid', 'ono',
]);
const LIST_FIELDS = new Set(['lines', 'items']);
const MAX_DEPTH = 24;

const present = (v: unknown) => v !== undefined && v !== null && v !== '';
const isPlain = (x: unknown): x is Rec => typeof x === 'object' && x !== null && !Array.isArray(x);
const isScalar = (x: unknown) => x === null || ['string', 'number', 'boolean'].includes(typeof x);

function shallowerThan(value: unknown, max: number): boolean {
  const stack: [unknown, number][] = [[value, 0]];
  while (stack.length) {
    const [v, d] = stack.pop()!;
    if (typeof v !== 'object' || v === null) continue;
    if (d >= max) return false;
    for (const x of Array.isArray(v) ? v : Object.values(v)) if (typeof x === 'object' && x !== null) stack.push([x, d + 1]);
  }
  return true;
}

function usableRecord(r: unknown): boolean {
  if (!isPlain(r)) return false;
  if (typeof r.id !== 'number' || !Number.isFinite(r.id)) return false;
  for (const key of Object.keys(r)) {
    const v = r[key];
    if (SCALAR_FIELDS.has(key)) {
      if (!isScalar(v)) return false;
    } else if (LIST_FIELDS.has(key)) {
      if (!Array.isArray(v) || !v.every(isPlain)) return false;
    } else if (key === 'prices' && !isPlain(v)) return false;
    // Only nested values can nest without end.
    if (typeof v === 'object' && v !== null && !shallowerThan(v, MAX_DEPTH - 1)) return false;
  }
  return true;
}

/**
 * Whether a parsed backup can be merged: every carried collection a list of records with a
 * numeric id unique in its list, the fields a merge reads of a usable type, nothing nested
 * without end. A backup that fails is refused whole.
 */
export function usableBackup(e: Rec): boolean {
  for (const coll of RESTORED) {
    if (!Object.hasOwn(e, coll)) continue;
    const list = own(e, coll);
    if (!Array.isArray(list)) return false;
    const ids = new Set<number>();
    for (const r of list) {
      if (!usableRecord(r)) return false;
      const id = (r as Rec).id as number;
      if (ids.has(id)) return false;
      ids.add(id);
    }
  }
  for (const key of SETTINGS_FROM_FILE) if (!shallowerThan(own(e, key), MAX_DEPTH)) return false;
  return true;
}

// ---- what the current document already holds, cached per list ------------------------------

const listOf = (d: Rec, key: string): Rec[] => {
  const v = own(d, key);
  return Array.isArray(v) ? (v as Rec[]) : [];
};

/** Names are compared trimmed, with white space collapsed and in lower case. */
export const nameKey = (name: unknown): string =>
  String(name ?? '')
    .trim()
    .replace(/\s+/g, ' ')
    .toLowerCase();

function cached<T>(build: (list: Rec[]) => T) {
  const cache = new WeakMap<Rec[], T>();
  return (list: Rec[]): T => {
    let v = cache.get(list);
    if (v === undefined) {
      v = build(list);
      cache.set(list, v);
    }
    return v;
  };
}

const highestId = cached((list) => {
  let max = 0;
  for (const r of list) {
    const n = isPlain(r) ? Number(r.id) : NaN;
    if (Number.isFinite(n) && n > max) max = n;
  }
  return max;
});

/** Positions of the records of each name, in stored order. */
const positionsByName = cached((list) => {
  const m = new Map<string, number[]>();
  list.forEach((r, i) => {
    if (!isPlain(r)) return;
    const k = nameKey(r.name);
    const at = m.get(k);
    if (at) at.push(i);
    else m.set(k, [i]);
  });
  return m;
});

// Keys of stored records never change, since records never change in place.
const keyCache = new WeakMap<Rec, string>();
function keyOnce(r: Rec, make: (r: Rec) => string): string {
  let k = keyCache.get(r);
  if (k === undefined) {
    k = make(r);
    keyCache.set(r, k);
  }
  return k;
}

// A renumbered invoice keeps the number it came with in `ono`, so the same backup merged again
// finds it instead of adding it a second time under yet another number.
const invoiceNo = (r: Rec) => (present(r.ono) ? r.ono : r.no);
const invoiceKey = (r: Rec) =>
  JSON.stringify([invoiceNo(r), r.date, r.custId, r.lines, r.disc, r.vat ? 1 : 0, r.transport]);
const movementKey = (coll: Coll) => (r: Rec) => JSON.stringify([coll, ...MOVEMENT_KEY.map((f) => r[f])]);
const wholeKey = (r: Rec) => {
  const { id: _id, ...rest } = r;
  return JSON.stringify(rest);
};
const twinKey = (r: Rec) => JSON.stringify({ ...r, id: 0 });

// One monthly discount per customer and month: an incoming one for a month its mapped customer
// already has is the same credit, whatever its other fields.
const discountKey = (r: Rec) => JSON.stringify(['mdisc', r.custId, r.month]);

function keyMaker(coll: Coll): (r: Rec) => string {
  if (coll === 'invoices') return invoiceKey;
  if (coll === 'mdisc') return discountKey;
  if (MOVEMENTS.has(coll)) return movementKey(coll);
  if (coll === 'employees' || coll === 'vehicles') return twinKey;
  return wholeKey;
}
const KEY_MAKERS = new Map<Coll, (r: Rec) => string>(RESTORED.map((c) => [c, keyMaker(c)]));

/** Ids of the stored records of each key, in stored order, per list. */
const idsByKey = new Map<Coll, (list: Rec[]) => Map<string, unknown[]>>(
  RESTORED.map((c) => [
    c,
    cached((list) => {
      const make = KEY_MAKERS.get(c)!;
      const m = new Map<string, unknown[]>();
      for (const r of list) {
        if (!isPlain(r)) continue;
        const k = keyOnce(r, make);
        const at = m.get(k);
        if (at) at.push(r.id);
        else m.set(k, [r.id]);
      }
      return m;
    }),
  ]),
);

/** Part of an invoice's key, cheap to make: invoices differing here never have the same key. */
const invoiceHead = (r: Rec) => String(invoiceNo(r)) + '\u0001' + String(r.date) + '\u0001' + String(r.custId);
/** Stored invoices by head, in stored order: a repeat is looked for among these only. */
const headGroups = cached((list) => {
  const m = new Map<string, Rec[]>();
  for (const r of list) {
    if (!isPlain(r)) continue;
    const h = invoiceHead(r);
    const at = m.get(h);
    if (at) at.push(r);
    else m.set(h, [r]);
  }
  return m;
});

const invoiceNumbers = cached((list) => {
  const nos = new Set<number>();
  let highest = 0;
  for (const r of list) {
    if (!isPlain(r)) continue;
    const n = num(r.no);
    nos.add(n);
    if (n > highest) highest = n;
  }
  return { nos, highest };
});

// ---- the merge -------------------------------------------------------------------------------

const recordsById = cached((list) => {
  const m = new Map<string, Rec>();
  for (const r of list) if (isPlain(r) && !m.has(String(r.id))) m.set(String(r.id), r);
  return m;
});

/** Two records with the same fields and values, nested lists and objects compared the same way. */
function sameRecord(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameRecord(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b)) return false;
  const ka = Object.keys(a);
  if (ka.length !== Object.keys(b).length) return false;
  for (const k of ka) if (!Object.hasOwn(b, k) || !sameRecord((a as Rec)[k], (b as Rec)[k])) return false;
  return true;
}

function withRefs(x: Rec, refs: Ref[], vals: unknown[]): Rec {
  const rec = { ...x };
  refs.forEach((ref, i) => {
    if (vals[i] !== undefined) rec[ref.field] = vals[i];
  });
  return rec;
}

// An incoming record's key, kept with the references it was made under: the store applies a
// merge again on every newer document, and the references mostly map the same way again.
const incomingKeys = new WeakMap<Rec, { vals: unknown[]; key: string }>();
function incomingKey(x: Rec, vals: unknown[], make: () => string): string {
  const hit = incomingKeys.get(x);
  if (hit && hit.vals.length === vals.length && hit.vals.every((v, i) => v === vals[i])) return hit.key;
  const key = make();
  incomingKeys.set(x, { vals, key });
  return key;
}

/**
 * Merges backup `e` into document `c`. Each incoming record is mapped to the stored record it
 * repeats, or added with a fresh id; every reference it carries is mapped the same way, and a
 * record naming something the backup does not hold is left out. `e` must have passed
 * `usableBackup`.
 */
export function mergeRestore(c: FactoryDoc, e: Rec): RestoreResult {
  const C = c as Rec;
  const E = asDoc(e);
  let r = Math.max(1, Math.floor(num(C.next)));
  for (const key of Object.keys(C)) {
    const v = own(C, key);
    if (Array.isArray(v)) r = Math.max(r, highestId(v as Rec[]) + 1);
  }
  const maps = new Map<Coll, Map<string, unknown>>(RESTORED.map((k) => [k, new Map()]));
  const out = new Map<Coll, Rec[]>();
  const added = Object.fromEntries(RESTORED.map((k) => [k, 0])) as Record<Coll, number>;
  let skipped = 0;
  let dangling = 0;
  const renumbered: [string, number][] = [];
  const result = (coll: Coll): Rec[] => {
    let list = out.get(coll);
    if (!list) {
      list = listOf(C, coll).slice();
      out.set(coll, list);
    }
    return list;
  };
  const add = (coll: Coll, rec: Rec, from: unknown) => {
    const id = r++;
    rec.id = id;
    maps.get(coll)!.set(String(from), id);
    result(coll).push(rec);
    added[coll]++;
  };

  // Parties: the k-th incoming party of a name is the k-th stored one of that name.
  const newParties: [Coll, Rec, Rec][] = [];
  for (const coll of ['customers', 'suppliers'] as const) {
    const stored = listOf(C, coll);
    const byName = positionsByName(stored);
    const used = new Map<string, number>();
    for (const p of listOf(E, coll)) {
      const name = nameKey(p.name);
      const k = used.get(name) ?? 0;
      used.set(name, k + 1);
      const at = byName.get(name)?.[k];
      if (at === undefined) {
        const rec = { ...p };
        add(coll, rec, p.id);
        newParties.push([coll, rec, p]);
        continue;
      }
      const mine = stored[at];
      maps.get(coll)!.set(String(p.id), mine.id);
      if (!present(mine.phone) && present(p.phone)) result(coll)[at] = { ...mine, phone: p.phone };
    }
  }

  // Categories and items by name; an item added just before counts as present.
  for (const coll of ['categories', 'types'] as const) {
    const firstOfName = new Map<string, unknown>();
    for (const t of listOf(C, coll)) if (isPlain(t) && !firstOfName.has(nameKey(t.name))) firstOfName.set(nameKey(t.name), t.id);
    for (const t of listOf(E, coll)) {
      const name = nameKey(t.name);
      const have = firstOfName.get(name);
      if (have !== undefined) {
        maps.get(coll)!.set(String(t.id), have);
        continue;
      }
      const rec = { ...t };
      if (coll === 'types' && present(t.cat)) {
        const cat = maps.get('categories')!.get(String(t.cat));
        if (cat === undefined) delete rec.cat;
        else rec.cat = cat;
      }
      add(coll, rec, t.id);
      firstOfName.set(name, rec.id);
    }
  }

  // Links between parties and their own item prices, now that every party and item is mapped.
  for (const [coll, rec, p] of newParties) {
    if (present(p.link)) {
      const partner = maps.get(coll === 'customers' ? 'suppliers' : 'customers')!.get(String(p.link));
      if (partner === undefined) delete rec.link;
      else rec.link = partner;
    }
    if (isPlain(p.prices)) {
      const prices: Rec = {};
      for (const k of Object.keys(p.prices)) {
        const item = maps.get('types')!.get(k);
        if (item !== undefined) setOwn(prices, String(item), p.prices[k]);
      }
      rec.prices = prices;
    }
  }

  // Everything else: mapped references, then each stored record absorbs at most one repeat.
  // Collections whose records something in the backup refers to: there, of two equal stored
  // records the one taken must be the one a key match would take, or references would swap.
  const refersTo = new Set<Coll>();
  for (const [coll, refs] of Object.entries(REFS) as [Coll, Ref[]][])
    for (const ref of refs) {
      if (ref.field === 'pid') continue;
      const target = ref.to({});
      if (target && !refersTo.has(target) && listOf(E, coll).some((x) => isPlain(x) && present(x[ref.field]))) refersTo.add(target);
    }
  const nos = { ...invoiceNumbers(listOf(C, 'invoices')) };
  let nosCopied = false;
  for (const coll of RESTORED) {
    if (['customers', 'suppliers', 'categories', 'types'].includes(coll)) continue;
    const incoming = listOf(E, coll);
    if (!incoming.length) continue;
    const refs = REFS[coll] ?? [];
    const make = KEY_MAKERS.get(coll)!;
    const storedList = listOf(C, coll);
    const storedById = recordsById(storedList);
    // Built only when some record is not simply its stored twin under the same id.
    let storedByKey: Map<string, unknown[]> | null = null;
    const consumed = new Set<unknown>();
    const takenDiscounts = new Set<string>();
    const map = maps.get(coll)!;
    for (const x of incoming) {
      let usable = true;
      let moved = false;
      const vals: unknown[] = [];
      for (const ref of refs) {
        const v = x[ref.field];
        if (!present(v)) {
          usable = !ref.required;
          vals.push(undefined);
          if (!usable) break;
          continue;
        }
        const target = ref.to(x);
        const mapped = target ? maps.get(target)!.get(String(v)) : undefined;
        if (mapped === undefined) {
          usable = false;
          break;
        }
        vals.push(mapped);
        if (mapped !== v) moved = true;
      }
      if (!usable) {
        dangling++;
        continue;
      }
      // The record as it would be stored here; a copy only when a reference moves.
      const view = moved ? withRefs(x, refs, vals) : x;
      if (coll === 'mdisc') {
        // One discount per customer and month: a month held here, or already taken from this
        // backup, adds nothing.
        const key = make(view);
        storedByKey ??= idsByKey.get(coll)!(storedList);
        const held = storedByKey.get(key)?.[0];
        if (held !== undefined || takenDiscounts.has(key)) {
          if (held !== undefined) map.set(String(x.id), held);
          continue;
        }
        takenDiscounts.add(key);
      }
      // Each stored record absorbs at most one repeat. A backup of this very document repeats
      // its records under their own ids: those are told by comparing the two records, and only
      // the rest need their keys.
      const twin = storedById.get(String(x.id));
      const byTwin =
        twin !== undefined && (!refersTo.has(coll) || (coll === 'invoices' && headGroups(storedList).get(invoiceHead(twin))?.length === 1));
      let mine: unknown;
      if (byTwin && !consumed.has(twin.id) && sameRecord(view, twin)) mine = twin.id;
      else if (coll === 'invoices') {
        const key = incomingKey(x, vals, () => make(view));
        mine = headGroups(storedList)
          .get(invoiceHead(view))
          ?.find((r) => !consumed.has(r.id) && keyOnce(r, make) === key)?.id;
      } else {
        const key = incomingKey(x, vals, () => make(view));
        storedByKey ??= idsByKey.get(coll)!(storedList);
        mine = storedByKey.get(key)?.find((id) => !consumed.has(id));
      }
      if (mine !== undefined) {
        consumed.add(mine);
        map.set(String(x.id), mine);
        if (COUNTED_SKIPS.has(coll)) skipped++;
        continue;
      }
      const rec = view === x ? { ...x } : view;
      if (coll === 'invoices') {
        const no = num(rec.no);
        if (!nosCopied) {
          nos.nos = new Set(nos.nos);
          nosCopied = true;
        }
        if (nos.nos.has(no)) {
          const fresh = Math.max(2000, nos.highest) + 1;
          renumbered.push([String(rec.no), fresh]);
          if (!present(rec.ono)) rec.ono = rec.no;
          rec.no = fresh;
          nos.nos.add(fresh);
          nos.highest = fresh;
        } else {
          nos.nos.add(no);
          if (no > nos.highest) nos.highest = no;
        }
      }
      add(coll, rec, x.id);
    }
  }

  const doc: Rec = { ...C };
  for (const [coll, list] of out) setOwn(doc, coll, list);
  for (const key of SETTINGS_FROM_FILE) {
    if (!Object.hasOwn(C, key) && Object.hasOwn(E, key)) setOwn(doc, key, own(E, key));
  }
  setOwn(doc, 'next', r);
  return { doc: doc as FactoryDoc, report: restoreReport(added, skipped, renumbered, dangling), added, skipped, dangling, renumbered };
}

/** The report shown after a merge. */
export function restoreReport(added: Record<Coll, number>, skipped: number, renumbered: [string, number][], dangling: number): string {
  const count = (colls: Coll[]) => colls.reduce((s, k) => s + added[k], 0);
  const parts = REPORTED.map(([word, colls]) => word + ' ' + count(colls));
  for (const [word, colls] of REPORTED_IF_ANY) if (count(colls) > 0) parts.push(word + ' ' + count(colls));
  let text = 'تم الدمج ✓ (لم يُحذف أو يُعدّل أي شيء). المضاف: ' + parts.join(' · ') + '. تم تخطي ' + skipped + ' سجل موجود بالفعل.';
  if (renumbered.length)
    text += ' فواتير رقمها كان مستخدم فاتخذت رقم جديد (القديم ← الجديد): ' + renumbered.map(([a, b]) => a + ' ← ' + b).join('، ') + '. راجعها.';
  if (dangling > 0) text += ' ' + dangling + ' سجل ما اتضافش لأنه مربوط بحاجة مش موجودة في النسخة.';
  return text;
}

/** A backup text as a document ready to merge, or null when it must be refused. */
export function readIncoming(text: string): Rec | null {
  const e = parseBackup(text);
  if (!e) return null;
  try {
    return usableBackup(e) ? e : null;
  } catch {
    return null;
  }
}

/**
 * The change handed to the store: merged into the newest document, then customer codes
 * repaired. `first` is a merge already made (for its report) against `first.base`: applied to
 * that very document the change takes it instead of merging again.
 */
export function restoreChange(e: Rec, first?: { base: FactoryDoc; result: RestoreResult }): (doc: FactoryDoc) => FactoryDoc {
  return (d) => {
    const merged = first && d === first.base ? first.result.doc : mergeRestore(d, e).doc;
    const codes = repairCustomerCodes(merged.customers);
    return codes === merged.customers ? merged : { ...merged, customers: codes };
  };
}

/** Reference fields of the carried collections, for whoever checks a merged document. */
export function referencesOf(coll: string, r: Rec): { field: string; to: string | null; required: boolean }[] {
  return (REFS[coll as Coll] ?? []).map((ref) => ({ field: ref.field, to: ref.to(r), required: ref.required }));
}
