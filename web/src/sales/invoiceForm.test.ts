import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { isPaid } from './invoice';
import {
  appendLine,
  buildInvoice,
  chooseCustomer,
  customerSuggestions,
  emptyForm,
  enterMove,
  formFromInvoice,
  offersNewCustomer,
  repriceLines,
  saveInvoice,
  setLineField,
  typeCustomerCode,
  typeCustomerName,
  unknownNames,
  type FieldInfo,
  type InvoiceForm,
  type LineField,
  type LineForm,
} from './invoiceForm';
import { customerBalance } from '../parties/ledger';
import { CASH_PICK } from '../data/payment-methods';
import type { Customer, Invoice } from '../data/records';

const TODAY = '2026-05-10';

// Items: a cubic-metre foam with tiers, a by-width item (method 2), a unit item (method 4),
// a by-width item without height (method 3), and an item without a stored code.
function factory(over: Partial<FactoryDoc> = {}): FactoryDoc {
  return {
    ...normalizeDoc({}),
    next: 100,
    categories: [
      { id: 1, name: 'بالعرض', calc: 2 },
      { id: 2, name: 'قطع', calc: 4 },
      { id: 3, name: 'عرض بدون ارتفاع', calc: 3 },
    ],
    types: [
      { id: 5, name: 'فوم كثافة 20', code: 1, price: 4000, tiers: [3500, 3800, null, 4200, 4500], buy: 3000 },
      { id: 6, name: 'مرتبة سوست', code: 2, price: 90, cat: 1, buy: 60 },
      { id: 7, name: 'مخدة', code: 3, price: 120, cat: 2, unit: 'قطعة' },
      { id: 8, name: 'سفنجة عرض', code: 4, price: 50, cat: 3 },
      { id: 9, name: 'لباد', price: 30 },
    ],
    customers: [
      { id: 10, name: 'محمود سعيد', phone: '0100', code: 1, tier: 1, opening: 1000, disc: 5, dtype: 'inv', limit: 20000 },
      { id: 11, name: 'محل النور', phone: '', code: 2, tier: 4 },
      { id: 12, name: 'شهري', code: 3, disc: 7, dtype: 'month' },
      { id: 13, name: 'مؤرشف', code: 4, arch: true },
    ],
    ...over,
  };
}

const type = (doc: FactoryDoc, form: InvoiceForm, index: number, values: Partial<Record<LineField, string>>): InvoiceForm =>
  Object.entries(values).reduce((f, [k, v]) => setLineField(doc, f, index, k as LineField, v as string), form);

/** The clerk's three lines for customer 1: cubic metres, by width, per unit. */
function threeLines(doc: FactoryDoc): InvoiceForm {
  let f = typeCustomerCode(doc, emptyForm(doc, ''), '1', true);
  f = type(doc, f, 0, { code: '1', qty: '3', w: '200', l: '160', h: '20', disc: '10' });
  f = appendLine(doc, f, '');
  f = type(doc, f, 1, { code: '2', qty: '2', w: '160' });
  f = appendLine(doc, f, '');
  f = type(doc, f, 2, { code: '3', qty: '5' });
  f = appendLine(doc, f, '');
  return { ...f, vat: true, transport: '150', down: '2000', note: '  تسليم بكرة ', pay: { method: 'cheque', who: 'ناجي', chq: ' 7788 ', due: '2026-06-01' } };
}

describe('building and saving a new invoice', () => {
  it('stores exactly the record the form stands for, numbered and priced on the saved document', () => {
    const doc = factory({ invoices: [{ id: 50, no: 2004, ser: 'f', custId: 10, date: '2026-04-01', lines: [{ dens: 'مخدة', qty: 10, w: 0, l: 0, h: 0, price: 100, disc: 0, u: 'قطعة' }], down: 400 }] });
    const form = threeLines(doc);
    const saved = saveInvoice(form, { series: 'f', today: TODAY })(doc);
    // tier 1 price 3500: 0.64 m³ × 3500 × 0.9 × 3 = 6048; by width 1.6 × 90 × 2 = 288; 5 × 120 = 600
    // subtotal 6936, customer discount 5% → 6589.2, tax 922.488, transport 150 → 7662
    expect(saved.invoices.at(-1)).toEqual({
      id: 100,
      no: 2005,
      ser: 'f',
      custId: 10,
      date: TODAY,
      cash: false,
      lines: [
        { dens: 'فوم كثافة 20', code: '1', qty: 3, w: 200, l: 160, h: 20, price: 3500, disc: 10 },
        { dens: 'مرتبة سوست', code: '2', qty: 2, w: 160, l: 0, h: 0, price: 90, disc: 0, m: 2 },
        { dens: 'مخدة', code: '3', qty: 5, w: 0, l: 0, h: 0, price: 120, disc: 0, u: 'قطعة' },
      ],
      disc: 5,
      vat: true,
      transport: 150,
      // opening 1000 + earlier invoice 1000 − its down payment 400
      prev: 1600,
      op: 1000,
      down: 2000,
      note: 'تسليم بكرة',
      who: 'ناجي',
      pm: 'cheque',
      chq: '7788',
      due: '2026-06-01',
    } satisfies Invoice);
    expect(saved.next).toBe(101);
    expect(customerBalance(saved, saved.customers[0])).toBe(1600 + 7662 - 2000);
  });

  it('takes a fresh number for each save of the same form', () => {
    const doc = factory();
    const form = threeLines(doc);
    const save = saveInvoice(form, { series: 'n', today: TODAY });
    const twice = save(save(doc));
    expect(twice.invoices.map((i) => [i.id, i.no, 'ser' in i])).toEqual([
      [100, 2001, false],
      [101, 2002, false],
    ]);
    // the second invoice's previous balance counts the first
    expect(twice.invoices[1].prev).toBe(customerBalance(twice, twice.customers[0], { exceptInvoice: 101 }));
  });

  it('a cash sale stores its total as the down payment and is paid', () => {
    const doc = factory();
    const form = { ...threeLines(doc), cash: true, down: '', pay: CASH_PICK };
    const saved = saveInvoice(form, { series: 'n', today: TODAY })(doc);
    const inv = saved.invoices[0];
    expect(inv.down).toBe(7662);
    expect(isPaid(saved, inv)).toBe(true);
    expect('pm' in inv || 'who' in inv).toBe(false);
  });

  it('stores no payment fields without money paid now, and "tobrin" under that template', () => {
    const doc = factory({ brand: { template: 'tobrin' } as FactoryDoc['brand'] });
    const form = { ...threeLines(doc), down: '' };
    const inv = saveInvoice(form, { series: 's', today: TODAY })(doc).invoices[0];
    expect(inv).toMatchObject({ ser: 's', tpl: 'tobrin', down: 0 });
    expect(['who', 'pm', 'chq', 'due'].filter((k) => k in inv)).toEqual([]);
  });

  it.each<[string, (doc: FactoryDoc) => InvoiceForm]>([
    ['no customer', (d) => ({ ...threeLines(d), custId: undefined })],
    ['a total of 0', (d) => typeCustomerCode(d, emptyForm(d, '1'), '1', true)],
    ['a name that is no item', (d) => type(d, threeLines(d), 3, { dens: 'صنف غريب', qty: '1', price: '10' })],
    ['a customer deleted meanwhile', (d) => ({ ...threeLines(d), custId: 99 })],
  ])('writes nothing with %s', (_name, make) => {
    const doc = factory();
    expect(saveInvoice(make(doc), { series: 'n', today: TODAY })(doc)).toBe(doc);
  });

  it('lists each unknown name once with the price of its first line', () => {
    const doc = factory();
    let f = type(doc, emptyForm(doc, ''), 0, { dens: 'صنف غريب', price: '15' });
    f = type(doc, appendLine(doc, f, ''), 1, { dens: 'صنف غريب', price: '99' });
    f = type(doc, appendLine(doc, f, ''), 2, { dens: 'مخ' });
    expect(unknownNames(doc, f)).toEqual([{ name: 'صنف غريب', price: 15 }]);
  });
});

describe('editing a saved invoice', () => {
  const base = () => {
    const doc = factory();
    const saved = saveInvoice(threeLines(doc), { series: 'f', today: '2026-04-01' })(doc);
    const receipts = [{ id: 200, invId: 100, amount: 500, date: '2026-04-02' }];
    return { ...saved, receipts, next: 201 };
  };

  it('keeps id, number, series and date, and follows a changed opening balance', () => {
    const doc = base();
    const raised = { ...doc, customers: doc.customers.map((c) => (c.id === 10 ? { ...c, opening: 1500 } : c)) };
    const stored = raised.invoices[0];
    const form = type(raised, formFromInvoice(raised, stored), 2, { qty: '6' });
    const edited = saveInvoice(form, { series: 'n', today: TODAY, editingId: 100 })(raised);
    const inv = edited.invoices[0];
    expect(inv).toMatchObject({ id: 100, no: 2001, ser: 'f', date: '2026-04-01', prev: stored.prev! + 500, op: 1500 });
    expect(inv.lines[2].qty).toBe(6);
    expect(edited.receipts).toBe(raised.receipts);
    expect(edited.invoices).toHaveLength(1);
  });

  it('recomputes the previous balance for another customer, leaving the invoice out', () => {
    const doc = base();
    const form = chooseCustomer(doc, formFromInvoice(doc, doc.invoices[0]), doc.customers[1], false);
    const inv = saveInvoice(form, { series: 'f', today: TODAY, editingId: 100 })(doc).invoices[0];
    expect(inv).toMatchObject({ custId: 11, prev: 0, op: 0, disc: 5 });
  });

  it("keeps saved lines' shapes after their items' categories changed, until the item is typed again", () => {
    const doc = base();
    const stored = doc.invoices[0];
    // The m³ item joins the per-piece category; the by-width one becomes m³ (no category).
    const moved = {
      ...doc,
      types: doc.types.map((t) => (t.id === 5 ? { ...t, cat: 2, unit: 'قطعة' } : t.id === 6 ? { ...t, cat: undefined } : t)),
    };
    const ctx = { series: 'f' as const, today: TODAY, editing: stored };
    const untouched = buildInvoice(moved, formFromInvoice(moved, stored), ctx);
    expect(untouched.inv).toEqual(stored);
    const touched = type(moved, formFromInvoice(moved, stored), 0, { qty: '4' });
    const kept = buildInvoice(moved, touched, ctx).inv.lines[0];
    expect([kept.qty, kept.w, kept.l, kept.h, kept.u]).toEqual([4, 200, 160, 20, undefined]);
    const retyped = type(moved, formFromInvoice(moved, stored), 0, { code: '1' });
    expect(buildInvoice(moved, retyped, ctx).inv.lines[0]).toMatchObject({ u: 'قطعة', w: 0, l: 0, h: 0 });
  });

  it('reads a saved record back into the same form values', () => {
    const doc = base();
    const stored = doc.invoices[0];
    const again = buildInvoice(doc, formFromInvoice(doc, stored), { series: 'f', today: TODAY, editing: stored }).inv;
    expect(again).toEqual(stored);
  });
});

describe('filling lines', () => {
  const doc = factory();
  const blank = emptyForm(doc, '');

  it.each<[string, Partial<Record<LineField, string>>, Partial<LineForm>]>([
    ['a code in Eastern Arabic digits', { code: '۳' }, { code: '3', dens: 'مخدة', price: '120', u: 'قطعة' }],
    ['a by-width code', { code: '٢' }, { dens: 'مرتبة سوست', price: '90', m: 2 }],
    ['an item without a stored code is not found by its id', { code: '9' }, { code: '9', dens: '', price: '' }],
    ['a unique prefix fills the code too', { dens: 'لب' }, { dens: 'لب', price: '30', code: '' }],
    ['an exact name', { dens: 'سفنجة عرض' }, { code: '4', price: '50', m: 3 }],
    ['a one-letter prefix fills nothing', { dens: 'م' }, { dens: 'م', price: '', code: '' }],
  ])('%s', (_name, values, expected) => {
    expect(type(doc, blank, 0, values).lines[0]).toMatchObject(expected);
  });

  it('a code typed on to one that names no item takes back what the shorter code filled', () => {
    const typed = type(doc, blank, 0, { code: '3', qty: '2' });
    expect(type(doc, typed, 0, { code: '37' }).lines[0]).toEqual({ key: 1, code: '37', qty: '2', w: '', l: '', h: '', dens: '', price: '', disc: '' });
    const named = type(doc, blank, 0, { dens: 'اسم بخط اليد', code: '37' });
    expect(named.lines[0].dens).toBe('اسم بخط اليد');
  });

  it('puts the tab default code into each new empty line', () => {
    const f = appendLine(doc, emptyForm(doc, '1'), '1');
    expect(f.lines.map((l) => [l.key, l.code, l.dens, l.auto])).toEqual([
      [1, '1', 'فوم كثافة 20', '1'],
      [2, '1', 'فوم كثافة 20', '1'],
    ]);
  });

  it('lines of a unit item store no dimensions, and method 3 no height', () => {
    const f = type(doc, type(doc, appendLine(doc, blank, ''), 0, { code: '3', qty: '2', w: '90', l: '190', h: '5' }), 1, { code: '4', qty: '1', w: '90', l: '190', h: '5' });
    const { lines } = buildInvoice(doc, f, { series: 'n', today: TODAY }).inv;
    expect(lines.map((l) => [l.w, l.l, l.h])).toEqual([
      [0, 0, 0],
      [90, 190, 0],
    ]);
  });
});

describe('choosing the customer', () => {
  const doc = factory();
  const withFoam = (price?: string) => {
    let f = type(doc, emptyForm(doc, ''), 0, { code: '1' });
    if (price !== undefined) f = type(doc, f, 0, { price });
    return f;
  };

  it.each([
    // line price before choosing, tier-1 customer chosen → price after
    ['still the retail price', undefined, '3500'],
    ['emptied', '', '3500'],
    ['typed by hand', '3999', '3999'],
  ])('re-prices a line whose price is %s', (_name, price, after) => {
    expect(typeCustomerCode(doc, withFoam(price), '1', true).lines[0].price).toBe(after);
  });

  it('moves lines from the old tier price to the new one and leaves prefix-named lines', () => {
    const lines = [
      { key: 1, code: '', qty: '', w: '', l: '', h: '', dens: 'فوم كثافة 20', price: '3500', disc: '' },
      { key: 2, code: '', qty: '', w: '', l: '', h: '', dens: 'فوم كثافة', price: '3500', disc: '' },
    ];
    expect(repriceLines(doc, lines, 1, 4).map((l) => l.price)).toEqual(['4200', '3500']);
  });

  it.each<[string, string, Partial<InvoiceForm>]>([
    ['a per-invoice discount', '1', { custId: 10, name: 'محمود سعيد', disc: '5' }],
    ['no discount', '٢', { custId: 11, custCode: '2', disc: '' }],
    ['a monthly discount is not put on the invoice', '3', { custId: 12, disc: '' }],
    ['an archived customer is not found', '4', { custId: undefined, custCode: '4', disc: '9' }],
  ])('by code: %s', (_name, code, expected) => {
    const f = typeCustomerCode(doc, { ...emptyForm(doc, ''), disc: '9' }, code, true);
    expect({ ...f, custId: f.custId }).toMatchObject(expected);
  });

  it('keeps the discount when the customer of a saved invoice changes', () => {
    const f = typeCustomerCode(doc, { ...emptyForm(doc, ''), disc: '9' }, '1', false);
    expect(f.disc).toBe('9');
  });

  it('typing in the name clears the choice and returns lines to the retail price', () => {
    const chosen = typeCustomerCode(doc, withFoam(), '1', true);
    const typed = typeCustomerName(doc, chosen, 'محمود', true);
    expect([typed.custId, typed.name]).toEqual([undefined, 'محمود']);
    expect(typed.lines[0].price).toBe('4000');
  });

  it('a code that matches nobody clears a chosen customer', () => {
    const chosen = typeCustomerCode(doc, emptyForm(doc, ''), '1', true);
    const f = typeCustomerCode(doc, chosen, '17', true);
    expect([f.custId, f.custCode, f.name]).toEqual([undefined, '17', '']);
  });
});

describe('Enter', () => {
  const f = (over: Partial<FieldInfo>): FieldInfo => ({ label: '', placeholder: '', empty: true, usable: true, ...over });
  // customer code, name, phone, line 0: code qty disc, line 1: code qty, invoice discount, transport, cheque no.
  const fields = (over: Record<number, Partial<FieldInfo>> = {}): FieldInfo[] =>
    [
      f({ label: 'كود العميل', empty: false }),
      f({ label: 'المطلوب من السيد' }),
      f({ label: 'التليفون', phone: true }),
      f({ line: 0, label: 'الكود', empty: false }),
      f({ line: 0, label: 'العدد' }),
      f({ line: 0, label: 'خصم%' }),
      f({ line: 1, label: 'الكود' }),
      f({ line: 1, label: 'العدد', usable: false }),
      f({ label: 'خصم %' }),
      f({ label: 'نقل', placeholder: '0' }),
      f({ label: 'رقم الشيك (اختياري)' }),
    ].map((x, i) => ({ ...x, ...over[i] }));

  it.each<[string, FieldInfo[], number, boolean, ReturnType<typeof enterMove>]>([
    ['from a line cell to the next empty cell of the line', fields(), 3, true, { to: 'field', index: 4 }],
    ['past a discount cell to the next line', fields(), 4, true, { to: 'nextLine', line: 1, append: false }],
    ['from the last line, appending one', fields(), 6, true, { to: 'nextLine', line: 2, append: true }],
    ['from the form past the phone and a filled cell', fields(), 1, true, { to: 'field', index: 4 }],
    ['from the form into an empty line cell', fields({ 3: { empty: true } }), 1, true, { to: 'field', index: 3 }],
    ['past discount and "0" fields', fields(), 8, true, { to: 'field', index: 10 }],
    ['from the last field to the first button', fields(), 10, true, { to: 'button' }],
    ['nowhere outside the factory group', fields(), 1, false, { to: 'stay' }],
  ])('%s', (_name, list, from, wide, move) => {
    expect(enterMove(list, from, 1, wide)).toEqual(move);
  });
});

describe('customer suggestions', () => {
  it('offers up to 8 unarchived customers and a new one unless the name exists', () => {
    const many: Customer[] = Array.from({ length: 12 }, (_, i) => ({ id: 300 + i, name: 'عميل ' + i, code: 300 + i, arch: i === 0 }));
    const doc = factory({ customers: many });
    expect(customerSuggestions(doc, 'عميل').map((c) => c.id)).toEqual([301, 302, 303, 304, 305, 306, 307, 308]);
    expect([offersNewCustomer(doc, ' عميل 3 '), offersNewCustomer(doc, 'عميل'), offersNewCustomer(doc, ' ')]).toEqual([false, true, false]);
  });
});
