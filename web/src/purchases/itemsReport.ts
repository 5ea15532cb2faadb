// "تقارير الأصناف" of either tab: the party and date filters, the totals per item over the
// side's documents, and the filter line of the printed report.
import { codeDigits, type PartyKind } from '../data/document';
import type { FactoryDoc } from '../data/types';
import type { Invoice } from '../data/records';
import { customerCode } from '../sales/customers';
import { invoiceLineAmount, lineVolume, num } from '../sales/invoice';
import { partyCodeNumber, partyList, type PartyRecord } from '../parties/parties';
import type { MovementFilter } from './movements';
import type { PurchaseRecord } from './purchases';

export interface ReportFilters {
  /** the "كود" box: digits */
  code: string;
  /** "عميل / كود (اختياري)" or "مورد / كود (اختياري)" */
  party: string;
  item: string;
  from: string;
  to: string;
}

export const NO_REPORT_FILTERS: ReportFilters = { code: '', party: '', item: '', from: '', to: '' };

export interface ReportRow {
  name: string;
  lines: number;
  qty: number;
  volume: number;
  total: number;
}

function codeOf(doc: FactoryDoc, side: PartyKind, p: PartyRecord): number {
  return side === 'customers' ? customerCode(doc, p as never) : partyCodeNumber(doc, side, p);
}

/** Typing into "كود": the party with that code puts its name in the party box, else the box empties. */
export function typeReportCode(doc: FactoryDoc, side: PartyKind, f: ReportFilters, typed: string): ReportFilters {
  const code = codeDigits(typed);
  const p = code ? partyList(doc, side).find((x) => x && String(codeOf(doc, side, x)) === code) : undefined;
  return { ...f, code, party: p ? String(p.name ?? '') : '' };
}

/** Typing into the party box: a name borne by exactly one party puts its code in "كود", else it empties. */
export function typeReportParty(doc: FactoryDoc, side: PartyKind, f: ReportFilters, typed: string): ReportFilters {
  const name = typed.trim();
  const same = name ? partyList(doc, side).filter((x) => x && String(x.name ?? '').trim() === name) : [];
  return { ...f, party: typed, code: same.length === 1 ? String(codeOf(doc, side, same[0])) : '' };
}

/** Whether a party passes the code box and the party box (name contains the text or code equals it). */
export function partyPasses(doc: FactoryDoc, side: PartyKind, p: PartyRecord | undefined, f: Pick<ReportFilters, 'code' | 'party'>): boolean {
  const code = f.code.trim();
  const text = f.party.trim();
  if (!code && !text) return true;
  if (!p) return false;
  const own = String(codeOf(doc, side, p));
  if (code && own !== code) return false;
  if (text && !String(p.name ?? '').includes(text) && own !== text) return false;
  return true;
}

const partyFilterSet = (f: ReportFilters) => f.code.trim() !== '' || f.party.trim() !== '';

function partyMap(doc: FactoryDoc, side: PartyKind): Map<number, PartyRecord> {
  const map = new Map<number, PartyRecord>();
  for (const p of partyList(doc, side)) if (p && !map.has(Number(p.id))) map.set(Number(p.id), p);
  return map;
}

const nameOf = (x: unknown): string => (typeof x === 'string' ? x.trim() : '') || '-';
const dateOf = (r: { date?: unknown }) => (typeof r.date === 'string' ? r.date : '');

/**
 * Totals per item name over the side's documents that pass the party and date filters, before
 * the item text is applied (so typing an item name only filters this list).
 */
export function reportTotals(doc: FactoryDoc, side: PartyKind, f: Omit<ReportFilters, 'item'>): ReportRow[] {
  const parties = partyMap(doc, side);
  const byParty = partyFilterSet(f as ReportFilters);
  const ok = new Map<number, boolean>();
  const passesParty = (id: unknown): boolean => {
    if (!byParty) return true;
    const key = Number(id);
    let v = ok.get(key);
    if (v === undefined) ok.set(key, (v = partyPasses(doc, side, parties.get(key), f)));
    return v;
  };
  const rows = new Map<string, ReportRow>();
  const row = (name: string): ReportRow => {
    let r = rows.get(name);
    if (!r) rows.set(name, (r = { name, lines: 0, qty: 0, volume: 0, total: 0 }));
    return r;
  };
  const inDates = (date: string) => !(f.from && date < f.from) && !(f.to && date > f.to);
  if (side === 'suppliers') {
    for (const p of (Array.isArray(doc.purchases) ? doc.purchases : []) as PurchaseRecord[]) {
      if (!p || !Array.isArray(p.items) || !inDates(dateOf(p)) || !passesParty(p.suppId)) continue;
      for (const i of p.items) {
        if (!i || typeof i !== 'object') continue;
        const r = row(nameOf(i.name));
        const qty = num(i.qty);
        r.qty += qty;
        if (i.unit === 'م³') r.volume += qty;
        r.total += Math.round(qty * num(i.price));
        r.lines += 1;
      }
    }
  } else {
    for (const inv of (Array.isArray(doc.invoices) ? doc.invoices : []) as Invoice[]) {
      if (!inv || !Array.isArray(inv.lines) || !inDates(dateOf(inv)) || !passesParty(inv.custId)) continue;
      for (const l of inv.lines) {
        if (!l || typeof l !== 'object') continue;
        const r = row(nameOf(l.dens));
        r.qty += num(l.qty);
        r.volume += lineVolume(l);
        r.total += invoiceLineAmount(inv, l);
        r.lines += 1;
      }
    }
  }
  return [...rows.values()].sort((a, b) => b.total - a.total);
}

export function reportRows(totals: readonly ReportRow[], item: string): ReportRow[] {
  const t = item.trim();
  return t ? totals.filter((r) => r.name.includes(t)) : totals.slice();
}

export function reportSums(rows: readonly ReportRow[]): { qty: number; volume: number; total: number } {
  const s = { qty: 0, volume: 0, total: 0 };
  for (const r of rows) {
    s.qty += r.qty;
    s.volume += r.volume;
    s.total += r.total;
  }
  return s;
}

const LRI = '\u2066';
const PDI = '\u2069';

/** The filter line under the title, its parts joined by "   |   ". */
export function filterLine(doc: FactoryDoc, side: PartyKind, f: ReportFilters, openItem: string | undefined, today: string): string {
  const parts: string[] = [];
  const word = side === 'customers' ? 'العميل: ' : 'المورد: ';
  const text = f.party.trim();
  if (text) {
    const matching = partyList(doc, side).filter((p) => p && partyPasses(doc, side, p, { code: '', party: text }));
    if (matching.length === 1) {
      if (side === 'customers') parts.push('الكود: ' + codeOf(doc, side, matching[0]));
      parts.push(word + String(matching[0].name ?? ''));
    } else {
      parts.push(word + text);
    }
  }
  const item = openItem ?? f.item.trim();
  if (item) parts.push('الصنف: ' + item);
  if (f.from || f.to) {
    parts.push('من تاريخ: ' + LRI + (f.from || 'البداية') + PDI);
    parts.push('إلى تاريخ: ' + LRI + (f.to || today) + PDI);
  }
  return parts.join('   |   ');
}

/** The filter an opened row's movement table takes from the report. */
export function reportMovementFilter(doc: FactoryDoc, side: PartyKind, f: ReportFilters): MovementFilter {
  const out: MovementFilter = { from: f.from, to: f.to };
  if (partyFilterSet(f)) {
    const parties = partyMap(doc, side);
    out.side = side;
    out.party = (s, id) => s === side && partyPasses(doc, side, parties.get(id), f);
  }
  return out;
}

export function anyReportFilter(f: ReportFilters): boolean {
  return partyFilterSet(f) || !!f.item.trim() || !!f.from || !!f.to;
}
