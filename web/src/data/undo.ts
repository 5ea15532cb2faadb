// Taking back a change: what one change did to the document, and the change that puts it back.
// It works record by record, so a later change to other records of the same collection (an
// automatic correction, another screen) survives the undo.
import type { Change } from './screen';
import type { FactoryDoc } from './types';

type Rec = Record<string, unknown>;

/** One change as the undo list keeps it: the document before and after. */
export interface UndoStep {
  before: FactoryDoc;
  after: FactoryDoc;
}

/** How many changes of this page can be taken back. */
export const UNDO_DEPTH = 20;

/** What a change did that the user should be offered to take back at once. */
export type ChangeKind = 'delete' | 'bulk' | null;

/** From this many records touched in one collection a change counts as an import or section change. */
const BULK = 5;

const isRec = (x: unknown): x is Rec => typeof x === 'object' && x !== null && !Array.isArray(x);
const idOf = (x: unknown): unknown => (isRec(x) ? x.id : undefined);
const hasId = (x: unknown) => {
  const id = idOf(x);
  return typeof id === 'number' || typeof id === 'string';
};

/** The top-level keys a change touched (changes copy only what they touch). */
function touchedKeys(before: Rec, after: Rec): string[] {
  const keys = new Set([...Object.keys(before), ...Object.keys(after)]);
  return [...keys].filter((k) => before[k] !== after[k]);
}

/** Arrays of records with ids are restored record by record; anything else as a whole. */
function isRecordList(a: unknown, b: unknown): a is unknown[] {
  return Array.isArray(a) && Array.isArray(b) && [...a, ...b].every(hasId);
}

function byId(list: unknown[]): Map<unknown, unknown> {
  const m = new Map<unknown, unknown>();
  for (const r of list) m.set(idOf(r), r);
  return m;
}

/** Puts one collection back: records the change added go, removed ones return at their place, changed ones get their old form. */
function revertList(current: unknown[], before: unknown[], after: unknown[]): unknown[] {
  const was = byId(before);
  const became = byId(after);
  const out: unknown[] = [];
  for (const r of current) {
    const id = idOf(r);
    if (became.has(id) && !was.has(id)) continue;
    out.push(was.has(id) && became.has(id) && became.get(id) !== was.get(id) ? was.get(id) : r);
  }
  const present = new Set(out.map(idOf));
  before.forEach((r, i) => {
    const id = idOf(r);
    if (became.has(id) || present.has(id)) return;
    // Back where it stood: after the record that preceded it, when that one is still there.
    let at = 0;
    for (let j = i - 1; j >= 0; j--) {
      const k = out.findIndex((x) => idOf(x) === idOf(before[j]));
      if (k >= 0) {
        at = k + 1;
        break;
      }
    }
    out.splice(at, 0, r);
    present.add(id);
  });
  return out;
}

/** The change that takes one step back, applied to the document as it is now. */
export function revertStep(step: UndoStep): Change {
  return (doc) => {
    const before = step.before as unknown as Rec;
    const after = step.after as unknown as Rec;
    const out: Rec = { ...(doc as unknown as Rec) };
    for (const k of touchedKeys(before, after)) {
      // Ids once given are never given again: the counter keeps its height.
      if (k === 'next') continue;
      const cur = out[k];
      if (isRecordList(before[k] ?? [], after[k] ?? []) && (cur === undefined || Array.isArray(cur))) {
        const list = revertList((cur as unknown[]) ?? [], (before[k] as unknown[]) ?? [], (after[k] as unknown[]) ?? []);
        if (before[k] === undefined && list.length === 0) delete out[k];
        else out[k] = list;
      } else if (cur === after[k]) {
        if (before[k] === undefined) delete out[k];
        else out[k] = before[k];
      }
    }
    return out as unknown as FactoryDoc;
  };
}

/** A change that removed records, or touched many records of one collection at once. */
export function changeKind(before: FactoryDoc, after: FactoryDoc): ChangeKind {
  const b = before as unknown as Rec;
  const a = after as unknown as Rec;
  let bulk = false;
  for (const k of touchedKeys(b, a)) {
    const was = b[k];
    const now = a[k];
    if (!isRecordList(was ?? [], now ?? [])) continue;
    const became = byId((now as unknown[]) ?? []);
    const had = byId((was as unknown[]) ?? []);
    if ([...had.keys()].some((id) => !became.has(id))) return 'delete';
    let touched = 0;
    for (const [id, r] of became) if (had.get(id) !== r) touched++;
    if (touched >= BULK) bulk = true;
  }
  return bulk ? 'bulk' : null;
}
