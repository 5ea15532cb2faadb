// The previous-invoices list: filters, rows, sums and the title, and deleting an invoice from
// its card. Figures come from invoice.ts; nothing here is a second copy of an invoice rule.
import type { Change } from '../data/screen';
import { matchesQuery, normalizeQuery } from '../data/search';
import type { FactoryDoc } from '../data/types';
import { customerById, customerCode } from './customers';
import {
  amountPaid,
  factoryTemplate,
  invoiceLabel,
  invoiceNoText,
  invoiceTotal,
  isDeliveryNote,
  isTabShown,
  num,
  SERIES,
  seriesOf,
  tabName,
} from './invoice';
import type { Customer, Invoice, Series } from '../data/records';

export interface ListFilters {
  /** "عميل / كود / رقم فاتورة" */
  text: string;
  /** '' = "الكل" */
  note: string;
  /** '' = "الكل" */
  ser: '' | Series;
  from: string;
  to: string;
  kind: '' | 'credit' | 'cash';
}

export const NO_FILTERS: ListFilters = { text: '', note: '', ser: '', from: '', to: '', kind: '' };

const invoices = (doc: FactoryDoc): Invoice[] => (Array.isArray(doc.invoices) ? doc.invoices : []);

const byNumberCache = new WeakMap<readonly Invoice[], Invoice[]>();

/** All invoices by `no` descending over every series (higher id first on a tie), once per list. */
export function invoicesByNumber(doc: FactoryDoc): Invoice[] {
  const list = invoices(doc);
  let sorted = byNumberCache.get(list);
  if (!sorted) {
    sorted = list.filter((i) => i && typeof i === 'object').sort((a, b) => num(b.no) - num(a.no) || num(b.id) - num(a.id));
    byNumberCache.set(list, sorted);
  }
  return sorted;
}

/** The invoice's number contains the text, its customer's name contains it, or its code equals it. */
export function matchesText(doc: FactoryDoc, inv: Invoice, text: string): boolean {
  const q = normalizeQuery(text);
  if (!q) return true;
  if (String(inv.no ?? '').includes(q)) return true;
  const c = customerById(doc, inv.custId);
  if (!c) return false;
  return matchesQuery(String(c.name ?? ''), text) || String(customerCode(doc, c)) === q;
}

const noteOf = (inv: Invoice): string => (typeof inv.note === 'string' ? inv.note.trim() : '');

/** The note selector's entries after "الكل": distinct non-empty notes of the invoices matching the text. */
export function noteChoices(doc: FactoryDoc, text: string): string[] {
  const seen = new Set<string>();
  for (const inv of invoices(doc)) {
    if (!inv || !matchesText(doc, inv, text)) continue;
    const n = noteOf(inv);
    if (n) seen.add(n);
  }
  return [...seen].sort((a, b) => a.localeCompare(b, 'ar'));
}

/** The series selector's entries after "الكل": the shown tabs by name; none under `velka`. */
export function seriesChoices(doc: FactoryDoc): { ser: Series; name: string }[] {
  if (factoryTemplate(doc) === 'velka') return [];
  return SERIES.filter((s) => isTabShown(doc, s)).map((ser) => ({ ser, name: tabName(doc, ser) }));
}

/** The invoices the filters let through, in list order. A chosen note no longer offered counts as "الكل". */
export function filterInvoices(doc: FactoryDoc, f: ListFilters): Invoice[] {
  const note = f.note && noteChoices(doc, f.text).includes(f.note) ? f.note : '';
  return invoicesByNumber(doc).filter((inv) => {
    if (f.ser && seriesOf(inv) !== f.ser) return false;
    const date = typeof inv.date === 'string' ? inv.date : '';
    if (f.from && date < f.from) return false;
    if (f.to && date > f.to) return false;
    if (f.kind === 'cash' && !inv.cash) return false;
    if (f.kind === 'credit' && inv.cash) return false;
    if (note && noteOf(inv) !== note) return false;
    return matchesText(doc, inv, f.text);
  });
}

/** "الفواتير السابقة", with " (from إلى to)" once a date limit is set ("..." for an open end). */
export function listTitle(from: string, to: string): string {
  if (!from && !to) return 'الفواتير السابقة';
  return 'الفواتير السابقة (' + (from || '...') + ' إلى ' + (to || '...') + ')';
}

export interface ListRow {
  inv: Invoice;
  date: string;
  /** label and number; a delivery note shows its number alone */
  no: string;
  customer: string;
  code: string;
  kind: 'نقدي' | 'آجل';
  total: number;
  paid: number;
  rest: number;
}

export function listRow(doc: FactoryDoc, inv: Invoice): ListRow {
  const c: Customer | undefined = customerById(doc, inv.custId);
  const note = noteOf(inv);
  const total = invoiceTotal(inv);
  const paid = amountPaid(doc, inv);
  return {
    inv,
    date: typeof inv.date === 'string' ? inv.date : '',
    no: isDeliveryNote(inv) ? invoiceNoText(inv) : invoiceLabel(doc, inv) + ' ' + invoiceNoText(inv),
    customer: String(c?.name ?? '') + (note ? ' - ' + note : ''),
    code: c ? String(customerCode(doc, c)) : '',
    kind: inv.cash ? 'نقدي' : 'آجل',
    total,
    paid,
    rest: total - paid,
  };
}

export interface ListSums {
  count: number;
  total: number;
  paid: number;
  rest: number;
}

/** The footer: count and sums of the rows the filters show. */
export function listSums(doc: FactoryDoc, shown: readonly Invoice[]): ListSums {
  const s: ListSums = { count: shown.length, total: 0, paid: 0, rest: 0 };
  for (const inv of shown) {
    const total = invoiceTotal(inv);
    const paid = amountPaid(doc, inv);
    s.total += total;
    s.paid += paid;
    s.rest += total - paid;
  }
  return s;
}

/**
 * The card's delete: the invoice and every receipt against it go in one update. Returns and
 * statement entries stay (they are records of their own).
 */
export function deleteInvoice(invId: number): Change {
  return (doc: FactoryDoc): FactoryDoc => {
    const list = invoices(doc);
    const kept = list.filter((i) => !(i && Number(i.id) === invId));
    if (kept.length === list.length) return doc;
    const receipts = Array.isArray(doc.receipts) ? doc.receipts : [];
    const keptReceipts = receipts.filter((r) => !(r && Number(r.invId) === invId));
    return { ...doc, invoices: kept, ...(keptReceipts.length !== receipts.length ? { receipts: keptReceipts } : {}) };
  };
}
