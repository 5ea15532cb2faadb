// Invoice computations. Every screen, report and export that reads an invoice's figures takes
// them from here, so a line is measured, priced and rounded the same way everywhere.
import type { FactoryDoc } from '../data/types';
import { wholePounds } from '../data/money';
import { receiptsByInvoice } from '../parties/indexes';
import type { Invoice, InvoiceLine, Series } from '../data/records';

/** Stored figures read leniently: a missing or damaged number counts as 0, never as NaN. */
export function num(x: unknown): number {
  const n = typeof x === 'number' ? x : Number(x ?? 0);
  return Number.isFinite(n) ? n : 0;
}

// ---- lines -------------------------------------------------------------------------------

/** A line sold per piece or unit: it carries its unit name. */
export function isUnitLine(line: InvoiceLine): boolean {
  return !!line.u;
}

/** A line priced by width only (methods 2 and 3). */
export function isWidthLine(line: InvoiceLine): boolean {
  return !line.u && (line.m === 2 || line.m === 3);
}

/** Measure per piece: 0 on unit lines, metres of width on by-width lines, else cubic metres. */
export function lineMeasure(line: InvoiceLine): number {
  if (isUnitLine(line)) return 0;
  if (isWidthLine(line)) return num(line.w) / 100;
  return (num(line.w) * num(line.l) * num(line.h)) / 1_000_000;
}

/** Cubic metres of the line; by-width and unit lines have none. */
export function lineVolume(line: InvoiceLine): number {
  if (isWidthLine(line)) return 0;
  return lineMeasure(line) * num(line.qty);
}

/** Price of one piece after the line discount, before rounding. */
export function lineUnitPrice(line: InvoiceLine): number {
  const measure = isUnitLine(line) ? 1 : lineMeasure(line);
  return measure * num(line.price) * (1 - num(line.disc) / 100);
}

/** Line amount in whole pounds, the only form in which it is shown or summed. */
export function lineAmount(line: InvoiceLine): number {
  return wholePounds(lineUnitPrice(line) * num(line.qty));
}

// ---- delivery-note lines -----------------------------------------------------------------

/** Delivery-note unit price: per kilo as typed, else the price per metre of width. */
export function deliveryUnitPrice(line: InvoiceLine): number {
  return line.k ? num(line.price) : (num(line.price) * num(line.w)) / 100;
}

export function deliveryLineAmount(line: InvoiceLine): number {
  return wholePounds(deliveryUnitPrice(line) * num(line.qty));
}

export function isDeliveryNote(inv: Pick<Invoice, 'tpl'>): boolean {
  return inv.tpl === 'velka';
}

/** Unit price of a line of this invoice, by the rules of its kind. */
export function invoiceLineUnitPrice(inv: Pick<Invoice, 'tpl'>, line: InvoiceLine): number {
  return isDeliveryNote(inv) ? deliveryUnitPrice(line) : lineUnitPrice(line);
}

/** Rounded amount of a line of this invoice, by the rules of its kind. */
export function invoiceLineAmount(inv: Pick<Invoice, 'tpl'>, line: InvoiceLine): number {
  return isDeliveryNote(inv) ? deliveryLineAmount(line) : lineAmount(line);
}

// ---- totals ------------------------------------------------------------------------------

export interface InvoiceTotals {
  /** Σ rounded line amounts */
  subtotal: number;
  /** subtotal less the invoice discount, not rounded */
  afterDiscount: number;
  tax: number;
  transport: number;
  /** whole pounds */
  total: number;
  /** shown discount: subtotal − round(after discount) */
  discountAmount: number;
  /** cubic metres */
  volume: number;
}

type TotalsInput = Pick<Invoice, 'lines' | 'disc' | 'vat' | 'transport' | 'tpl'>;

function lines(inv: TotalsInput): InvoiceLine[] {
  return Array.isArray(inv.lines) ? inv.lines.filter((l) => l && typeof l === 'object') : [];
}

function computeTotals(inv: TotalsInput): InvoiceTotals {
  const ls = lines(inv);
  const transport = num(inv.transport);
  if (isDeliveryNote(inv)) {
    let subtotal = 0;
    for (const l of ls) subtotal += deliveryLineAmount(l);
    return { subtotal, afterDiscount: subtotal, tax: 0, transport, total: wholePounds(subtotal + transport), discountAmount: 0, volume: 0 };
  }
  let subtotal = 0;
  let volume = 0;
  for (const l of ls) {
    subtotal += lineAmount(l);
    volume += lineVolume(l);
  }
  const afterDiscount = subtotal * (1 - num(inv.disc) / 100);
  const tax = inv.vat ? 0.14 * afterDiscount : 0;
  return {
    subtotal,
    afterDiscount,
    tax,
    transport,
    total: wholePounds(afterDiscount + tax + transport),
    discountAmount: subtotal - wholePounds(afterDiscount),
    volume,
  };
}

// Records never change in place, so a record's totals are computed once.
const totalsCache = new WeakMap<object, InvoiceTotals>();

/** Subtotal, discount, tax, total and volume of an invoice, a sales statement or a delivery note. */
export function invoiceTotals(inv: TotalsInput): InvoiceTotals {
  let t = totalsCache.get(inv);
  if (!t) {
    t = computeTotals(inv);
    totalsCache.set(inv, t);
  }
  return t;
}

export function invoiceTotal(inv: TotalsInput): number {
  return invoiceTotals(inv).total;
}

// ---- payments ----------------------------------------------------------------------------

/** Remainders up to this are paid: what is left is below a visible piastre. */
export const PAID_TOLERANCE = 0.005;

/** Down payment plus every receipt against the invoice. */
export function amountPaid(doc: FactoryDoc, inv: Invoice): number {
  let paid = num(inv.down);
  for (const r of receiptsByInvoice(doc.receipts).get(Number(inv.id)) ?? []) paid += num(r.amount);
  return paid;
}

export function unpaidRemainder(doc: FactoryDoc, inv: Invoice): number {
  return invoiceTotal(inv) - amountPaid(doc, inv);
}

export function isPaidRemainder(remainder: number): boolean {
  return !(remainder > PAID_TOLERANCE);
}

export function isPaid(doc: FactoryDoc, inv: Invoice): boolean {
  return isPaidRemainder(unpaidRemainder(doc, inv));
}

/** "إجمالي الحساب": the invoice total plus the previous balance less everything paid on it. */
export function accountTotal(doc: FactoryDoc, inv: Invoice): number {
  return invoiceTotal(inv) + num(inv.prev) - amountPaid(doc, inv);
}

// ---- series, labels and numbers ----------------------------------------------------------

export const SERIES: readonly Series[] = ['f', 's', 'n'];

export const DEFAULT_TAB_NAMES: Readonly<Record<Series, string>> = {
  f: 'فاتورة فوم',
  s: 'فاتورة اسفنج',
  n: 'فاتورة جديدة',
};

/** Series of a stored invoice: invoices without `ser` are series n. */
export function seriesOf(inv: Pick<Invoice, 'ser'>): Series {
  return inv.ser === 'f' || inv.ser === 's' ? inv.ser : 'n';
}

function configuredName(doc: FactoryDoc, ser: Series): string {
  const v = doc.stn?.[ser];
  return typeof v === 'string' ? v.trim() : '';
}

/** Name of an invoice tab: the configured one, else the default. */
export function tabName(doc: FactoryDoc, ser: Series): string {
  return configuredName(doc, ser) || DEFAULT_TAB_NAMES[ser];
}

/** Tab n shows unless switched off; f and s only once switched on. */
export function isTabShown(doc: FactoryDoc, ser: Series): boolean {
  const v = doc.stabs?.[ser];
  return ser === 'n' ? v !== false : v === true;
}

/** The name lists and statements put before the number. Plain invoices are "فاتورة" unless named. */
export function invoiceLabel(doc: FactoryDoc, inv: Pick<Invoice, 'ser'>): string {
  const ser = seriesOf(inv);
  if (ser !== 'n') return tabName(doc, ser);
  return configuredName(doc, 'n') || 'فاتورة';
}

/** The number as shown: delivery notes are padded to five digits. */
export function invoiceNoText(inv: Pick<Invoice, 'no' | 'tpl'>): string {
  const no = String(inv.no ?? '');
  return isDeliveryNote(inv) ? no.padStart(5, '0') : no;
}

/** Label and number, as lists, statements and the treasury show an invoice. */
export function invoiceTitle(doc: FactoryDoc, inv: Pick<Invoice, 'ser' | 'no' | 'tpl'>): string {
  return invoiceLabel(doc, inv) + ' ' + invoiceNoText(inv);
}

export type NumberingKind = 'sale' | 'delivery';

const highestCache = new WeakMap<readonly Invoice[], Record<Series, number>>();

function highestNumbers(invoices: readonly Invoice[] | undefined): Record<Series, number> {
  if (!Array.isArray(invoices)) return { f: 0, s: 0, n: 0 };
  let h = highestCache.get(invoices);
  if (!h) {
    h = { f: 0, s: 0, n: 0 };
    for (const inv of invoices) {
      if (!inv || typeof inv !== 'object') continue;
      const no = num(inv.no);
      const ser = seriesOf(inv);
      if (no > h[ser]) h[ser] = no;
    }
    highestCache.set(invoices, h);
  }
  return h;
}

/**
 * The next number of a series. A configured first number only takes effect while it is above the
 * last number used, so renumbering never repeats a number.
 */
export function nextInvoiceNo(doc: FactoryDoc, ser: Series, kind: NumberingKind = 'sale'): number {
  const first = kind === 'delivery' ? 0 : 2000;
  const highest = highestNumbers(doc.invoices)[ser];
  const configured = Math.floor(num(doc.invSt?.[ser]));
  if (configured > 0) return Math.max(configured, highest + 1);
  return Math.max(first, highest) + 1;
}

/** The factory's invoice template: undefined for the standard one, else "tobrin" or "velka". */
export function factoryTemplate(doc: FactoryDoc): 'tobrin' | 'velka' | undefined {
  const t = (doc.brand as { template?: unknown } | undefined)?.template;
  return t === 'tobrin' || t === 'velka' ? t : undefined;
}
