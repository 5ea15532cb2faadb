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
 * Every document line of one side reduced once per array to its item, quantity, volume and
 * rounded total, record by record: a report, whatever its filters, is then sums over numbers.
 */
interface LineFacts {
  names: string[];
  /** per record: its date, party id, and its lines' range in the arrays below */
  dates: string[];
  parties: Float64Array;
  starts: Uint32Array;
  item: Uint32Array;
  qty: Float64Array;
  volume: Float64Array;
  total: Float64Array;
}

const factsCache = new WeakMap<readonly object[], LineFacts>();

function lineFacts(list: readonly object[], side: PartyKind): LineFacts {
  let facts = factsCache.get(list);
  if (facts) return facts;
  const names: string[] = [];
  const ids = new Map<string, number>();
  const dates: string[] = [];
  const parties: number[] = [];
  const starts: number[] = [0];
  const item: number[] = [];
  const qty: number[] = [];
  const volume: number[] = [];
  const total: number[] = [];
  const push = (name: string, q: number, v: number, t: number) => {
    let id = ids.get(name);
    if (id === undefined) {
      id = names.length;
      names.push(name);
      ids.set(name, id);
    }
    item.push(id);
    qty.push(q);
    volume.push(v);
    total.push(t);
  };
  for (const rec of list) {
    if (!rec || typeof rec !== 'object') continue;
    if (side === 'suppliers') {
      const p = rec as PurchaseRecord;
      if (!Array.isArray(p.items)) continue;
      for (const i of p.items) {
        if (!i || typeof i !== 'object') continue;
        const q = num(i.qty);
        push(nameOf(i.name), q, i.unit === 'م³' ? q : 0, Math.round(q * num(i.price)));
      }
      parties.push(num(p.suppId));
    } else {
      const inv = rec as Invoice;
      if (!Array.isArray(inv.lines)) continue;
      for (const l of inv.lines) {
        if (!l || typeof l !== 'object') continue;
        push(nameOf(l.dens), num(l.qty), lineVolume(l), invoiceLineAmount(inv, l));
      }
      parties.push(num(inv.custId));
    }
    dates.push(dateOf(rec as { date?: unknown }));
    starts.push(item.length);
  }
  facts = {
    names,
    dates,
    parties: Float64Array.from(parties),
    starts: Uint32Array.from(starts),
    item: Uint32Array.from(item),
    qty: Float64Array.from(qty),
    volume: Float64Array.from(volume),
    total: Float64Array.from(total),
  };
  factsCache.set(list, facts);
  return facts;
}

/**
 * Totals per item name over the side's documents that pass the party and date filters, before
 * the item text is applied (so typing an item name only filters this list).
 */
export function reportTotals(doc: FactoryDoc, side: PartyKind, f: Omit<ReportFilters, 'item'>): ReportRow[] {
  const raw = side === 'suppliers' ? doc.purchases : doc.invoices;
  const facts = lineFacts(Array.isArray(raw) ? raw : [], side);
  const parties = partyMap(doc, side);
  const byParty = partyFilterSet(f as ReportFilters);
  const ok = new Map<number, boolean>();
  const passesParty = (id: number): boolean => {
    if (!byParty) return true;
    let v = ok.get(id);
    if (v === undefined) ok.set(id, (v = partyPasses(doc, side, parties.get(id), f)));
    return v;
  };
  const n = facts.names.length;
  const lines = new Float64Array(n);
  const qty = new Float64Array(n);
  const volume = new Float64Array(n);
  const total = new Float64Array(n);
  const seen = new Uint8Array(n);
  for (let r = 0; r < facts.dates.length; r++) {
    const date = facts.dates[r];
    if ((f.from && date < f.from) || (f.to && date > f.to) || !passesParty(facts.parties[r])) continue;
    for (let k = facts.starts[r]; k < facts.starts[r + 1]; k++) {
      const id = facts.item[k];
      seen[id] = 1;
      lines[id] += 1;
      qty[id] += facts.qty[k];
      volume[id] += facts.volume[k];
      total[id] += facts.total[k];
    }
  }
  const rows: ReportRow[] = [];
  for (let id = 0; id < n; id++) {
    if (seen[id]) rows.push({ name: facts.names[id], lines: lines[id], qty: qty[id], volume: volume[id], total: total[id] });
  }
  return rows.sort((a, b) => b.total - a.total);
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
