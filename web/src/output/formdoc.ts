// The printed documents of the customer-return and sales-statement forms, built from the
// values on the form. Pure: the form hands its values, the page renders the model as text.

import { factoryDisplay, statementLogo } from '../data/brand';
import { moneyText } from '../data/money';
import type { FactoryDoc } from '../data/types';

export type Lang = 'ar' | 'en';

export const FORM_LABELS = {
  returnTitle: { ar: 'مرتجع عميل', en: 'Customer return' },
  supplierReturnTitle: { ar: 'مرتجع مورد', en: 'Supplier return' },
  saleNoteTitle: { ar: 'بيان بيع', en: 'Sale note' },
  customer: { ar: 'العميل', en: 'Customer' },
  supplier: { ar: 'المورد', en: 'Supplier' },
  date: { ar: 'التاريخ', en: 'Date' },
  item: { ar: 'الصنف', en: 'Item' },
  quantity: { ar: 'الكمية', en: 'Qty' },
  price: { ar: 'السعر', en: 'Price' },
  total: { ar: 'الإجمالي', en: 'Total' },
  code: { ar: 'الكود', en: 'Code' },
  description: { ar: 'البيان', en: 'Description' },
  count: { ar: 'العدد', en: 'Count' },
  width: { ar: 'العرض', en: 'Width' },
  length: { ar: 'الطول', en: 'Length' },
  height: { ar: 'الارتفاع', en: 'Height' },
  unit: { ar: 'الوحدة', en: 'Unit' },
  note: { ar: 'ملاحظة', en: 'Note' },
  returnTotal: { ar: 'إجمالي المرتجع', en: 'Return total' },
  saleNoteTotal: { ar: 'الإجمالي', en: 'Total' },
} as const;

export type LabelKey = keyof typeof FORM_LABELS;

/** Only the stored value "en" selects English. */
export function langOf(stored: string | null | undefined): Lang {
  return stored === 'en' ? 'en' : 'ar';
}

export interface FactoryHead {
  name: string;
  /** the small statement logo, else the main logo; a data address */
  logo?: string;
}

export interface MetaPair {
  label: string;
  value: string;
  /** dates are shown left to right */
  ltr?: boolean;
}

export interface FormDocModel {
  title: string;
  factory: FactoryHead;
  meta: MetaPair[];
  columns: string[];
  rows: string[][];
  note?: MetaPair;
  totals: MetaPair[];
}

export interface ReturnLine {
  item: string;
  qty: string | number;
  price: string | number;
}

export interface ReturnFormValues {
  kind: 'return';
  /** "c" customer return, "s" return to a supplier */
  side: 'c' | 's';
  party: string;
  date: string;
  lines: ReturnLine[];
  note: string;
  total: string | number;
}

export const SALE_NOTE_COLUMNS = [
  'code',
  'description',
  'count',
  'width',
  'length',
  'height',
  'unit',
  'price',
  'total',
] as const;

export type SaleNoteColumn = (typeof SALE_NOTE_COLUMNS)[number];

export interface SaleNoteFormValues {
  kind: 'saleNote';
  no: string | number;
  customerName: string;
  customerCode: string;
  lines: Partial<Record<SaleNoteColumn, string | number>>[];
  /** the form's total row as shown: label and figure */
  totals: { label: string; value: string }[];
}

export type FormValues = ReturnFormValues | SaleNoteFormValues;

const text = (v: string | number | null | undefined): string => (v == null ? '' : String(v).trim());
const num = (v: string | number): number => {
  const n = typeof v === 'number' ? v : Number(String(v).trim());
  return Number.isFinite(n) ? n : 0;
};
/** Amount text with at most two decimals and thousands separators, empty when zero. */
const amount = (n: number): string => (n === 0 ? '' : moneyText(n));

/** Builds the printed document; `today` is the local date at the moment of printing. */
export function formDocModel(values: FormValues, factory: FactoryHead, lang: Lang, today: string): FormDocModel {
  const L = (k: LabelKey) => FORM_LABELS[k][lang];
  const pairs = (list: MetaPair[]) => list.filter((p) => p.value !== '');
  if (values.kind === 'return') {
    const supplier = values.side === 's';
    const rows = values.lines
      .filter((ln) => text(ln.item) && (text(ln.qty) || text(ln.price)))
      .map((ln) => [text(ln.item), text(ln.qty), text(ln.price), amount(num(ln.qty) * num(ln.price))]);
    const note = text(values.note);
    return {
      title: L(supplier ? 'supplierReturnTitle' : 'returnTitle'),
      factory,
      meta: pairs([
        { label: L(supplier ? 'supplier' : 'customer'), value: text(values.party) },
        { label: L('date'), value: text(values.date), ltr: true },
      ]),
      columns: [L('item'), L('quantity'), L('price'), L('total')],
      rows,
      ...(note ? { note: { label: L('note'), value: note } } : {}),
      totals: [{ label: L('returnTotal'), value: moneyText(num(values.total)) }],
    };
  }
  const rows = values.lines
    .map((ln) => SALE_NOTE_COLUMNS.map((c) => text(ln[c])))
    .filter((cells) => cells.some((c) => c !== ''));
  return {
    title: `${L('saleNoteTitle')} ${text(values.no)}`.trim(),
    factory,
    meta: pairs([
      { label: L('customer'), value: text(values.customerName) || text(values.customerCode) },
      { label: L('date'), value: today, ltr: true },
    ]),
    columns: SALE_NOTE_COLUMNS.map((c) => L(c)),
    rows,
    totals: values.totals
      .filter((t) => !/الحجم|volume/i.test(t.label))
      .map((t) => ({ label: text(t.label), value: text(t.value) })),
  };
}

/** The head of a form document: the factory's name and its statement logo, else its main logo. */
export function factoryHead(doc: Pick<FactoryDoc, 'brand'> | null | undefined): FactoryHead {
  const { name } = factoryDisplay(doc);
  const logo = statementLogo(doc);
  return logo ? { name, logo } : { name };
}
