// Damaged and hostile backups, made by a numbered mutator so every failure can be replayed:
// none may throw, a refused one leaves the very document, an accepted one keeps every stored
// record and leaves ids unique below `next` and every reference resolving.
import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { readIncoming, referencesOf, restoreChange, RESTORED } from './restore';

type Rec = Record<string, unknown>;

/** Small fast generator (mulberry32); the same variant number gives the same backup. */
function generator(variant: number) {
  let a = variant >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n: number) => Math.floor(next() * n);
  const pick = <T,>(xs: readonly T[]): T => xs[int(xs.length)];
  return { next, int, pick };
}

const line = { dens: 'فوم', qty: 2, w: 100, l: 200, h: 10, price: 950, disc: 0 };
const source: Rec = {
  next: 60,
  customers: [
    { id: 1, name: 'أحمد', code: 1 },
    { id: 2, name: 'أحمد', code: 2, phone: '010' },
    { id: 3, name: 'Sara', code: 3, link: 4, prices: { '6': 900 } },
  ],
  suppliers: [{ id: 4, name: 'مورد', link: 3 }],
  categories: [{ id: 5, name: 'فوم' }],
  types: [{ id: 6, name: 'فوم 30', cat: 5 }],
  employees: [{ id: 7, name: 'حسن' }],
  invoices: [
    { id: 10, no: 2001, custId: 1, date: '2026-01-01', lines: [line] },
    { id: 11, no: 2002, custId: 2, date: '2026-01-01', lines: [line, line], disc: 5 },
    { id: 12, no: 15, ser: 'f', custId: 3, date: '2026-01-02', lines: [] },
  ],
  receipts: [
    { id: 13, invId: 10, amount: 100, date: '2026-01-03' },
    { id: 14, invId: 11, amount: 100, date: '2026-01-03' },
  ],
  purchases: [{ id: 15, suppId: 4, no: 1, date: '2026-01-04', items: [{ name: 'x', qty: 1 }] }],
  payouts: [{ id: 16, suppId: 4, amount: 5, date: '2026-01-04' }],
  advplan: [{ id: 17, empId: 7, amount: 100 }],
  cashbook: [
    { id: 18, kind: 'in', custId: 1, amount: 20, date: '2026-01-05' },
    { id: 19, kind: 'out', cat: 'سلف', empId: 7, planId: 17, amount: 100, date: '2026-01-05' },
    { id: 20, kind: 'out', cat: 'نقل', amount: 70, date: '2026-01-05', who: 'أ' },
  ],
  advances: [{ id: 21, empId: 7, amount: 5, cbId: 20 }],
  advded: [{ id: 22, empId: 7, planId: 17, amount: 10 }],
  attendance: [{ id: 23, empId: 7, date: '2026-01-05' }],
  quotes: [{ id: 24, no: 1, custId: 3, date: '2026-01-06', lines: [line] }],
  rets: [{ id: 25, kind: 'c', pid: 3, no: 1, items: [], amount: 9 }],
  xst: [{ id: 26, kind: 'customers', pid: 3, ret: 25, debit: 0, credit: 9 }],
  mdisc: [{ id: 27, custId: 2, month: '2026-01', amount: 3 }],
  brand: { name: 'مصنع' },
};

const current: Rec = {
  next: 9,
  customers: [{ id: 1, name: 'أحمد', code: 1 }, { id: 5, name: 'Sara', code: 2 }],
  suppliers: [],
  types: [{ id: 2, name: 'فوم 30' }],
  invoices: [{ id: 3, no: 15, custId: 1, date: '2026-01-01', lines: [] }],
  receipts: [{ id: 4, invId: 3, amount: 1, date: '2026-01-01' }],
  cashbook: [{ id: 8, kind: 'in', custId: 5, amount: 20, date: '2026-01-05' }],
};

const VALUES: unknown[] = [null, true, 0, -1, 1e308, 'x', '', [], {}, [1, 2], { id: 1 }, '__proto__', 99999];

function mutate(variant: number): string {
  const g = generator(variant);
  const e = structuredClone(source);
  const colls = RESTORED.filter((c) => Array.isArray(e[c]) && (e[c] as unknown[]).length);
  const steps = 1 + g.int(4);
  for (let s = 0; s < steps; s++) {
    const coll = g.pick(colls);
    const list = e[coll] as Rec[];
    if (!Array.isArray(list) || !list.length) continue;
    const at = g.int(list.length);
    const rec = list[at];
    if (!rec || typeof rec !== 'object') continue;
    const fields = Object.keys(rec);
    switch (g.int(9)) {
      case 0: // retyped field
        if (fields.length) rec[g.pick(fields)] = g.pick(VALUES);
        break;
      case 1: // dangling or shifted reference
        for (const f of ['custId', 'suppId', 'invId', 'empId', 'planId', 'cbId', 'pid', 'ret', 'link', 'cat'])
          if (f in rec) rec[f] = g.pick([1, 2, 3, 4, 5, 777, '10', null]);
        break;
      case 2: // re-nested
        if (fields.length) {
          let v: unknown = rec[g.pick(fields)];
          for (let i = g.int(3) ? 3 : 400; i > 0; i--) v = [v];
          rec[g.pick(fields)] = v;
        }
        break;
      case 3: // record replaced by something else
        list[at] = g.pick(VALUES) as Rec;
        break;
      case 4: // record repeated, maybe with its id
        list.push(g.int(2) ? { ...rec } : { ...rec, id: 100 + g.int(100) });
        break;
      case 5: // collection retyped or removed
        e[coll] = g.pick([undefined, null, {}, 'x', []]);
        break;
      case 6: // renamed party
        if ('name' in rec) rec.name = g.pick(['أحمد', ' أحمد ', 'SARA', 'جديد', '']);
        break;
      case 7: // field dropped
        if (fields.length) delete rec[g.pick(fields)];
        break;
      default: // wrapped
        break;
    }
  }
  let text = JSON.stringify(g.int(6) === 0 ? { kind: 'quill-backup', data: e } : e);
  switch (g.int(6)) {
    case 0:
      text = text.slice(0, g.int(text.length));
      break;
    case 1: {
      const i = g.int(text.length);
      text = text.slice(0, i) + String.fromCharCode(32 + g.int(95)) + text.slice(i + 1);
      break;
    }
    default:
      break;
  }
  return text;
}

function numbersAreNumbers(v: unknown): boolean {
  const stack = [v];
  while (stack.length) {
    const x = stack.pop();
    if (typeof x === 'number' && Number.isNaN(x)) return false;
    if (x && typeof x === 'object') stack.push(...Object.values(x));
  }
  return true;
}

function check(before: FactoryDoc, after: FactoryDoc): string | null {
  const ids = new Set<number>();
  for (const key of Object.keys(after)) {
    const list = after[key];
    if (!Array.isArray(list) || key === 'users') continue;
    const old = Array.isArray(before[key]) ? (before[key] as Rec[]) : [];
    for (let i = 0; i < old.length; i++) {
      const o = old[i];
      const n = list[i] as Rec;
      const sameButPhone = n && o.phone === undefined && n.phone !== undefined && JSON.stringify({ ...n, phone: undefined }) === JSON.stringify(o);
      const sameButCode = key === 'customers' && n && JSON.stringify({ ...n, code: o.code }) === JSON.stringify(o);
      if (JSON.stringify(n) !== JSON.stringify(o) && !sameButPhone && !sameButCode) return `${key}[${i}] changed`;
    }
    for (const r of list as Rec[]) {
      const id = Number(r?.id);
      if (!Number.isFinite(id) || ids.has(id) || id >= after.next) return `${key}: id ${String(r?.id)}`;
      ids.add(id);
    }
  }
  for (const coll of RESTORED) {
    for (const r of (after[coll] as Rec[] | undefined) ?? []) {
      if (old(before, coll, r)) continue;
      for (const ref of referencesOf(coll, r)) {
        const v = r[ref.field];
        if (v === undefined || v === null || v === '') continue;
        const target = ref.to ? ((after[ref.to] as Rec[] | undefined) ?? []) : [];
        if (!target.some((t) => t.id === v)) return `${coll} ${String(r.id)}.${ref.field} → ${String(v)}`;
      }
    }
  }
  return numbersAreNumbers(after) ? null : 'NaN';
}

const old = (before: FactoryDoc, coll: string, r: Rec) => ((before[coll] as Rec[] | undefined) ?? []).includes(r);

describe('merge-restore of damaged backups', () => {
  it('never throws, refuses without touching the document, and keeps an accepted merge sound', () => {
    const doc = normalizeDoc(structuredClone(current));
    let accepted = 0;
    for (let variant = 1; variant <= 3000; variant++) {
      const text = mutate(variant);
      const e = readIncoming(text);
      if (!e) continue;
      accepted++;
      const after = restoreChange(e)(doc);
      const fault = check(doc, after);
      if (fault) throw new Error(`variant ${variant}: ${fault}`);
      // Applied again to its own result it adds nothing more.
      const again = restoreChange(e)(after);
      expect(again.next, `variant ${variant}`).toBe(after.next);
    }
    // Both roads are taken many times over.
    expect(accepted).toBeGreaterThan(300);
    expect(accepted).toBeLessThan(2900);
  });
});
