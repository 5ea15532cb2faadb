// The movements of one item: what was bought, sold and returned, newest first, with the table's
// quantities, units and footer. The lines are indexed by item name once per array, so the
// busiest item's table never walks every invoice.
import { roundHalfUp } from '../data/money';
import type { FactoryDoc } from '../data/types';
import type { Invoice, InvoiceLine, Item, Return } from '../data/records';
import { recordById } from '../parties/indexes';
import { invoiceLineAmount, isDeliveryNote, isUnitLine, isWidthLine, lineMeasure, num } from '../sales/invoice';
import type { PurchaseItem, PurchaseRecord } from './purchases';

export type MovementKind = 'شراء' | 'بيع' | 'مرتجع عميل' | 'مرتجع مورد';

export interface ItemMovement {
  date: string;
  /** the source record's id */
  id: number;
  kind: MovementKind;
  side: 'customers' | 'suppliers';
  partyId: number;
  party: string;
  price: number;
  total: number;
  /** line discount, sales only */
  disc?: number;
  no: string;
  qty: number;
  unit: string;
  by: string;
}

/** Which movements count: dates inclusive (an empty end is open), and a party of one side. */
export interface MovementFilter {
  from?: string;
  to?: string;
  /** with a party set: only this side's two kinds, of the parties it accepts */
  side?: 'customers' | 'suppliers';
  party?: (side: 'customers' | 'suppliers', partyId: number) => boolean;
}

const str = (x: unknown): string => (typeof x === 'string' ? x : x === undefined || x === null ? '' : String(x));

type Ref<R, L> = { rec: R; line: L };

/** Groups the lines of each record of a list by a name, once per list identity. */
function byName<R, L>(linesOf: (r: R) => unknown, nameOf: (l: L) => unknown) {
  const cache = new WeakMap<readonly R[], Map<string, Ref<R, L>[]>>();
  return (list: readonly R[] | undefined): ReadonlyMap<string, Ref<R, L>[]> => {
    if (!Array.isArray(list)) return new Map();
    let map = cache.get(list);
    if (!map) {
      map = new Map();
      for (const rec of list) {
        if (!rec || typeof rec !== 'object') continue;
        const lines = linesOf(rec);
        if (!Array.isArray(lines)) continue;
        for (const line of lines as L[]) {
          if (!line || typeof line !== 'object') continue;
          const name = str(nameOf(line));
          const group = map.get(name);
          if (group) group.push({ rec, line });
          else map.set(name, [{ rec, line }]);
        }
      }
      cache.set(list, map);
    }
    return map;
  };
}

export const purchaseLinesByItem = byName<PurchaseRecord, PurchaseItem>((p) => p.items, (i) => i.name);
export const invoiceLinesByItem = byName<Invoice, InvoiceLine>((i) => i.lines, (l) => l.dens);
export const returnLinesByItem = byName<Return, { name: string; qty: number; price: number }>((r) => r.items, (l) => l.name);

const itemsByName = new WeakMap<readonly Item[], Map<string, Item>>();

/** The item with exactly this name. */
export function itemNamed(doc: FactoryDoc, name: string): Item | undefined {
  const list = Array.isArray(doc.types) ? doc.types : [];
  let map = itemsByName.get(list);
  if (!map) {
    map = new Map();
    for (const i of list) if (i && typeof i.name === 'string' && !map.has(i.name)) map.set(i.name, i);
    itemsByName.set(list, map);
  }
  return map.get(name);
}

const CUBIC = 'متر مكعب';

/** How a sales line counts: pieces (delivery notes, by-width, unit lines, items with their own unit), else m³. */
export function saleQuantity(inv: Invoice, line: InvoiceLine, item: Item | undefined): { qty: number; unit: string } {
  const ownUnit = item?.unit && item.unit !== CUBIC;
  if (isDeliveryNote(inv) || isWidthLine(line) || isUnitLine(line) || ownUnit) {
    // a count of pieces never takes a cubic-metre unit from its item
    return { qty: num(line.qty), unit: str(line.u) || (ownUnit ? str(item?.unit) : '') };
  }
  return { qty: roundHalfUp(lineMeasure(line) * num(line.qty), 2), unit: 'م³' };
}

function partyName(doc: FactoryDoc, side: 'customers' | 'suppliers', id: unknown): string {
  const list = doc[side] as { id: number; name?: unknown }[] | undefined;
  return str(recordById(list, id)?.name);
}

function passes(m: ItemMovement, f: MovementFilter | undefined): boolean {
  if (!f) return true;
  if (f.from && m.date < f.from) return false;
  if (f.to && m.date > f.to) return false;
  if (f.party) {
    if (m.side !== f.side) return false;
    if (!f.party(m.side, m.partyId)) return false;
  }
  return true;
}

export const isFiltered = (f: MovementFilter | undefined): boolean => !!f && !!(f.from || f.to || f.party);

/** Every movement of the item (exact name), in no particular order. */
export function allMovements(doc: FactoryDoc, name: string): ItemMovement[] {
  const out: ItemMovement[] = [];
  const item = itemNamed(doc, name);
  for (const { rec: p, line: i } of purchaseLinesByItem(doc.purchases as PurchaseRecord[]).get(name) ?? []) {
    const qty = num(i.qty);
    const price = num(i.price);
    out.push({
      date: str(p.date),
      id: num(p.id),
      kind: 'شراء',
      side: 'suppliers',
      partyId: num(p.suppId),
      party: partyName(doc, 'suppliers', p.suppId),
      price,
      total: Math.round(qty * price),
      no: str(p.no),
      qty,
      unit: str(i.unit),
      by: str(p.by),
    });
  }
  for (const { rec: inv, line } of invoiceLinesByItem(doc.invoices).get(name) ?? []) {
    const { qty, unit } = saleQuantity(inv, line, item);
    out.push({
      date: str(inv.date),
      id: num(inv.id),
      kind: 'بيع',
      side: 'customers',
      partyId: num(inv.custId),
      party: partyName(doc, 'customers', inv.custId),
      price: num(line.price),
      // by the rules of the invoice's kind: a delivery note's line is priced by width or kilo
      total: invoiceLineAmount(inv, line),
      disc: num(line.disc),
      no: str(inv.no),
      qty,
      unit,
      by: str(inv.by),
    });
  }
  for (const { rec: r, line } of returnLinesByItem(doc.rets).get(name) ?? []) {
    const side = r.kind === 's' ? 'suppliers' : 'customers';
    const qty = num(line.qty);
    const price = num(line.price);
    out.push({
      date: str(r.date),
      id: num(r.id),
      kind: side === 'suppliers' ? 'مرتجع مورد' : 'مرتجع عميل',
      side,
      partyId: num(r.pid),
      party: partyName(doc, side, r.pid),
      price,
      total: Math.round(qty * price),
      no: str(r.no),
      qty,
      unit: str(item?.unit),
      by: str((r as { by?: unknown }).by),
    });
  }
  return out;
}

export interface MovementList {
  /** the rows shown: at most 400 with a filter, else the newest 60 */
  rows: ItemMovement[];
  /** every movement that passes the filter, newest first (the footer sums these) */
  all: ItemMovement[];
}

export const FILTERED_ROWS = 400;
export const UNFILTERED_ROWS = 60;

export function movementList(doc: FactoryDoc, name: string, filter?: MovementFilter): MovementList {
  const all = allMovements(doc, name)
    .filter((m) => passes(m, filter))
    .sort((a, b) => (a.date !== b.date ? (a.date < b.date ? 1 : -1) : b.id - a.id));
  return { rows: all.slice(0, isFiltered(filter) ? FILTERED_ROWS : UNFILTERED_ROWS), all };
}

// ---- the table ---------------------------------------------------------------------------

const CUBIC_UNITS = new Set([CUBIC, 'م³', 'م3']);

/** The unit as the table shows it: cubic-metre units read "م³"; others as stored (empty stays empty). */
export function shownUnit(unit: string): string {
  const u = unit.trim();
  return CUBIC_UNITS.has(u) ? 'م³' : u;
}

export function quantityText(m: Pick<ItemMovement, 'qty' | 'unit'>): string {
  const unit = shownUnit(m.unit);
  const q = String(roundHalfUp(m.qty, 3));
  return unit ? q + ' ' + unit : q;
}

export function totalText(total: number): string {
  return total ? Math.round(total).toLocaleString('en-US') : '-';
}

export interface MovementFooter {
  text: string;
  qty: number;
  /** the common unit of the summed rows; empty when they differ */
  unit: string;
  total: number;
}

/**
 * The footer row: the text with the sums of the footed kind ("شراء" for a text naming
 * purchases, else "بيع") over every movement that passed the filter; none without such a movement.
 */
export function movementFooter(all: readonly ItemMovement[], text: string | undefined): MovementFooter | undefined {
  if (!text) return undefined;
  const kind: MovementKind = text.includes('المشتريات') ? 'شراء' : 'بيع';
  const own = all.filter((m) => m.kind === kind);
  if (!own.length) return undefined;
  let qty = 0;
  let total = 0;
  const units = new Set<string>();
  for (const m of own) {
    qty += m.qty;
    total += m.total;
    units.add(shownUnit(m.unit));
  }
  return { text, qty: roundHalfUp(qty, 2), unit: units.size === 1 ? [...units][0] : '', total };
}
