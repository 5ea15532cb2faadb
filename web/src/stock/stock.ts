// Current stock and stocktaking. Stock is never stored as a running figure: each item starts from
// its last count (`qty` at counter `qid`) and takes every purchase, return and sale entered
// after that count, found through the item's lines grouped once per array.
import { normalizeDigits, takeIds } from '../data/document';
import { roundHalfUp } from '../data/money';
import type { Change } from '../data/screen';
import type { FactoryDoc, StockCount } from '../data/types';
import type { Category, Item, ReturnLine } from '../data/records';
import { recordById } from '../parties/indexes';
import { isDeliveryNote, isUnitLine, isWidthLine, lineMeasure, num } from '../sales/invoice';
import { invoiceLinesByItem, purchaseLinesByItem, returnLinesByItem } from '../purchases/movements';
import type { PurchaseRecord } from '../purchases/purchases';

const CUBIC = 'متر مكعب';

/** Stocktakings the log keeps. */
export const COUNTS_KEPT = 30;

/** The item's own unit, when it is sold in one other than cubic metres. */
export function stockUnit(item: Item): string {
  const u = typeof item.unit === 'string' ? item.unit.trim() : '';
  return u && u !== CUBIC ? u : '';
}

/** The stock of one item: its last count plus what came in and less what went out after it. */
export function currentStock(doc: FactoryDoc, item: Item): number {
  const name = String(item.name ?? '');
  const point = num(item.qid);
  let q = num(item.qty);
  for (const { rec, line } of purchaseLinesByItem(doc.purchases as PurchaseRecord[]).get(name) ?? []) {
    if (num(rec.id) > point) q += num(line.qty);
  }
  const own = !!stockUnit(item);
  for (const { rec, line } of returnLinesByItem(doc.rets).get(name) ?? []) {
    if (num(rec.id) <= point) continue;
    const l = line as ReturnLine;
    // a dimensioned return line moves stock as a sale line of that shape does
    const dimensioned = !own && l.m === undefined && num(l.w) > 0 && num(l.l) > 0 && num(l.h) > 0;
    const moved = dimensioned ? ((num(l.w) * num(l.l) * num(l.h)) / 1_000_000) * num(l.qty) : num(l.qty);
    q += rec.kind === 's' ? -moved : moved;
  }
  for (const { rec, line } of invoiceLinesByItem(doc.invoices).get(name) ?? []) {
    if (num(rec.id) <= point) continue;
    if (isDeliveryNote(rec) || isWidthLine(line) || isUnitLine(line) || own) q -= num(line.qty);
    else q -= lineMeasure(line) * num(line.qty);
  }
  return roundHalfUp(q, 2);
}

const stockCache = new WeakMap<object, WeakMap<object, WeakMap<object, WeakMap<object, Map<number, number>>>>>();
const NONE: object = {};

/** Stock of every item by id, worked out once per set of arrays it depends on. */
export function stockById(doc: FactoryDoc): Map<number, number> {
  const keys = [doc.types, doc.purchases, doc.invoices, doc.rets].map((x) => (Array.isArray(x) ? x : NONE));
  let a = stockCache.get(keys[0]);
  if (!a) stockCache.set(keys[0], (a = new WeakMap()));
  let b = a.get(keys[1]);
  if (!b) a.set(keys[1], (b = new WeakMap()));
  let c = b.get(keys[2]);
  if (!c) b.set(keys[2], (c = new WeakMap()));
  let map = c.get(keys[3]);
  if (!map) {
    map = new Map();
    for (const i of Array.isArray(doc.types) ? doc.types : []) if (i && typeof i === 'object') map.set(Number(i.id), currentStock(doc, i));
    c.set(keys[3], map);
  }
  return map;
}

/** The chips: -1 all items, 0 items without a category, else a category id. */
export type Chip = number;
export const ALL_ITEMS: Chip = -1;
export const NO_CATEGORY: Chip = 0;

const categories = (doc: FactoryDoc): Category[] => (Array.isArray(doc.categories) ? doc.categories.filter(Boolean) : []);

export function chipLabel(doc: FactoryDoc, chip: Chip): string {
  if (chip === ALL_ITEMS) return 'كل الأصناف';
  if (chip === NO_CATEGORY) return 'بدون فئة';
  return String(recordById(categories(doc), chip)?.name ?? '');
}

const hasCategory = (doc: FactoryDoc, i: Item) => i.cat !== undefined && i.cat !== null && !!recordById(categories(doc), i.cat);

/** The items a chip lists, by code (the id when there is none). */
export function chipItems(doc: FactoryDoc, chip: Chip): Item[] {
  const code = (i: Item) => (i.code !== undefined && i.code !== null ? num(i.code) : num(i.id));
  return (Array.isArray(doc.types) ? doc.types : [])
    .filter((i) => {
      if (!i || typeof i !== 'object') return false;
      if (chip === ALL_ITEMS) return true;
      if (chip === NO_CATEGORY) return !hasCategory(doc, i);
      return Number(i.cat) === chip;
    })
    .sort((a, b) => code(a) - code(b) || num(a.id) - num(b.id));
}

/** "المتوفر …": the stock, its unit, and the category name when there is a category or a unit. */
export function stockLine(doc: FactoryDoc, item: Item, stock: number): string {
  const unit = stockUnit(item);
  const cat = hasCategory(doc, item) ? String(recordById(categories(doc), item.cat)?.name ?? '') : '';
  let text = 'المتوفر ' + String(stock) + (unit ? ' ' + unit : '');
  if (cat || unit) text += ' · ' + cat;
  return text;
}

/** The count box as typed: both Arabic digit ranges read as 0–9, then digits and "." only. */
export function countText(typed: string): string {
  return normalizeDigits(String(typed ?? '')).replace(/[^0-9.]/g, '');
}

/** A typed count as a number; blank or not a number is no count. */
export function countValue(text: string | undefined): number | undefined {
  const t = String(text ?? '').trim();
  if (!t) return undefined;
  const n = Number(t);
  return Number.isFinite(n) ? n : undefined;
}

/** N of "حفظ الجرد (N)": typed counts that read as numbers and differ from the stock shown. */
export function changedCounts(doc: FactoryDoc, items: readonly Item[], typed: Readonly<Record<number, string>>): number {
  const stock = stockById(doc);
  let n = 0;
  for (const i of items) {
    const v = countValue(typed[Number(i.id)]);
    if (v !== undefined && v !== stock.get(Number(i.id))) n++;
  }
  return n;
}

export function countsLog(doc: FactoryDoc): StockCount[] {
  return Array.isArray(doc.counts) ? doc.counts.filter((c) => c && typeof c === 'object') : [];
}

/**
 * The stocktaking: every listed item with a typed number takes it as `qty` at the counter's
 * value, one log entry records the chip and how many were saved, and the counter rises by 1.
 * Items gone meanwhile are skipped; with nothing to save the document stays as it is.
 */
export function saveCount(itemIds: readonly number[], typed: Readonly<Record<number, string>>, chip: Chip, today: string): Change {
  return (doc) => {
    const { ids, next } = takeIds(doc, 1);
    const point = ids[0];
    const wanted = new Map<number, number>();
    for (const id of itemIds) {
      const v = countValue(typed[id]);
      if (v !== undefined) wanted.set(id, v);
    }
    let saved = 0;
    const types = (Array.isArray(doc.types) ? doc.types : []).map((i) => {
      const v = i && wanted.get(Number(i.id));
      if (v === undefined || !i) return i;
      saved++;
      return { ...i, qty: v, qid: point };
    });
    if (!saved) return doc;
    const log = [...countsLog(doc), { id: point, date: today, cat: chip, n: saved }].slice(-COUNTS_KEPT);
    return { ...doc, types, counts: log, next };
  };
}

/** How many a saved stocktaking counted: what the message after the save says. */
export function savedCount(doc: FactoryDoc, itemIds: readonly number[], typed: Readonly<Record<number, string>>): number {
  const present = new Set((Array.isArray(doc.types) ? doc.types : []).filter(Boolean).map((i) => Number(i.id)));
  return itemIds.filter((id) => present.has(id) && countValue(typed[id]) !== undefined).length;
}
