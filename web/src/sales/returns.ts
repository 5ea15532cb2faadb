// Returns of both sides: what a party may still return of an item, the form's checks in their
// order, the save (the return and its statement entry in one change, ids and number taken on the
// document it meets) and the delete. Quantities are in the item's stock unit, as sales and
// purchases move it.
import { returnFormDigits, takeIds, type PartyKind } from '../data/document';
import { roundHalfUp } from '../data/money';
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import type { Invoice, InvoiceLine, Item, Return, ReturnLine, StatementEntry } from '../data/records';
import { customerReturns, invoicesByCustomer, purchasesBySupplier, supplierReturns } from '../parties/indexes';
import { partyById } from '../parties/parties';
import { isDeliveryNote, isUnitLine, isWidthLine, lineMeasure, num } from './invoice';

export type ReturnKind = 'c' | 's';

export const sideOf = (kind: ReturnKind): PartyKind => (kind === 'c' ? 'customers' : 'suppliers');

/** One line of the form as typed. */
export interface ReturnLineForm {
  key: number;
  code: string;
  /** the item's id as text, '' while none is chosen */
  item: string;
  qty: string;
  price: string;
}

export interface ReturnForm {
  kind: ReturnKind;
  /** the party's id as text, '' while none is chosen */
  party: string;
  date: string;
  lines: ReturnLineForm[];
  note: string;
}

export const emptyReturnLine = (key: number): ReturnLineForm => ({ key, code: '', item: '', qty: '', price: '' });

export function emptyReturnForm(kind: ReturnKind, today: string): ReturnForm {
  return { kind, party: '', date: today, lines: [emptyReturnLine(1)], note: '' };
}

const items = (doc: FactoryDoc): Item[] => (Array.isArray(doc.types) ? doc.types.filter((i) => i && typeof i === 'object') : []);
const itemById = (doc: FactoryDoc, id: string): Item | undefined => (id ? items(doc).find((i) => String(i.id) === id) : undefined);
const CUBIC = 'متر مكعب';
const ownUnit = (item: Item | undefined) => !!item?.unit && item.unit.trim() !== '' && item.unit !== CUBIC;

/** The unit the item moves in: its own, else m³ ("م³") for items sold in dimensioned pieces. */
export function returnUnit(doc: FactoryDoc, item: Item | undefined): string {
  if (!item) return '';
  if (ownUnit(item)) return String(item.unit);
  const cat = Array.isArray(doc.categories) ? doc.categories.find((c) => c && Number(c.id) === Number(item.cat)) : undefined;
  return cat && (cat.calc === 2 || cat.calc === 3) ? 'قطعة' : 'م³';
}

/** The proposed price: the item's `price` on a customer return, its `buy` (else `price`) to a supplier. */
export function returnPrice(item: Item, kind: ReturnKind): number {
  if (kind === 's' && num(item.buy) > 0) return num(item.buy);
  return num(item.price);
}

/** A sold line as stock counts it: pieces or units as they are, otherwise its cubic metres. */
export function soldQuantity(inv: Invoice, line: InvoiceLine, item: Item | undefined): number {
  if (isDeliveryNote(inv) || isWidthLine(line) || isUnitLine(line) || ownUnit(item)) return num(line.qty);
  return lineMeasure(line) * num(line.qty);
}

const trimmed = (x: unknown) => (typeof x === 'string' ? x.trim() : '');

/** Everything the party took (customer) or delivered (supplier) of the item, before returns. */
export function boughtQuantity(doc: FactoryDoc, kind: ReturnKind, partyId: number, item: Item): number {
  const name = trimmed(item.name);
  let q = 0;
  if (kind === 'c') {
    for (const inv of invoicesByCustomer(doc.invoices).get(partyId) ?? []) {
      for (const l of Array.isArray(inv.lines) ? inv.lines : []) if (l && trimmed(l.dens) === name) q += soldQuantity(inv, l, item);
    }
  } else {
    for (const p of purchasesBySupplier(doc.purchases).get(partyId) ?? []) {
      const list = (p as { items?: unknown }).items;
      for (const i of Array.isArray(list) ? (list as { name?: unknown; qty?: unknown }[]) : []) if (i && trimmed(i.name) === name) q += num(i.qty);
    }
  }
  return q;
}

const rets = (doc: FactoryDoc): Return[] => (Array.isArray(doc.rets) ? doc.rets.filter((r) => r && typeof r === 'object') : []);

export function returnedQuantity(doc: FactoryDoc, kind: ReturnKind, partyId: number, item: Item): number {
  const name = trimmed(item.name);
  let q = 0;
  for (const r of (kind === 'c' ? customerReturns : supplierReturns)(doc.rets).get(partyId) ?? []) {
    if (!Array.isArray(r.items)) continue;
    for (const l of r.items) if (l && trimmed(l.name) === name) q += num(l.qty);
  }
  return q;
}

/** What may still come back: bought less returned. */
export function returnableQuantity(doc: FactoryDoc, kind: ReturnKind, partyId: number, item: Item): number {
  return boughtQuantity(doc, kind, partyId, item) - returnedQuantity(doc, kind, partyId, item);
}

/** A quantity or price box: only U+0660–0669 read as digits; digits and the point kept. */
export const returnField = returnFormDigits;

const value = (text: string): number => {
  const n = Number(text);
  return Number.isFinite(n) ? n : 0;
};

export interface ValidLine {
  item: Item;
  qty: number;
  price: number;
  code: string;
}

/** Lines with an item and a quantity above 0. */
export function validLines(doc: FactoryDoc, form: ReturnForm): ValidLine[] {
  const out: ValidLine[] = [];
  for (const l of form.lines) {
    const item = itemById(doc, l.item);
    const qty = value(l.qty);
    if (item && qty > 0) out.push({ item, qty, price: value(l.price), code: l.code });
  }
  return out;
}

export function returnTotal(lines: readonly ValidLine[]): number {
  let t = 0;
  for (const l of lines) t += l.qty * l.price;
  return t;
}

export function canPressSave(doc: FactoryDoc, form: ReturnForm): boolean {
  const lines = validLines(doc, form);
  return !!form.party && lines.length > 0 && returnTotal(lines) > 0;
}

const down3 = (x: number) => Math.floor(roundHalfUp(x, 9) * 1000) / 1000;

/** The first failure of the save's checks, in order, or undefined when the return may be saved. */
export function returnError(doc: FactoryDoc, form: ReturnForm): string | undefined {
  const side = sideOf(form.kind);
  const word = form.kind === 'c' ? 'العميل' : 'المورد';
  const party = form.party ? partyById(doc, side, form.party) : undefined;
  if (!party) return 'اختر ' + word + ' الأول.';
  const lines = validLines(doc, form);
  if (!lines.length) return 'أضف صنف بكمية.';
  if (!(returnTotal(lines) > 0)) return 'الإجمالي لازم يكون أكبر من صفر.';
  // one item on several lines is compared by the sum of its lines
  const asked = new Map<Item, number>();
  for (const l of lines) asked.set(l.item, (asked.get(l.item) ?? 0) + l.qty);
  for (const [item, qty] of asked) {
    const bought = boughtQuantity(doc, form.kind, Number(party.id), item);
    const left = bought - returnedQuantity(doc, form.kind, Number(party.id), item);
    if (qty - left <= 0.000000001) continue;
    const name = String(item.name ?? '');
    if (bought > 0) return '«' + name + '» الكمية أكبر من المتاح، المتاح للارتجاع ' + down3(Math.max(0, left)) + ' فقط.';
    return '«' + name + '» مش على فواتير ' + String(party.name ?? '') + '، المتاح للارتجاع 0 فقط.';
  }
  return undefined;
}

export function returnSavedText(kind: ReturnKind): string {
  return kind === 'c' ? '✓ تم حفظ المرتجع، اتخصم من الحساب ورجع للمخزن' : '✓ تم حفظ المرتجع، اتخصم من الحساب واتخصم من المخزن';
}

/** The next number of a kind of return: the highest so far + 1. */
export function nextReturnNo(doc: FactoryDoc, kind: ReturnKind): number {
  let max = 0;
  for (const r of rets(doc)) if (r.kind === kind && num(r.no) > max) max = num(r.no);
  return Math.floor(max) + 1;
}

/**
 * The save: checked again on the document it meets; the return takes `next`, its statement
 * entry `next` + 1, and `next` rises by 2. A failing check writes nothing.
 */
export function saveReturn(form: ReturnForm): Change {
  return (doc) => {
    if (returnError(doc, form) !== undefined) return doc;
    const lines = validLines(doc, form);
    const { ids, next } = takeIds(doc, 2);
    const id = ids[0];
    const no = nextReturnNo(doc, form.kind);
    const amount = returnTotal(lines);
    const pid = Number(form.party);
    const out: ReturnLine[] = lines.map((l) => {
      const r: ReturnLine = { name: String(l.item.name ?? ''), qty: l.qty, price: l.price };
      if (l.code) r.code = l.code;
      return r;
    });
    const ret: Return = { id, kind: form.kind, pid, date: form.date, no, items: out, amount, note: form.note.trim() };
    const entry: StatementEntry = {
      id: ids[1],
      kind: sideOf(form.kind),
      pid,
      date: form.date,
      text: (form.kind === 'c' ? 'مرتجع عميل رقم ' : 'مرتجع مورد رقم ') + no,
      debit: 0,
      credit: amount,
      ret: id,
    };
    return { ...doc, rets: [...rets(doc), ret], xst: [...(Array.isArray(doc.xst) ? doc.xst : []), entry], next };
  };
}

/** Removes a return with its statement entry in one change; a return gone already changes nothing. */
export function deleteReturn(id: number): Change {
  return (doc) => {
    const list = Array.isArray(doc.rets) ? doc.rets : [];
    const kept = list.filter((r) => !(r && Number(r.id) === id));
    if (kept.length === list.length) return doc;
    const xst = Array.isArray(doc.xst) ? doc.xst : [];
    return { ...doc, rets: kept, xst: xst.filter((x) => !(x && Number(x.ret) === id)) };
  };
}

/** "المرتجعات السابقة": the returns of a kind, newest date first, then the higher id. */
export function previousReturns(doc: FactoryDoc, kind: ReturnKind): Return[] {
  return rets(doc)
    .filter((r) => r.kind === kind)
    .sort((a, b) => (a.date !== b.date ? (String(a.date) < String(b.date) ? 1 : -1) : num(b.id) - num(a.id)));
}

/** A typed code: the item whose stored code equals it fills the line with its price. */
export function typeReturnCode(doc: FactoryDoc, form: ReturnForm, index: number, typed: string): ReturnForm {
  const code = returnFormDigits(typed);
  const item = code ? items(doc).find((i) => i.code !== undefined && i.code !== null && String(i.code) === code) : undefined;
  const lines = form.lines.slice();
  const l = lines[index];
  if (!l) return form;
  lines[index] = item ? { ...l, code, item: String(item.id), price: String(returnPrice(item, form.kind)) } : { ...l, code };
  return { ...form, lines };
}

export function chooseReturnItem(doc: FactoryDoc, form: ReturnForm, index: number, itemId: string): ReturnForm {
  const item = itemById(doc, itemId);
  const lines = form.lines.slice();
  const l = lines[index];
  if (!l) return form;
  lines[index] = { ...l, item: itemId, price: item ? String(returnPrice(item, form.kind)) : '' };
  return { ...form, lines };
}

/** The returnable quantity as the form writes it: rounded down to 3 decimals, so typing it passes. */
export const returnableText = (q: number): string => String(down3(Math.max(0, q)));
