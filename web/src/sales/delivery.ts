// Delivery notes: the form a sales invoice takes under the `velka` template. Lines are priced per
// metre of width or per kilo, at the customer's own price for the item when he has one. The
// note is stored as an invoice of its tab's series, numbered from 1.
import { codeDigits, takeIds } from '../data/document';
import { CASH_PICK, pickFields, pickFromRecord, type PaymentPick } from '../data/payment-methods';
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import type { Customer, Invoice, InvoiceLine, Item, Series } from '../data/records';
import { recordById } from '../parties/indexes';
import { amountValue, customerByCode, customerById, customerCode } from './customers';
import { invoiceTotals, nextInvoiceNo, num } from './invoice';
import { customerTier, previousBalance } from './invoiceForm';
import { priceForTier } from './items';

export interface DeliveryLineForm {
  key: number;
  /** the item's id as text, '' while none is chosen */
  item: string;
  qty: string;
  w: string;
  l: string;
  /** '' shows the default price */
  price: string;
}

export interface DeliveryForm {
  custId?: number;
  custCode: string;
  name: string;
  lines: DeliveryLineForm[];
  transport: string;
  down: string;
  pay: PaymentPick;
}

const items = (doc: FactoryDoc): Item[] => (Array.isArray(doc.types) ? doc.types.filter((i) => i && typeof i === 'object') : []);
export const deliveryItem = (doc: FactoryDoc, id: string): Item | undefined => (id ? recordById(items(doc), Number(id)) : undefined);

/** The item selector's entries: by code, then id. */
export function deliveryItems(doc: FactoryDoc): Item[] {
  const code = (i: Item) => (i.code !== undefined && i.code !== null ? num(i.code) : Infinity);
  return items(doc).sort((a, b) => code(a) - code(b) || num(a.id) - num(b.id));
}

export const blankDeliveryLine = (key: number): DeliveryLineForm => ({ key, item: '', qty: '', w: '', l: '', price: '' });

export function emptyDelivery(): DeliveryForm {
  return { custCode: '', name: '', lines: [blankDeliveryLine(1)], transport: '', down: '', pay: CASH_PICK };
}

/** The customer's stored price for the item when he has one (0 included), else the tier price. */
export function deliveryDefaultPrice(customer: Customer | undefined, item: Item | undefined): number {
  if (!item) return 0;
  const own = customer?.prices?.[String(item.id)];
  if (typeof own === 'number' && Number.isFinite(own) && own >= 0) return own;
  return priceForTier(item, customerTier(customer));
}

const field = (x: unknown) => (num(x) === 0 ? '' : String(num(x)));

export function deliveryFromInvoice(doc: FactoryDoc, inv: Invoice): DeliveryForm {
  const c = customerById(doc, inv.custId);
  const lines = (Array.isArray(inv.lines) ? inv.lines : []).filter(Boolean).map((l, i) => {
    const item = items(doc).find((x) => x.name === l.dens);
    return { key: i + 1, item: item ? String(item.id) : '', qty: field(l.qty), w: field(l.w), l: field(l.l), price: field(l.price) };
  });
  return {
    custId: c?.id,
    custCode: c ? String(customerCode(doc, c)) : '',
    name: String(c?.name ?? ''),
    lines: lines.length ? lines : [blankDeliveryLine(1)],
    transport: field(inv.transport),
    down: field(inv.down),
    pay: pickFromRecord(inv),
  };
}

/** The price a line uses: the typed one, else the default for its customer. */
export function linePrice(doc: FactoryDoc, form: DeliveryForm, l: DeliveryLineForm): number {
  if (l.price !== '') return amountValue(l.price);
  const c = form.custId === undefined ? undefined : customerById(doc, form.custId);
  return deliveryDefaultPrice(c, deliveryItem(doc, l.item));
}

export function deliveryLine(doc: FactoryDoc, form: DeliveryForm, l: DeliveryLineForm): InvoiceLine {
  const item = deliveryItem(doc, l.item);
  const kilo = item?.kilo === true;
  const out: InvoiceLine = {
    dens: String(item?.name ?? ''),
    qty: amountValue(l.qty),
    w: kilo ? 0 : amountValue(l.w),
    l: kilo ? 0 : amountValue(l.l),
    h: 0,
    price: linePrice(doc, form, l),
    disc: 0,
  };
  if (kilo) out.k = true;
  return out;
}

/** Kept on save: a quantity, a width unless per kilo, and a price. */
export const keptLine = (l: InvoiceLine): boolean => l.qty > 0 && (l.k || l.w > 0) && l.price > 0 && l.dens !== '';

export interface DeliveryBuild {
  inv: Invoice;
  total: number;
  customer?: Customer;
  paidNow: number;
  account: number;
}

export function buildDelivery(doc: FactoryDoc, form: DeliveryForm, ctx: { series: Series; today: string; editing?: Invoice }): DeliveryBuild {
  const customer = form.custId === undefined ? undefined : customerById(doc, form.custId);
  const lines = form.lines.map((l) => deliveryLine(doc, form, l));
  const transport = amountValue(form.transport);
  const down = amountValue(form.down);
  const ed = ctx.editing;
  const prev = customer ? previousBalance(doc, customer, ed) : 0;
  const inv: Invoice = {
    id: ed ? ed.id : takeIds(doc, 1).ids[0],
    no: ed ? ed.no : nextInvoiceNo(doc, ctx.series, 'delivery'),
    custId: customer ? customer.id : -1,
    date: ed ? ed.date : ctx.today,
    cash: false,
    lines,
    disc: 0,
    vat: false,
    transport,
    prev,
    op: num(customer?.opening),
    down,
    note: ed ? String(ed.note ?? '') : '',
    tpl: 'velka',
  };
  const ser = ed ? ed.ser : ctx.series === 'n' ? undefined : ctx.series;
  if (ser) inv.ser = ser;
  if (down > 0) Object.assign(inv, pickFields(form.pay));
  const total = invoiceTotals({ ...inv, lines: lines.filter(keptLine) }).total;
  return { inv, total, customer, paidNow: down, account: total + prev - down };
}

/** "حفظ": disabled without a customer or with a total not above 0. */
export const canSaveDelivery = (b: DeliveryBuild): boolean => !!b.customer && b.total > 0;

export function saveDelivery(form: DeliveryForm, ctx: { series: Series; today: string; editingId?: number }): Change {
  return (doc) => {
    const list = Array.isArray(doc.invoices) ? doc.invoices : [];
    const editing = ctx.editingId === undefined ? undefined : recordById(list, ctx.editingId);
    if (ctx.editingId !== undefined && !editing) return doc;
    const b = buildDelivery(doc, form, { series: ctx.series, today: ctx.today, editing });
    if (!canSaveDelivery(b)) return doc;
    const inv: Invoice = { ...b.inv, lines: b.inv.lines.filter(keptLine) };
    if (editing) {
      if (editing.by !== undefined) inv.by = editing.by;
      return { ...doc, invoices: list.map((x) => (x === editing ? inv : x)) };
    }
    return { ...doc, invoices: [...list, inv], next: inv.id + 1 };
  };
}

/** "💾 احفظ … كسعر دائم": the customer's own price for the item. */
export function storeCustomerPrice(custId: number, itemId: number, price: number): Change {
  return (doc) => {
    const list = Array.isArray(doc.customers) ? doc.customers : [];
    return { ...doc, customers: list.map((c) => (c && c.id === custId ? { ...c, prices: { ...(c.prices ?? {}), [String(itemId)]: price } } : c)) };
  };
}

/** The customer code box of the delivery note. */
export function typeDeliveryCode(doc: FactoryDoc, form: DeliveryForm, typed: string): DeliveryForm {
  const digits = codeDigits(typed);
  const c = customerByCode(doc, digits);
  if (c) return { ...form, custId: c.id, custCode: digits, name: String(c.name ?? '') };
  return { ...form, custId: undefined, custCode: digits, name: form.custId === undefined ? form.name : '' };
}

// ---- the customer's price panel ----------------------------------------------------------

/**
 * "حفظ الأسعار": the typed prices that read as numbers not below 0 (an emptied box removes the
 * customer's price; what is no number is dropped), with the opening balance. Without the price
 * permission the stored prices stay exactly as they are.
 */
export function saveCustomerPrices(custId: number, typed: Readonly<Record<string, string>>, openingText: string, mayPrice: boolean): Change {
  return (doc) => {
    const list = Array.isArray(doc.customers) ? doc.customers : [];
    return {
      ...doc,
      customers: list.map((c) => {
        if (!c || c.id !== custId) return c;
        const out: Customer = { ...c, opening: amountValue(openingText) };
        if (!mayPrice) return out;
        const prices: Record<string, number> = { ...(c.prices ?? {}) };
        for (const [id, text] of Object.entries(typed)) {
          const t = text.trim();
          const n = Number(t);
          if (t === '') delete prices[id];
          else if (Number.isFinite(n) && n >= 0) prices[id] = n;
        }
        if (Object.keys(prices).length) out.prices = prices;
        else delete out.prices;
        return out;
      }),
    };
  };
}

export function removeItemById(itemId: number): Change {
  return (doc) => {
    const list = Array.isArray(doc.types) ? doc.types : [];
    const kept = list.filter((i) => !(i && Number(i.id) === itemId));
    return kept.length === list.length ? doc : { ...doc, types: kept };
  };
}

/** "+ إضافة صنف" of the panel: an item with that name and price 0, no code. */
export function addPlainItem(name: string): Change {
  return (doc) => {
    const n = name.trim();
    const list = Array.isArray(doc.types) ? doc.types : [];
    if (!n || list.some((i) => i && i.name === n)) return doc;
    const { ids, next } = takeIds(doc, 1);
    return { ...doc, types: [...list, { id: ids[0], name: n, price: 0 }], next };
  };
}
