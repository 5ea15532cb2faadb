// Sales statements ("بيان بيع"): price quotations written with the invoice editor. They are kept
// in `quotes` with their own numbering and touch no balance, treasury figure, stock or report.
import { takeIds } from '../data/document';
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import type { Quote } from '../data/records';
import { recordById } from '../parties/indexes';
import { invoiceTotals, lineAmount, num } from './invoice';
import { buildInvoice, canSave, type InvoiceForm } from './invoiceForm';
import type { EditorFigures } from './InvoiceEditor';
import type { PartyRecord } from '../parties/parties';

const quotes = (doc: FactoryDoc): Quote[] => (Array.isArray(doc.quotes) ? doc.quotes.filter((q) => q && typeof q === 'object') : []);

/** The highest statement number + 1; the first is 1. */
export function nextQuoteNo(doc: FactoryDoc): number {
  let max = 0;
  for (const q of quotes(doc)) if (num(q.no) > max) max = num(q.no);
  return Math.floor(max) + 1;
}

/** The statement the form stands for: an invoice of no series, nothing paid, no previous balance. */
export function buildQuote(doc: FactoryDoc, form: InvoiceForm, today: string, editing?: Quote): Quote {
  const { inv } = buildInvoice(doc, { ...form, cash: false, down: '' }, { series: 'n', today, editing });
  const { ser: _ser, op: _op, tpl: _tpl, who: _who, pm: _pm, chq: _chq, due: _due, ...rest } = inv;
  return {
    ...rest,
    id: editing ? editing.id : takeIds(doc, 1).ids[0],
    no: editing ? editing.no : nextQuoteNo(doc),
    date: editing ? editing.date : today,
    cash: false,
    prev: 0,
    down: 0,
  };
}

export function quoteFigures(doc: FactoryDoc, form: InvoiceForm, today: string, editing?: Quote): EditorFigures {
  const t = invoiceTotals(buildQuote(doc, form, today, editing));
  const build = buildInvoice(doc, { ...form, cash: false, down: '' }, { series: 'n', today, editing });
  return {
    total: t.total,
    volume: t.volume,
    prev: 0,
    paidNow: 0,
    account: t.total,
    party: build.customer as PartyRecord | undefined,
    savable: canSave(doc, form, build, !editing),
  };
}

/** The save, built on the document it meets: a new statement takes `next` and the next number; an edit keeps id, number and date. */
export function saveQuote(form: InvoiceForm, today: string, editingId?: number): Change {
  return (doc) => {
    const list = quotes(doc);
    const editing = editingId === undefined ? undefined : recordById(list, editingId);
    if (editingId !== undefined && !editing) return doc;
    if (!quoteFigures(doc, form, today, editing).savable) return doc;
    const q = buildQuote(doc, form, today, editing);
    const kept: Quote = { ...q, lines: q.lines.filter((l) => lineAmount(l) > 0) };
    const all = Array.isArray(doc.quotes) ? doc.quotes : [];
    if (editing) {
      if (editing.by !== undefined) kept.by = editing.by;
      return { ...doc, quotes: all.map((x) => (x === editing ? kept : x)) };
    }
    return { ...doc, quotes: [...all, kept], next: kept.id + 1 };
  };
}

export function deleteQuote(id: number): Change {
  return (doc) => {
    const all = Array.isArray(doc.quotes) ? doc.quotes : [];
    const kept = all.filter((q) => !(q && Number(q.id) === id));
    return kept.length === all.length ? doc : { ...doc, quotes: kept };
  };
}

/** Every statement, the highest number first. */
export function quotesByNumber(doc: FactoryDoc): Quote[] {
  return quotes(doc).sort((a, b) => num(b.no) - num(a.no) || num(b.id) - num(a.id));
}
