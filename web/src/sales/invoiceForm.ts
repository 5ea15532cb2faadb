// The sales invoice editor's form: filling and re-pricing lines, choosing the customer, building
// the invoice record from the typed values, saving it, and where Enter moves. Pure: the document,
// the form values and today's date go in, values and changes come out.
import { codeDigits, takeIds } from '../data/document';
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { amountValue, customerByCode, customerById, customerCode } from './customers';
import { recordById } from '../parties/indexes';
import { partyByCode, partyCodeNumber, partySuggestions, type PartyRecord } from '../parties/parties';
import {
  factoryTemplate,
  invoiceTotals,
  lineAmount,
  nextInvoiceNo,
  num,
  type InvoiceTotals,
} from './invoice';
import { itemByName, lineShape, priceForTier } from './items';
import { customerBalance } from '../parties/ledger';
import { CASH_PICK, pickFields, pickFromRecord, type PaymentPick } from '../data/payment-methods';
import type { Customer, Invoice, InvoiceLine, Item, Series } from '../data/records';

// ---- form values -------------------------------------------------------------------------

/** One line row as typed. `u` and `m` are the shape the line took from its item. */
export interface LineForm {
  /** stable row key */
  key: number;
  code: string;
  qty: string;
  w: string;
  l: string;
  h: string;
  dens: string;
  price: string;
  disc: string;
  u?: string;
  m?: 2 | 3;
  /** the tab's default code, when it was put into this line while the line was empty */
  auto?: string;
  /** a saved line whose item was not typed or chosen again: it keeps its stored shape */
  kept?: true;
}

export type LineField = 'code' | 'qty' | 'w' | 'l' | 'h' | 'dens' | 'price' | 'disc';

export interface InvoiceForm {
  custId?: number;
  /** the code input while no customer is chosen */
  custCode: string;
  name: string;
  cash: boolean;
  lines: LineForm[];
  disc: string;
  vat: boolean;
  transport: string;
  down: string;
  note: string;
  pay: PaymentPick;
  /** the purchase form: the party is a supplier and lines are priced at the buying price */
  kind?: 'purchase';
  /** the supplier's own invoice number, on the purchase form */
  no?: string;
}

/** What a line's proposed price is: a customer's tier, or the item's buying price. */
export type Pricing = number | 'buy';

export interface EditorContext {
  series: Series;
  /** YYYY-MM-DD */
  today: string;
  /** the stored invoice, when editing */
  editing?: Invoice;
}

const items = (doc: FactoryDoc): Item[] => (Array.isArray(doc.types) ? doc.types : []);

/** A stored number as the form shows it: 0 is an empty field. */
function field(x: unknown): string {
  const n = num(x);
  return n === 0 ? '' : String(n);
}

function blankLine(key: number): LineForm {
  return { key, code: '', qty: '', w: '', l: '', h: '', dens: '', price: '', disc: '' };
}

export function lineIsEmpty(l: LineForm): boolean {
  return !l.code && !l.qty && !l.w && !l.l && !l.h && !l.dens && !l.price && !l.disc;
}

// ---- items and prices --------------------------------------------------------------------

const byCodeCache = new WeakMap<readonly Item[], Map<string, Item>>();

/** The item whose stored `code` is exactly these digits; items without a code are not found. */
export function itemByStoredCode(doc: FactoryDoc, typed: string): Item | undefined {
  const digits = codeDigits(typed);
  if (!digits) return undefined;
  const list = items(doc);
  let map = byCodeCache.get(list);
  if (!map) {
    map = new Map();
    for (const i of list) {
      if (!i || i.code === undefined || i.code === null || (i.code as unknown) === '') continue;
      const key = codeDigits(String(i.code));
      if (key && !map.has(key)) map.set(key, i);
    }
    byCodeCache.set(list, map);
  }
  return map.get(digits);
}

/** The item a line names by the name rule (exact, or a unique prefix of two characters or more). */
export function lineItem(doc: FactoryDoc, l: Pick<LineForm, 'dens'>): Item | undefined {
  return itemByName(items(doc), l.dens);
}

/** The item whose name is exactly the line's name: the lines re-pricing may touch. */
function exactItem(doc: FactoryDoc, l: LineForm): Item | undefined {
  const name = l.dens.trim();
  return name ? items(doc).find((i) => i && i.name === name) : undefined;
}

/** Price tier of a customer: absent or no customer = 3. */
export function customerTier(c: Customer | undefined): number {
  const t = num(c?.tier);
  return t >= 1 && t <= 5 ? t : 3;
}

/** The proposed price of an item: the buying price on a purchase (0 without), else the tier's. */
export function priceFor(item: Item | undefined, pricing: Pricing): number {
  if (pricing === 'buy') return num(item?.buy);
  return priceForTier(item, pricing);
}

function tierOf(doc: FactoryDoc, form: Pick<InvoiceForm, 'custId' | 'kind'>): Pricing {
  if (form.kind === 'purchase') return 'buy';
  return customerTier(form.custId === undefined ? undefined : customerById(doc, form.custId));
}

function withItem(doc: FactoryDoc, l: LineForm, item: Item, tier: Pricing): LineForm {
  const { u: _u, m: _m, kept: _kept, ...rest } = l;
  return { ...rest, dens: l.dens, price: field(priceFor(item, tier)), ...lineShape(doc, item) };
}

/**
 * Typing a code: an item with that stored code fills the name, price, unit and method. While a
 * code is typed digit by digit its first digits may name another item; what that item filled
 * goes again once the code names none, so a line never shows one item's code and another's name.
 */
export function fillByCode(doc: FactoryDoc, l: LineForm, typed: string, tier: Pricing): LineForm {
  const code = codeDigits(typed);
  const item = itemByStoredCode(doc, code);
  if (item) return { ...withItem(doc, l, item, tier), code, dens: item.name };
  const before = itemByStoredCode(doc, l.code);
  if (!before || before.name !== l.dens) return { ...l, code };
  const { u: _u, m: _m, kept: _kept, ...rest } = l;
  return { ...rest, code, dens: '', price: '' };
}

/** Typing a name: an item found by the name rule fills the price, unit, method and its code. */
export function fillByName(doc: FactoryDoc, l: LineForm, typed: string, tier: Pricing): LineForm {
  const item = itemByName(items(doc), typed);
  if (!item) return { ...l, dens: typed };
  const out = { ...withItem(doc, l, item, tier), dens: typed };
  if (item.code !== undefined && item.code !== null) out.code = String(item.code);
  return out;
}

/**
 * A new customer's prices: a line naming an item exactly whose price is empty or still the old
 * tier's price takes the new tier's price; a price typed by hand stays.
 */
export function repriceLines(doc: FactoryDoc, lines: readonly LineForm[], fromTier: Pricing, toTier: Pricing): LineForm[] {
  if (fromTier === toTier) return lines.slice();
  return lines.map((l) => {
    const item = exactItem(doc, l);
    if (!item) return l;
    if (l.price !== '' && num(amountValue(l.price)) !== priceFor(item, fromTier)) return l;
    return { ...l, price: field(priceFor(item, toTier)) };
  });
}

/** The tier price a line's price is compared with, for the owner's " (كان …)" mark. */
export function changedFromTier(doc: FactoryDoc, form: InvoiceForm, l: LineForm): number | undefined {
  const item = lineItem(doc, l);
  if (!item) return undefined;
  const tierPrice = priceFor(item, tierOf(doc, form));
  if (!(tierPrice > 0)) return undefined;
  return Math.abs(amountValue(l.price) - tierPrice) > 0.001 ? tierPrice : undefined;
}

// ---- building the form -------------------------------------------------------------------

function nextKey(lines: readonly LineForm[]): number {
  let max = 0;
  for (const l of lines) if (l.key > max) max = l.key;
  return max + 1;
}

/** An empty line; with a default code it is typed in as a clerk would, and the line fills. */
export function newLine(doc: FactoryDoc, key: number, defaultCode: string, tier: Pricing): LineForm {
  const line = blankLine(key);
  if (!defaultCode) return line;
  return { ...fillByCode(doc, line, defaultCode, tier), auto: codeDigits(defaultCode) };
}

export function emptyForm(doc: FactoryDoc, defaultCode: string, kind?: 'purchase'): InvoiceForm {
  if (kind === 'purchase') {
    return { ...emptyForm(doc, ''), kind, no: '', lines: [newLine(doc, 1, '', 'buy')] };
  }
  return {
    custCode: '',
    name: '',
    cash: false,
    lines: [newLine(doc, 1, defaultCode, 3)],
    disc: '',
    vat: false,
    transport: '',
    down: '',
    note: '',
    pay: CASH_PICK,
  };
}

/** The editor opened on a saved invoice. */
export function formFromInvoice(doc: FactoryDoc, inv: Invoice): InvoiceForm {
  const c = customerById(doc, inv.custId);
  const lines: LineForm[] = (Array.isArray(inv.lines) ? inv.lines : []).filter(Boolean).map((s, i) => {
    const l: LineForm = {
      key: i + 1,
      code: typeof s.code === 'string' ? s.code : s.code === undefined ? '' : String(s.code),
      qty: field(s.qty),
      w: field(s.w),
      l: field(s.l),
      h: field(s.h),
      dens: String(s.dens ?? ''),
      price: field(s.price),
      disc: field(s.disc),
      kept: true,
    };
    if (s.u) l.u = s.u;
    else if (s.m === 2 || s.m === 3) l.m = s.m;
    return l;
  });
  return {
    custId: c ? c.id : undefined,
    custCode: c ? String(customerCode(doc, c)) : '',
    name: c ? String(c.name ?? '') : '',
    cash: inv.cash === true,
    lines: lines.length ? lines : [blankLine(1)],
    disc: field(inv.disc),
    vat: inv.vat === true,
    transport: field(inv.transport),
    down: inv.cash ? '' : field(inv.down),
    note: String(inv.note ?? ''),
    pay: pickFromRecord(inv),
  };
}

/** A customer's standing discount on each invoice, as the discount input shows it. */
export function invoiceDiscountOf(c: Customer | undefined): string {
  if (!c || c.dtype === 'month') return '';
  return field(c.disc);
}

/**
 * Choosing a customer (or clearing the choice): lines are re-priced for the new tier, and on a
 * new invoice the discount input takes the customer's per-invoice discount.
 */
export function chooseCustomer(doc: FactoryDoc, form: InvoiceForm, c: Customer | undefined, isNew: boolean): InvoiceForm {
  if (form.kind === 'purchase') {
    if (!c) return { ...form, custId: undefined };
    return { ...form, custId: c.id, custCode: String(partyCodeNumber(doc, 'suppliers', c as PartyRecord)), name: String(c.name ?? '') };
  }
  const lines = repriceLines(doc, form.lines, tierOf(doc, form), customerTier(c));
  if (!c) return { ...form, custId: undefined, lines };
  const out: InvoiceForm = { ...form, custId: c.id, custCode: String(customerCode(doc, c)), name: String(c.name ?? ''), lines };
  if (isNew) out.disc = invoiceDiscountOf(c);
  return out;
}

/** The code input: the unarchived customer with that code is chosen; no match clears the choice. */
export function typeCustomerCode(doc: FactoryDoc, form: InvoiceForm, typed: string, isNew: boolean): InvoiceForm {
  const digits = codeDigits(typed);
  const c = form.kind === 'purchase' ? (partyByCode(doc, 'suppliers', digits) as Customer | undefined) : customerByCode(doc, digits);
  if (c) return chooseCustomer(doc, { ...form, custCode: digits }, c, isNew);
  const cleared = form.custId === undefined ? form : { ...chooseCustomer(doc, form, undefined, isNew), name: '' };
  return { ...cleared, custCode: digits };
}

/** Typing a name clears the choice; suggestions then offer customers to pick. */
export function typeCustomerName(doc: FactoryDoc, form: InvoiceForm, typed: string, isNew: boolean): InvoiceForm {
  const base = form.custId === undefined ? form : chooseCustomer(doc, form, undefined, isNew);
  return { ...base, name: typed };
}

/** One keystroke in a line cell. */
export function setLineField(doc: FactoryDoc, form: InvoiceForm, index: number, f: LineField, value: string): InvoiceForm {
  const old = form.lines[index];
  if (!old) return form;
  const tier = tierOf(doc, form);
  let line: LineForm;
  if (f === 'code') line = fillByCode(doc, old, value, tier);
  else if (f === 'dens') line = fillByName(doc, old, value, tier);
  else line = { ...old, [f]: value };
  const lines = form.lines.slice();
  lines[index] = line;
  return { ...form, lines };
}

export function appendLine(doc: FactoryDoc, form: InvoiceForm, defaultCode: string): InvoiceForm {
  return { ...form, lines: [...form.lines, newLine(doc, nextKey(form.lines), defaultCode, tierOf(doc, form))] };
}

// ---- the invoice built from the form ----------------------------------------------------

/** The stored line a row gives: numbers read from the inputs (empty = 0), shape by its item. */
export function lineRecord(doc: FactoryDoc, l: LineForm): InvoiceLine {
  const item = lineItem(doc, l);
  const own = l.u ? { u: l.u } : l.m ? { m: l.m } : {};
  // A saved line keeps the shape it was stored with, even when its item's category changed since.
  const shape = l.kept ? own : item ? lineShape(doc, item) : own;
  const out: InvoiceLine = {
    dens: item ? item.name : l.dens,
    qty: amountValue(l.qty),
    w: amountValue(l.w),
    l: amountValue(l.l),
    h: amountValue(l.h),
    price: amountValue(l.price),
    disc: amountValue(l.disc),
  };
  if (l.code) out.code = l.code;
  if (shape.u) {
    out.u = shape.u;
    out.w = 0;
    out.l = 0;
    out.h = 0;
  } else if (shape.m) {
    out.m = shape.m;
    if (shape.m === 3) out.h = 0;
  }
  return out;
}

/**
 * The customer's balance before this invoice. Editing with the same customer keeps the frozen
 * figure and only follows a changed opening balance; otherwise it is the balance now, leaving
 * the edited invoice out.
 */
export function previousBalance(doc: FactoryDoc, c: Customer, editing?: Invoice): number {
  if (editing && Number(editing.custId) === Number(c.id)) return num(editing.prev) - num(editing.op) + num(c.opening);
  // A busy customer has thousands of ledger lines; the figure stands until the document changes,
  // so keystrokes in a line reuse it.
  let byCustomer = balanceCache.get(doc);
  if (!byCustomer) balanceCache.set(doc, (byCustomer = new Map()));
  const key = c.id + ':' + (editing ? editing.id : '');
  let balance = byCustomer.get(key);
  if (balance === undefined) {
    balance = customerBalance(doc, c, editing ? { exceptInvoice: Number(editing.id) } : {});
    byCustomer.set(key, balance);
  }
  return balance;
}

const balanceCache = new WeakMap<FactoryDoc, Map<string, number>>();

/** The invoice record the form stands for on this document: every line, nothing dropped yet. */
export interface InvoiceBuild {
  inv: Invoice;
  totals: InvoiceTotals;
  customer?: Customer;
  /** amount paid now: the total for a cash sale, else the down payment typed */
  paidNow: number;
  /** "إجمالي الحساب": total + previous balance − paid now */
  account: number;
}

export function buildInvoice(doc: FactoryDoc, form: InvoiceForm, ctx: EditorContext): InvoiceBuild {
  const customer = form.custId === undefined ? undefined : customerById(doc, form.custId);
  const lines = form.lines.map((l) => lineRecord(doc, l));
  const base = {
    lines,
    disc: amountValue(form.disc),
    vat: form.vat,
    transport: amountValue(form.transport),
  };
  const totals = invoiceTotals(base);
  const paidNow = form.cash ? totals.total : amountValue(form.down);
  const prev = customer ? previousBalance(doc, customer, ctx.editing) : 0;
  const ed = ctx.editing;
  const inv: Invoice = {
    id: ed ? ed.id : takeIds(doc, 1).ids[0],
    no: ed ? ed.no : nextInvoiceNo(doc, ctx.series),
    custId: customer ? customer.id : -1,
    date: ed ? ed.date : ctx.today,
    cash: form.cash,
    ...base,
    prev,
    op: num(customer?.opening),
    down: paidNow,
    note: form.note.trim(),
  };
  const ser = ed ? ed.ser : ctx.series === 'n' ? undefined : ctx.series;
  if (ser) inv.ser = ser;
  const tpl = ed ? ed.tpl : factoryTemplate(doc) === 'tobrin' ? 'tobrin' : undefined;
  if (tpl) inv.tpl = tpl;
  // Method fields describe the money paid now; without any there is nothing to describe.
  if (paidNow > 0) Object.assign(inv, pickFields(form.pay));
  return { inv, totals, customer, paidNow, account: totals.total + prev - paidNow };
}

/** Typed names that match no item, each with the price of its first line. */
export function unknownNames(doc: FactoryDoc, form: InvoiceForm): { name: string; price: number }[] {
  const out: { name: string; price: number }[] = [];
  for (const l of form.lines) {
    const name = l.dens.trim();
    if (!name || lineItem(doc, l) || out.some((x) => x.name === name)) continue;
    out.push({ name, price: amountValue(l.price) });
  }
  return out;
}

/** Saving needs a customer, a total above 0, and on a new invoice only names of items. */
export function canSave(doc: FactoryDoc, form: InvoiceForm, build: InvoiceBuild, isNew: boolean): boolean {
  return saveBlocker(doc, form, build, isNew) === null;
}

/** Why the invoice cannot be saved yet, in the clerk's words; null when it can. */
export function saveBlocker(doc: FactoryDoc, form: InvoiceForm, build: InvoiceBuild, isNew: boolean): string | null {
  if (!build.customer) return form.kind === 'purchase' ? 'اختار المورد الأول' : 'اختار العميل الأول';
  if (!(build.totals.total > 0)) return 'اكتب سطر فيه عدد وسعر الأول';
  if (isNew && unknownNames(doc, form).length > 0) return 'ضيف الأصناف اللي باللون الأحمر الأول';
  return null;
}

/**
 * The save: built again on the document being saved, so the number, the id and the previous
 * balance are those of that document. A new invoice keeps only lines with an amount; an edit
 * keeps its id, number, series, date and template. Nothing is written when the form cannot be
 * saved on that document.
 */
export function saveInvoice(form: InvoiceForm, ctx: Omit<EditorContext, 'editing'> & { editingId?: number }): Change {
  return (doc: FactoryDoc): FactoryDoc => {
    const list = Array.isArray(doc.invoices) ? doc.invoices : [];
    const editing = ctx.editingId === undefined ? undefined : recordById(list, ctx.editingId);
    if (ctx.editingId !== undefined && !editing) return doc;
    const build = buildInvoice(doc, form, { series: ctx.series, today: ctx.today, editing });
    if (!canSave(doc, form, build, !editing)) return doc;
    const lines = build.inv.lines.filter((l) => lineAmount(l) > 0);
    if (editing) {
      const inv: Invoice = { ...build.inv, lines, id: editing.id, no: editing.no, date: editing.date };
      if (editing.by !== undefined) inv.by = editing.by;
      const at = list.indexOf(editing);
      const copy = list.slice();
      copy[at] = inv;
      return { ...doc, invoices: copy };
    }
    const inv: Invoice = { ...build.inv, lines };
    return { ...doc, invoices: [...list, inv], next: inv.id + 1 };
  };
}

/** A phone keystroke is written to the customer at once. */
export function setCustomerPhone(custId: number, phone: string): Change {
  return (doc: FactoryDoc): FactoryDoc => {
    const list = Array.isArray(doc.customers) ? doc.customers : [];
    const at = list.findIndex((c) => c && c.id === custId);
    if (at < 0 || list[at].phone === phone) return doc;
    const copy = list.slice();
    copy[at] = { ...list[at], phone };
    return { ...doc, customers: copy };
  };
}

// ---- customer suggestions ----------------------------------------------------------------

/** Up to 8 unarchived customers whose name holds the text as search reads it, in register order. */
export function customerSuggestions(doc: FactoryDoc, text: string, limit = 8): Customer[] {
  return partySuggestions(doc, 'customers', text, limit) as Customer[];
}

/** The "+ إضافة عميل جديد" button shows while no customer bears exactly the typed name. */
export function offersNewCustomer(doc: FactoryDoc, text: string): boolean {
  const t = text.trim();
  if (!t) return false;
  return !(Array.isArray(doc.customers) ? doc.customers : []).some((c) => c && String(c.name ?? '').trim() === t);
}

// ---- Enter --------------------------------------------------------------------------------

/** What the Enter rule needs to know of one field of the form, in page order. */
export interface FieldInfo {
  /** the line row the field sits in */
  line?: number;
  label: string;
  placeholder: string;
  empty: boolean;
  /** visible, enabled, writable, not a checkbox */
  usable: boolean;
  phone?: boolean;
}

export type EnterMove =
  | { to: 'field'; index: number }
  | { to: 'nextLine'; line: number; append: boolean }
  | { to: 'button' }
  | { to: 'stay' };

/** A field Enter would stop at: usable, still empty, not a discount, not prefilled by placeholder. */
function wanted(f: FieldInfo): boolean {
  return f.usable && f.empty && !f.label.includes('خصم') && f.placeholder !== '0' && !f.phone;
}

/**
 * Where Enter goes from field `from`. Inside a line: the next wanted field of that line, else the
 * first field of the next line (appending one after the last). Elsewhere, with the factory-group
 * behaviour: the next wanted field of the form, else its first button.
 */
export function enterMove(fields: readonly FieldInfo[], from: number, lastLine: number, formWide: boolean): EnterMove {
  const cur = fields[from];
  if (!cur) return { to: 'stay' };
  if (cur.line !== undefined) {
    for (let i = from + 1; i < fields.length && fields[i].line === cur.line; i++) if (wanted(fields[i])) return { to: 'field', index: i };
    return { to: 'nextLine', line: cur.line + 1, append: cur.line >= lastLine };
  }
  if (!formWide) return { to: 'stay' };
  for (let i = from + 1; i < fields.length; i++) if (wanted(fields[i])) return { to: 'field', index: i };
  return { to: 'button' };
}

// ---- the suggestion list's keys ---------------------------------------------------------

/** What a key does in the name field while its suggestions show (null: the key is not theirs). */
export type PickerStep = { active: number } | { choose: number } | { close: true };

/**
 * ↓/↑ move through the `count` options (wrapping; -1 is none), Enter takes the highlighted one,
 * Escape closes the list. Enter with none highlighted keeps its usual meaning.
 */
export function pickerKey(key: string, active: number, count: number): PickerStep | null {
  if (count <= 0) return null;
  if (key === 'ArrowDown') return { active: active < 0 || active >= count - 1 ? 0 : active + 1 };
  if (key === 'ArrowUp') return { active: active <= 0 ? count - 1 : active - 1 };
  if (key === 'Enter') return active >= 0 && active < count ? { choose: active } : null;
  if (key === 'Escape') return { close: true };
  return null;
}
