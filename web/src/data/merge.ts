// Three-way record merge of the local document against the server's, used by the reconnect
// sync. The local edit wins; every record edited on both sides is reported once.

import { MAIN_COLLECTIONS } from './types';

type Rec = Record<string, unknown>;
type Doc = Record<string, unknown>;

export interface MergeConflict {
  coll: string;
  id: unknown;
  label: string;
  local: Rec | null;
  server: Rec;
}

export interface MergeResult {
  doc: Doc;
  conflicts: MergeConflict[];
}

// Sales statements merge record by record too: as a plain key the local list would replace the
// other side's quotations.
export const MERGED_COLLECTIONS = [...MAIN_COLLECTIONS, 'rets', 'xst', 'mdisc', 'quotes'] as const;

const merged = new Set<string>(MERGED_COLLECTIONS);

export function asDoc(x: unknown): Doc {
  return typeof x === 'object' && x !== null && !Array.isArray(x) ? (x as Doc) : {};
}

// Own properties only: documents come from files and servers, and a key such as "__proto__"
// or "constructor" must never read or write an object's prototype.
export function own(o: Doc, key: string): unknown {
  return Object.hasOwn(o, key) ? o[key] : undefined;
}

export function setOwn(o: Doc, key: string, value: unknown): void {
  Object.defineProperty(o, key, { value, writable: true, enumerable: true, configurable: true });
}

function listOf(d: Doc, key: string): Rec[] {
  const v = own(d, key);
  return Array.isArray(v) ? (v as Rec[]) : [];
}

function hasId(r: unknown): r is Rec {
  return typeof r === 'object' && r !== null && (r as Rec).id !== undefined && (r as Rec).id !== null;
}

function byId(list: Rec[]): Map<string, Rec> {
  const m = new Map<string, Rec>();
  for (const r of list) if (hasId(r) && !m.has(String(r.id))) m.set(String(r.id), r);
  return m;
}

const same = (a: unknown, b: unknown) => a === b || JSON.stringify(a) === JSON.stringify(b);

function text(...options: unknown[]): string {
  for (const o of options) if (o !== undefined && o !== null && o !== '' && o !== 0 && o !== false) return String(o);
  return '';
}

/** The word a conflict note shows for a record. */
export function conflictLabel(coll: string, r: Rec): string {
  switch (coll) {
    case 'invoices':
      return 'فاتورة ' + text(r.no, r.id);
    case 'quotes':
      return 'بيان بيع ' + text(r.no, r.id);
    case 'customers':
    case 'suppliers':
      return text(r.name, r.id);
    case 'cashbook':
      return text(r.note, r.cat, 'حركة') + ' ' + text(r.amount);
    case 'receipts':
    case 'purchases':
    case 'payouts':
      return text(r.note, r.no, r.id);
    default:
      return text(r.name, r.no, r.id);
  }
}

function counter(v: unknown): number {
  const n = Number(v);
  return Number.isFinite(n) && n !== 0 ? n : 1;
}

export function mergeDocs(base?: unknown, local?: unknown, server?: unknown): MergeResult {
  const B = asDoc(base);
  const L = asDoc(local);
  const S = asDoc(server);
  const baseEmpty = Object.keys(B).length === 0;
  // Records are never changed in place, so the result shares them with the server's copy;
  // only the arrays that the merge touches are new.
  const doc: Doc = { ...S };
  const conflicts: MergeConflict[] = [];
  const reported = new Set<string>();
  const report = (coll: string, id: unknown, local: Rec | null, srv: Rec) => {
    const key = coll + '\u0000' + String(id);
    if (reported.has(key)) return;
    reported.add(key);
    conflicts.push({ coll, id, label: conflictLabel(coll, local ?? srv), local, server: srv });
  };

  for (const coll of MERGED_COLLECTIONS) {
    const bMap = byId(listOf(B, coll));
    const sMap = byId(listOf(S, coll));
    const lList = listOf(L, coll);
    let out: Rec[] | null = null;
    let index: Map<string, number> | null = null;
    const result = () => {
      if (!out) {
        out = listOf(S, coll).slice();
        index = new Map();
        out.forEach((r, i) => {
          if (hasId(r) && !index!.has(String(r.id))) index!.set(String(r.id), i);
        });
      }
      return { out, index: index! };
    };

    for (const l of lList) {
      if (!hasId(l)) continue;
      const k = String(l.id);
      const b = bMap.get(k);
      if (b !== undefined && same(b, l)) continue;
      const s = sMap.get(k);
      const r = result();
      if (s === undefined) {
        if (!r.index.has(k)) {
          r.index.set(k, r.out.length);
          r.out.push(l);
        }
        continue;
      }
      if (b !== undefined && !same(b, s)) report(coll, l.id, l, s);
      r.out[r.index.get(k)!] = l;
    }

    if (!baseEmpty) {
      const lIds = new Set<string>();
      for (const l of lList) if (hasId(l)) lIds.add(String(l.id));
      const drop = new Set<string>();
      for (const [k, b] of bMap) {
        if (lIds.has(k)) continue;
        const s = sMap.get(k);
        if (s === undefined) continue;
        if (same(s, b)) drop.add(k);
        else report(coll, s.id, null, s);
      }
      if (drop.size) {
        const r = result();
        out = r.out.filter((x) => !(hasId(x) && drop.has(String(x.id))));
      }
    }
    if (out) setOwn(doc, coll, out);
  }

  // Two copies that each applied one month's discount for a customer hold two records under two
  // ids: one credit is kept (the void one if either is void, else the server's), the other is a
  // conflict.
  const discounts = listOf(doc, 'mdisc');
  const keep = new Map<string, Rec>();
  for (const r of discounts) {
    if (!hasId(r) || r.custId === undefined || r.month === undefined) continue;
    const k = String(r.custId) + '\u0000' + String(r.month);
    const held = keep.get(k);
    if (!held) keep.set(k, r);
    // The server's records come first in the merged list.
    else if (!held.void && r.void) keep.set(k, r);
  }
  let dropped: Rec[] | null = null;
  const kept = discounts.filter((r) => {
    if (!hasId(r) || r.custId === undefined || r.month === undefined) return true;
    const winner = keep.get(String(r.custId) + '\u0000' + String(r.month));
    if (winner === r) return true;
    (dropped ??= []).push(r);
    report('mdisc', r.id, r, winner!);
    return false;
  });
  if (dropped) setOwn(doc, 'mdisc', kept);

  for (const key of Object.keys(L)) {
    if (merged.has(key)) continue;
    const lv = own(L, key);
    if (!same(lv, own(B, key)) && !same(lv, own(S, key))) setOwn(doc, key, lv);
  }

  setOwn(doc, 'next', Math.max(counter(own(S, 'next')), counter(own(L, 'next'))));
  return { doc, conflicts };
}

declare global {
  interface Window {
    __qvMerge?: typeof mergeDocs;
  }
}

if (typeof window !== 'undefined') window.__qvMerge = mergeDocs;
