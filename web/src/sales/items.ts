// Items, categories and prices: the rules invoices, purchases and returns share, and the changes
// the items tab makes. Lines refer to items by name, so nothing here rewrites a line.
import type { FactoryDoc } from '../data/types';
import { codeDigits, takeIds } from '../data/document';
import { normalizeQuery } from '../data/search';
import { num } from './invoice';
import { recordById } from '../parties/indexes';
import type { CalcMethod, Category, Invoice, InvoiceLine, Item } from '../data/records';

export const CALC_METHODS: readonly { value: CalcMethod; label: string }[] = [
  { value: 1, label: 'طول × عرض × ارتفاع (م³)' },
  { value: 2, label: 'بالعرض فقط (الطول والارتفاع كتابة)' },
  { value: 3, label: 'بالعرض فقط (الطول كتابة)' },
  { value: 4, label: 'بالقطعة / بالوحدة' },
];

export const CUBIC_METRE = 'متر مكعب';

export const UNITS: readonly string[] = [
  CUBIC_METRE, 'كيلو', 'عبوة', 'كرتونة', 'قطعة', 'متر', 'متر مربع', 'لتر', 'طن', 'شوال', 'كيس', 'لفة', 'دستة', 'طقم',
];

/** Tier names by tier number 1..5. */
export const TIER_NAMES: Readonly<Record<number, string>> = { 1: 'جملة', 2: 'نص جملة', 3: 'قطاعي', 4: 'نقدي', 5: 'آجل' };

/** The order in which tiers appear as columns and options. */
export const TIER_DISPLAY_ORDER: readonly number[] = [4, 5, 1, 2, 3];

export function tierName(tier: unknown): string {
  return TIER_NAMES[num(tier)] ?? TIER_NAMES[3];
}

const categories = (doc: FactoryDoc): Category[] => (Array.isArray(doc.categories) ? doc.categories : []);
const items = (doc: FactoryDoc): Item[] => (Array.isArray(doc.types) ? doc.types : []);

// ---- shared rules ------------------------------------------------------------------------

/** The code shown and typed for an item: its `code`, else its id. */
export function itemCode(item: Item): number {
  return item.code !== undefined && item.code !== null ? num(item.code) : num(item.id);
}

/**
 * Item by typed name: an exact name wins; else the one name equal to it as search reads names
 * («مخده» for «مخدة»); else a unique prefix of at least two characters, read the same way.
 */
export function itemByName(list: readonly Item[], typed: string): Item | undefined {
  const t = String(typed ?? '').trim();
  if (!t) return undefined;
  const exact = list.find((i) => i && i.name === t);
  if (exact) return exact;
  const q = normalizeQuery(t);
  const names = searchNames(list);
  const same = list.filter((i, k) => i && names[k] === q);
  if (same.length === 1) return same[0];
  if (same.length > 1 || t.length < 2) return undefined;
  let found: Item | undefined;
  for (let k = 0; k < list.length; k++) {
    if (!list[k] || !names[k].startsWith(q)) continue;
    if (found) return undefined;
    found = list[k];
  }
  return found;
}

// Item names as search reads them, once per item list: lines look items up on every keystroke.
const namesCache = new WeakMap<readonly Item[], string[]>();
function searchNames(list: readonly Item[]): string[] {
  let names = namesCache.get(list);
  if (!names) {
    names = list.map((i) => (i && typeof i.name === 'string' ? normalizeQuery(i.name) : '\u0000'));
    namesCache.set(list, names);
  }
  return names;
}

/** Selling price for a tier (absent or 0 = tier 3); a missing tier price falls back to the base. */
export function priceForTier(item: Item | undefined, tier?: unknown): number {
  if (!item) return 0;
  const t = num(tier) || 3;
  const tiers = Array.isArray(item.tiers) ? item.tiers : [];
  const price = num(item.price);
  const base = price > 0 ? price : (tiers.map(num).find((p) => p > 0) ?? 0);
  if (t === 3) return base;
  const own = num(tiers[t - 1]);
  return own > 0 ? own : base;
}

export function categoryOf(doc: FactoryDoc, item: Item): Category | undefined {
  return item.cat === undefined ? undefined : recordById(categories(doc), item.cat);
}

/** Method of the item's category; 1 without a category or without `calc`. */
export function itemMethod(doc: FactoryDoc, item: Item): CalcMethod {
  const calc = num(categoryOf(doc, item)?.calc);
  return calc === 2 || calc === 3 || calc === 4 ? calc : 1;
}

/** How a line of this item is measured: by width (`m`), per unit (`u`), or neither (cubic metres). */
export function lineShape(doc: FactoryDoc, item: Item): Pick<InvoiceLine, 'm' | 'u'> {
  const method = itemMethod(doc, item);
  if (method === 2 || method === 3) return { m: method };
  if (item.unit && item.unit !== CUBIC_METRE) return { u: item.unit };
  return method === 4 ? { u: 'قطعة' } : {};
}

function highestCode(list: readonly Item[]): number {
  let max = 0;
  for (const i of list) if (i && itemCode(i) > max) max = itemCode(i);
  return max;
}

/**
 * Hands out item codes one after another without rescanning the items: what `nextFreeCode`
 * answers, kept up to date as codes are taken (an import of 10,000 items).
 */
export function codeAllocator(doc: FactoryDoc) {
  const list = items(doc);
  const taken = new Set<number>();
  const byCat = new Map<number, number>();
  let highest = 0;
  const take = (code: number, catId?: number) => {
    taken.add(code);
    if (code > highest) highest = code;
    if (catId !== undefined) byCat.set(Number(catId), Math.max(byCat.get(Number(catId)) ?? 0, code));
  };
  for (const i of list) if (i) take(itemCode(i), i.cat === undefined || i.cat === null ? undefined : Number(i.cat));
  return {
    isTaken: (code: number) => taken.has(code),
    take,
    /** With a start code, gaps inside the range are not refilled, and a code held elsewhere is stepped over. */
    next(catId?: number): number {
      const cat = catId === undefined ? undefined : recordById(categories(doc), catId);
      const start = Math.floor(num(cat?.start));
      if (!cat || start <= 0) return highest + 1;
      let candidate = Math.max(start - 1, byCat.get(Number(cat.id)) ?? 0) + 1;
      while (taken.has(candidate)) candidate += 1;
      return candidate;
    },
  };
}

/** The code a new item of the category receives. */
export function nextFreeCode(doc: FactoryDoc, catId?: number): number {
  return codeAllocator(doc).next(catId);
}

export interface NamedItem {
  name: string;
  price?: number;
  buy?: number;
  unit?: string;
}

/** Adds the named goods that are not items yet (from an invoice or a purchase form). */
export function addNamedItems(doc: FactoryDoc, named: readonly NamedItem[]): FactoryDoc {
  let list = items(doc);
  let next = doc.next;
  let changed = false;
  for (const n of named) {
    const name = String(n.name ?? '').trim();
    if (!name || list.some((i) => i && i.name === name)) continue;
    const { ids, next: after } = takeIds({ ...doc, next }, 1);
    const item: Item = { id: ids[0], name, price: num(n.price), code: highestCode(list) + 1 };
    if (n.buy !== undefined && n.buy !== null) item.buy = num(n.buy);
    if (n.unit && n.unit !== CUBIC_METRE) {
      item.unit = n.unit;
      if (n.unit === 'كيلو' || n.unit === 'كجم') item.kilo = true;
    }
    list = [...list, item];
    next = after;
    changed = true;
  }
  return changed ? { ...doc, types: list, next } : doc;
}

// ---- changes of the items tab ------------------------------------------------------------

/** A price field as typed: digits and one point, Eastern Arabic digits read as 0–9. */
export function priceText(typed: string): string {
  const s = String(typed ?? '')
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(/[\u06F0-\u06F9]/g, (d) => String(d.charCodeAt(0) - 0x06f0))
    .replace(/\u066B/g, '.')
    .replace(/[^0-9.]/g, '');
  const dot = s.indexOf('.');
  return dot < 0 ? s : s.slice(0, dot + 1) + s.slice(dot + 1).replace(/\./g, '');
}

/** Items in table order: by code, ties by id. */
export function itemsByCode(list: readonly Item[]): Item[] {
  return list.filter(Boolean).slice().sort((a, b) => itemCode(a) - itemCode(b) || num(a.id) - num(b.id));
}

function mapItem(doc: FactoryDoc, id: number, fn: (item: Item) => Item): FactoryDoc {
  const list = items(doc);
  const at = list.findIndex((i) => i && i.id === id);
  if (at < 0) return doc;
  const copy = list.slice();
  copy[at] = fn(list[at]);
  return { ...doc, types: copy };
}

function without<T extends object, K extends keyof T>(rec: T, key: K): T {
  const copy = { ...rec };
  delete copy[key];
  return copy;
}

export type ItemEdit =
  | { field: 'code'; value: string }
  | { field: 'name'; value: string }
  | { field: 'cat'; value?: number }
  | { field: 'unit'; value?: string }
  | { field: 'kilo' }
  | { field: 'buy'; value: string }
  /** tier 1..5; tier 3 edits `price` */
  | { field: 'tier'; tier: number; value: string };

/** One inline edit of the items table, applied to the item with this id. */
export function editItem(id: number, edit: ItemEdit) {
  return (doc: FactoryDoc): FactoryDoc =>
    mapItem(doc, id, (item) => {
      switch (edit.field) {
        case 'code': {
          const digits = codeDigits(edit.value);
          return { ...item, code: digits ? Number(digits) : 0 };
        }
        case 'name':
          return { ...item, name: edit.value };
        case 'cat':
          return edit.value === undefined ? without(item, 'cat') : { ...item, cat: edit.value };
        case 'unit':
          return edit.value ? { ...item, unit: edit.value } : without(item, 'unit');
        case 'kilo':
          return item.kilo ? without(item, 'kilo') : { ...item, kilo: true };
        case 'buy': {
          const v = num(priceText(edit.value));
          return v > 0 ? { ...item, buy: v } : without(item, 'buy');
        }
        case 'tier': {
          const v = num(priceText(edit.value));
          if (edit.tier === 3) return { ...item, price: v };
          const tiers = Array.from({ length: 5 }, (_, i) => (Array.isArray(item.tiers) ? (item.tiers[i] ?? null) : null));
          tiers[2] = null;
          tiers[edit.tier - 1] = v > 0 ? v : null;
          return { ...item, tiers };
        }
      }
    });
}

// Invoices by the item names their lines carry, once per invoice list.
const namingCache = new WeakMap<readonly Invoice[], Map<string, number>>();

/** How many invoices name the item in a line (lines refer to items by name). */
export function invoicesNamingItem(doc: FactoryDoc, item: Item): number {
  const list = Array.isArray(doc.invoices) ? doc.invoices : [];
  let counts = namingCache.get(list);
  if (!counts) {
    counts = new Map();
    for (const inv of list) {
      const names = new Set<string>();
      for (const line of Array.isArray(inv?.lines) ? inv.lines : []) {
        const n = String(line?.dens ?? '').trim();
        if (n) names.add(n);
      }
      for (const n of names) counts.set(n, (counts.get(n) ?? 0) + 1);
    }
    namingCache.set(list, counts);
  }
  return counts.get(String(item.name ?? '').trim()) ?? 0;
}

/** What the delete button asks once pressed: the invoices that name the item, when there are any. */
export function removeItemQuestion(uses: number): string {
  return uses > 0 ? `الصنف ده عليه ${uses} فاتورة؟` : '؟';
}

export function removeItem(id: number) {
  return (doc: FactoryDoc): FactoryDoc => {
    const list = items(doc);
    const kept = list.filter((i) => !(i && i.id === id));
    return kept.length === list.length ? doc : { ...doc, types: kept };
  };
}

export interface NewItemDraft {
  name: string;
  cat?: number;
  unit?: string;
  buy: string;
  /** five texts by tier 1..5 (index 2 = قطاعي) */
  tiers: string[];
}

/** Adds an item from the table's last row; its code is the category's next free code. */
export function addItem(draft: NewItemDraft) {
  return (doc: FactoryDoc): FactoryDoc => {
    const name = draft.name.trim();
    if (!name) return doc;
    const { ids, next } = takeIds(doc, 1);
    const values = Array.from({ length: 5 }, (_, i) => num(priceText(draft.tiers[i] ?? '')));
    const item: Item = {
      id: ids[0],
      name,
      price: values[2],
      code: nextFreeCode(doc, draft.cat),
      tiers: values.map((v, i) => (i === 2 || !(v > 0) ? null : v)),
    };
    if (draft.unit) item.unit = draft.unit;
    if (draft.cat !== undefined) item.cat = draft.cat;
    const buy = num(priceText(draft.buy));
    if (buy > 0) item.buy = buy;
    return { ...doc, types: [...items(doc), item], next };
  };
}

// ---- categories --------------------------------------------------------------------------

const sameName = (a: string, b: string) => a.trim() === b.trim();

/** Another category already carries this name (trimmed, exact). */
/** Why a new category cannot be added yet; null when it can. */
export function addCategoryBlocker(doc: FactoryDoc, name: string): string | null {
  if (!name.trim()) return 'اكتب اسم الفئة الأول';
  if (categoryNameTaken(doc, name)) return 'فيه فئة بالاسم ده';
  return null;
}

export function categoryNameTaken(doc: FactoryDoc, name: string, exceptId?: number): boolean {
  return categories(doc).some((c) => c && c.id !== exceptId && sameName(String(c.name ?? ''), name));
}

/** An item of another category already shows this code: the new range would collide. */
export function startCollides(doc: FactoryDoc, catId: number | undefined, start: number): boolean {
  if (!(start > 0)) return false;
  return items(doc).some((i) => i && itemCode(i) === start && !(i.cat !== undefined && Number(i.cat) === catId));
}

function categoryFields(cat: Category, calc: number, start: number): Category {
  const { calc: _calc, start: _start, ...out } = cat;
  const kept: Category = out;
  if (calc === 2 || calc === 3 || calc === 4) kept.calc = calc;
  if (start > 0) kept.start = start;
  return kept;
}

export function addCategory(name: string, calc: number, startText: string) {
  return (doc: FactoryDoc): FactoryDoc => {
    const n = name.trim();
    if (!n || categoryNameTaken(doc, n)) return doc;
    const { ids, next } = takeIds(doc, 1);
    const cat = categoryFields({ id: ids[0], name: n }, calc, num(codeDigits(startText)));
    return { ...doc, categories: [...categories(doc), cat], next };
  };
}

function mapCategory(doc: FactoryDoc, id: number, fn: (c: Category) => Category): FactoryDoc {
  const list = categories(doc);
  const at = list.findIndex((c) => c && c.id === id);
  if (at < 0) return doc;
  const copy = list.slice();
  copy[at] = fn(list[at]);
  return { ...doc, categories: copy };
}

/** The method selector of the selected category: method 1 is stored as no `calc`. */
export function setCategoryMethod(id: number, calc: number) {
  return (doc: FactoryDoc) => mapCategory(doc, id, (c) => categoryFields(c, calc, num(c.start)));
}

/** The start input of the selected category: kept only while above 0. */
export function setCategoryStart(id: number, startText: string) {
  return (doc: FactoryDoc) => mapCategory(doc, id, (c) => categoryFields(c, num(c.calc), num(codeDigits(startText))));
}

/** The edit panel's save; a taken or empty name leaves the document as it is. */
export function saveCategory(id: number, name: string, calc: number, startText: string) {
  return (doc: FactoryDoc): FactoryDoc => {
    const n = name.trim();
    if (!n || categoryNameTaken(doc, n, id)) return doc;
    return mapCategory(doc, id, (c) => categoryFields({ ...c, name: n }, calc, num(codeDigits(startText))));
  };
}

/** Deletes a category; its items lose `cat` and keep their codes. */
export function removeCategory(id: number) {
  return (doc: FactoryDoc): FactoryDoc => {
    const list = categories(doc);
    if (!list.some((c) => c && c.id === id)) return doc;
    const its = items(doc);
    const touched = its.some((i) => i && i.cat !== undefined && Number(i.cat) === id);
    return {
      ...doc,
      categories: list.filter((c) => !(c && c.id === id)),
      ...(touched ? { types: its.map((i) => (i && i.cat !== undefined && Number(i.cat) === id ? without(i, 'cat') : i)) } : {}),
    };
  };
}
