// How much an invoice earns: its revenue after the invoice discount against the buying prices of
// its items. Tax and transport are not revenue. Shown to the owner only, never printed.
import type { FactoryDoc } from '../data/types';
import { deliveryLineAmount, isDeliveryNote, isUnitLine, lineAmount, lineMeasure, num } from './invoice';
import type { Invoice, InvoiceLine, Item } from '../data/records';

export interface Profitability {
  revenue: number;
  cost: number;
  profit: number;
  /** profit ÷ revenue × 100; 0 without revenue */
  pct: number;
  /** lines whose item is gone or has no buying price */
  missing: number;
  /** every line is missing: there is nothing to compare */
  none: boolean;
}

const byNameCache = new WeakMap<readonly Item[], Map<string, Item>>();

/** The item of exactly this name (the first, should two share it). */
export function itemNamed(doc: FactoryDoc, name: string): Item | undefined {
  const list = Array.isArray(doc.types) ? doc.types : [];
  let map = byNameCache.get(list);
  if (!map) {
    map = new Map();
    for (const i of list) if (i && typeof i.name === 'string' && !map.has(i.name)) map.set(i.name, i);
    byNameCache.set(list, map);
  }
  return map.get(name);
}

/** Measure that the buying price is per: one for unit and per-kilo lines. */
export function costMeasure(inv: Pick<Invoice, 'tpl'>, l: InvoiceLine): number {
  if (isDeliveryNote(inv)) return l.k ? 1 : num(l.w) / 100;
  return isUnitLine(l) ? 1 : lineMeasure(l);
}

export function profitability(doc: FactoryDoc, inv: Pick<Invoice, 'lines' | 'disc' | 'tpl'>): Profitability {
  const delivery = isDeliveryNote(inv);
  const keep = 1 - num(inv.disc) / 100;
  let revenue = 0;
  let cost = 0;
  let missing = 0;
  const lines = Array.isArray(inv.lines) ? inv.lines.filter(Boolean) : [];
  for (const l of lines) {
    const item = itemNamed(doc, String(l.dens ?? ''));
    const buy = num(item?.buy);
    if (!(buy > 0)) {
      missing++;
      continue;
    }
    revenue += delivery ? deliveryLineAmount(l) : lineAmount(l) * keep;
    cost += costMeasure(inv, l) * num(l.qty) * buy;
  }
  const profit = revenue - cost;
  return { revenue, cost, profit, pct: revenue > 0 ? (profit / revenue) * 100 : 0, missing, none: missing === lines.length };
}
