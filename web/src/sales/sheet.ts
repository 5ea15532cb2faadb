// What the printed invoice sheets say: every cell of the standard sheet, its sales-statement
// form and the `tobrin` sheet, worded from the invoice computations. The components only lay
// these texts out, so screen, print, image and PDF carry the same figures.
import { moneyText, roundHalfUp, wholePounds } from '../data/money';
import { factoryDisplay, sheetLogoOf } from '../data/brand';
import type { FactoryDoc } from '../data/types';
import { customerById, customerCode } from './customers';
import {
  accountTotal,
  amountPaid,
  invoiceLabel,
  invoiceLineAmount,
  invoiceLineUnitPrice,
  invoiceTotals,
  invoiceNoText,
  isUnitLine,
  isWidthLine,
  num,
  seriesOf,
} from './invoice';
import type { Invoice, InvoiceLine } from '../data/records';

/** The firm-specific head of the `tobrin` sheet. Neutral until the firm's own lines are set here. */
export const TOBRIN_HEAD: { address: string; phone: string; logo: string } = {
  address: 'العنوان: ..............................',
  phone: 'تليفون: ..............................',
  logo: '',
};

/** The `tobrin` table never has fewer rows than this; empty rows fill it up. */
export const TOBRIN_MIN_ROWS = 15;

const str = (x: unknown): string => (typeof x === 'string' ? x : x === undefined || x === null ? '' : String(x));

/** A plain figure: quantities and dimensions as typed, without grouping. */
const fig = (x: unknown): string => String(roundHalfUp(num(x), 3));

/** Cubic metres to three decimals. */
export function volumeText(v: number): string {
  return String(roundHalfUp(v, 3));
}

/** The line's unit word: its own unit, else "متر" on by-width lines, else "متر مكعب". */
export function lineUnitName(line: InvoiceLine): string {
  if (isUnitLine(line)) return str(line.u);
  return isWidthLine(line) ? 'متر' : 'متر مكعب';
}

/** 2027-03-05 → 5/3/2027. */
export function dayMonthYear(date: string): string {
  const m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(date.trim());
  if (!m) return date;
  return Number(m[3]) + '/' + Number(m[2]) + '/' + m[1];
}

/** The sheet's logo: the invoice tab's, else the factory's main logo; '' shows the name instead. */
export function sheetLogo(doc: FactoryDoc, inv: Pick<Invoice, 'ser'>): string {
  return sheetLogoOf(doc, seriesOf(inv));
}

export function factoryName(doc: FactoryDoc): string {
  return factoryDisplay(doc).name;
}

export interface SheetParty {
  code: string;
  name: string;
  phone: string;
}

export function sheetParty(doc: FactoryDoc, inv: Invoice): SheetParty {
  const c = customerById(doc, inv.custId);
  return { code: c ? String(customerCode(doc, c)) : '', name: str(c?.name), phone: str(c?.phone).trim() };
}

// ---- standard sheet ----------------------------------------------------------------------

export const STANDARD_COLUMNS = [
  ['العدد', 8.4],
  ['العرض', 6.8],
  ['الطول', 6.8],
  ['الارتفاع', 6.8],
  ['البيان', 24.9],
  ['السعر', 13],
  ['الخصم', 9],
  ['سعر الوحدة', 11.3],
  ['الإجمالي', 13],
] as const;

/** One row of the standard lines table, in column order. */
export function standardCells(inv: Invoice, line: InvoiceLine): string[] {
  const unit = isUnitLine(line);
  const width = isWidthLine(line);
  const per = unit ? str(line.u) : width ? 'متر' : 'م³';
  const disc = num(line.disc);
  return [
    fig(line.qty),
    unit ? '' : fig(line.w),
    unit ? '' : fig(line.l),
    unit || line.m === 3 ? '' : fig(line.h),
    str(line.dens),
    moneyText(num(line.price)) + ' / ' + per,
    disc ? fig(disc) + '%' : '',
    moneyText(wholePounds(invoiceLineUnitPrice(inv, line))),
    moneyText(invoiceLineAmount(inv, line)),
  ];
}

export interface SheetFigure {
  label: string;
  value: string;
}

export interface StandardSheet {
  /** the number band: label cell, date cell, kind cell */
  band: [SheetFigure, SheetFigure, SheetFigure];
  party: SheetParty;
  note: string;
  rows: string[][];
  grid: SheetFigure[];
  final: SheetFigure;
}

const invoiceLines = (inv: Invoice): InvoiceLine[] => (Array.isArray(inv.lines) ? inv.lines.filter((l) => l && typeof l === 'object') : []);

/** What differs between the documents laid out as a standard sheet. */
export interface SheetFrame {
  band: [SheetFigure, SheetFigure, SheetFigure];
  party: SheetParty;
  note: string;
  /** the previous balance and the amount paid, on sheets that carry them */
  prev?: number;
  paid?: number;
  final: SheetFigure;
}

/** The lines table and the summary grid of `inv`, inside the frame of its kind of document. */
export function sheetWith(inv: Invoice, frame: SheetFrame): StandardSheet {
  const t = invoiceTotals(inv);
  const grid: SheetFigure[] = [
    { label: 'خصم', value: fig(inv.disc) + '%' },
    { label: 'قيمة الخصم', value: moneyText(t.discountAmount) },
    { label: 'إجمالي الحجم م³', value: volumeText(t.volume) },
    { label: 'إجمالي الفاتورة', value: moneyText(t.subtotal) },
    { label: 'قيمة الفاتورة', value: moneyText(t.total) },
  ];
  if (frame.prev !== undefined) grid.push({ label: 'حساب سابق', value: moneyText(frame.prev) });
  grid.push({ label: 'نقل', value: moneyText(t.transport) });
  if (frame.paid !== undefined) grid.push({ label: 'تنزيل دفعة', value: moneyText(frame.paid) });
  if (inv.vat) grid.push({ label: 'ضريبة 14% (مشمولة)', value: moneyText(t.tax) });
  return {
    band: frame.band,
    party: frame.party,
    note: frame.note,
    rows: invoiceLines(inv).map((l) => standardCells(inv, l)),
    grid,
    final: frame.final,
  };
}

/**
 * The standard sheet of a sales invoice, or (`quote`) of a sales statement: "بيان بيع رقم",
 * "عرض سعر", no previous balance or payment, and the invoice total as the final figure.
 */
export function standardSheet(doc: FactoryDoc, inv: Invoice, quote = false): StandardSheet {
  const t = invoiceTotals(inv);
  const no = invoiceNoText(inv);
  const common = { party: sheetParty(doc, inv), note: str(inv.note).trim() };
  if (quote) {
    return sheetWith(inv, {
      ...common,
      band: [
        { label: 'بيان بيع رقم', value: no },
        { label: 'التاريخ', value: str(inv.date) },
        { label: 'النوع', value: 'عرض سعر' },
      ],
      final: { label: 'الإجمالي', value: moneyText(t.total) + ' ج.م' },
    });
  }
  return sheetWith(inv, {
    ...common,
    band: [
      { label: invoiceLabel(doc, inv), value: 'رقم ' + no },
      { label: 'التاريخ', value: str(inv.date) },
      { label: 'نوع البيع', value: inv.cash ? 'نقدي' : 'آجل' },
    ],
    prev: num(inv.prev),
    paid: amountPaid(doc, inv),
    final: { label: 'إجمالي الحساب', value: moneyText(accountTotal(doc, inv)) + ' ج.م' },
  });
}

// ---- tobrin sheet ------------------------------------------------------------------------

export const TOBRIN_COLUMNS = ['عدد/وزن', 'العرض', 'الطول', 'الارتفاع', 'البيان', 'الوحدة', 'السعر', 'الإجمالي'] as const;

export function tobrinCells(inv: Invoice, line: InvoiceLine): string[] {
  const unit = isUnitLine(line);
  return [
    fig(line.qty),
    unit ? '' : fig(line.w),
    unit ? '' : fig(line.l),
    unit || line.m === 3 ? '' : fig(line.h),
    unit ? str(line.dens) : 'فوم ' + str(line.dens),
    lineUnitName(line),
    moneyText(num(line.price)),
    moneyText(invoiceLineAmount(inv, line)),
  ];
}

export interface TobrinSheet {
  date: string;
  no: string;
  party: SheetParty;
  subtotal: string;
  /** at least TOBRIN_MIN_ROWS; empty rows are null */
  rows: (string[] | null)[];
  totals: [SheetFigure, SheetFigure, SheetFigure, SheetFigure, SheetFigure, SheetFigure];
}

export function tobrinSheet(doc: FactoryDoc, inv: Invoice): TobrinSheet {
  const t = invoiceTotals(inv);
  const rows: (string[] | null)[] = invoiceLines(inv).map((l) => tobrinCells(inv, l));
  while (rows.length < TOBRIN_MIN_ROWS) rows.push(null);
  const disc = num(inv.disc);
  const paid = amountPaid(doc, inv);
  return {
    date: dayMonthYear(str(inv.date)),
    no: String(inv.no ?? '').padStart(5, '0'),
    party: sheetParty(doc, inv),
    subtotal: moneyText(t.subtotal),
    rows,
    totals: [
      { label: 'إجمالي الفاتورة', value: moneyText(t.subtotal) },
      { label: 'خصم', value: disc ? '%' + fig(disc) : '' },
      { label: 'نقل', value: t.transport ? moneyText(t.transport) : '' },
      { label: 'حساب سابق', value: moneyText(num(inv.prev)) },
      { label: 'دفعة', value: paid ? moneyText(paid) : '' },
      { label: 'إجمالي الحساب', value: moneyText(accountTotal(doc, inv)) },
    ],
  };
}
