import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import { CASH_PICK } from '../data/payment-methods';
import { DERIVED_FIELDS, pricesAllowed } from '../data/permissions';
import type { FactoryDoc } from '../data/types';
import type { InvoiceLine } from '../data/records';
import { supplierBalance } from '../parties/ledger';
import { deleteParty, partyHasMovements } from '../parties/parties';
import { emptyForm, setLineField, typeCustomerCode, type InvoiceForm } from '../sales/invoiceForm';
import { derivedPurchaseItems } from './purchaseItems';
import { filterPurchases, NO_PURCHASE_FILTERS, purchaseDocName, purchaseSheet, purchaseSums } from './purchaseList';
import {
  addPayout,
  addSupplier,
  buildPurchase,
  purchaseItem,
  quickPurchase,
  savePurchase,
  supplierHistory,
  type PurchaseRecord,
} from './purchases';

const line = (over: Partial<InvoiceLine>): InvoiceLine => ({ dens: 'صنف', qty: 0, w: 0, l: 0, h: 0, price: 0, disc: 0, ...over });

describe('purchase items', () => {
  it.each([
    ['10 × 200 × 100 × 10 at 500 per m³', line({ qty: 10, w: 200, l: 100, h: 10, price: 500 }), 'م³', 2, 500],
    ['2 × 160 by width at 90', line({ qty: 2, w: 160, price: 90, m: 3 }), 'قطعة', 2, 144],
    ['5 pieces at 120 less 5 %', line({ qty: 5, price: 120, disc: 5, u: 'قطعة' }), 'قطعة', 5, 114],
    ['3 × 200 × 160 × 20 at 4,000 less 10 %', line({ qty: 3, w: 200, l: 160, h: 20, price: 4000, disc: 10 }), 'م³', 1.92, 3600],
    ['a kilo line keeps its unit', line({ qty: 12.5, price: 40, u: 'كيلو' }), 'كيلو', 12.5, 40],
  ])('%s', (_name, l, unit, qty, price) => {
    expect(purchaseItem(l)).toEqual({ name: 'صنف', unit, qty, price });
  });
});

// One supplier, one unit item bought at 100, the counter at 100.
const base = (): FactoryDoc => ({
  ...normalizeDoc({}),
  next: 100,
  suppliers: [{ id: 1, name: 'مورد الخامات', phone: '' }],
  types: [{ id: 2, name: 'خامة', code: 3, buy: 100, unit: 'قطعة' }],
});

/** The purchase form as a clerk fills it: supplier by code, one line of ten at the buying price. */
function tenPieces(doc: FactoryDoc, over: Partial<InvoiceForm> = {}): InvoiceForm {
  let f = typeCustomerCode(doc, emptyForm(doc, '', 'purchase'), '1', true);
  f = setLineField(doc, f, 0, 'code', '3');
  f = setLineField(doc, f, 0, 'qty', '10');
  return { ...f, ...over };
}

describe('saving a purchase', () => {
  it.each([
    ['cash 1,000 keeps the balance', { cash: true }, 1000, 0],
    ['1,000 with 300 down adds 700', { down: '300' }, 300, 700],
    ['1,000 on credit adds 1,000', {}, 0, 1000],
  ])('%s', (_name, over, paid, rise) => {
    const doc = base();
    const before = supplierBalance(doc, doc.suppliers[0]);
    const after = savePurchase(tenPieces(doc, { ...over, pay: { ...CASH_PICK, who: 'سامح' } }), '2026-12-19')(doc);
    const p = after.purchases[0] as PurchaseRecord;
    expect(p).toMatchObject({ id: 100, suppId: 1, date: '2026-12-19', no: '', amount: 1000, paid, prev: 0 });
    expect(p.items).toEqual([{ name: 'خامة', unit: 'قطعة', qty: 10, price: 100 }]);
    expect(p.note).toBe('خامة');
    // method fields describe money paid on receipt only
    expect(p.who).toBe(paid > 0 ? 'سامح' : undefined);
    expect(after.next).toBe(101);
    expect(supplierBalance(after, after.suppliers[0]) - before).toBe(rise);
  });

  it('keeps the typed note apart from the item names, and the number trimmed', () => {
    const doc = base();
    const p = savePurchase(tenPieces(doc, { note: 'وصلت ناقصة', no: ' 77 ' }), 'd')(doc).purchases[0] as PurchaseRecord;
    expect([p.note, p.memo, p.no]).toEqual(['خامة', 'وصلت ناقصة', '77']);
  });

  it('stores the previous balance and writes nothing once the supplier is gone', () => {
    const doc = { ...base(), suppliers: [{ id: 1, name: 'مورد الخامات', opening: 250 }] };
    const form = tenPieces(doc);
    expect(buildPurchase(doc, form, 'd').rec.prev).toBe(250);
    const gone = { ...doc, suppliers: [] };
    expect(savePurchase(form, 'd')(gone)).toBe(gone);
  });

  it('proposes the buying price, 0 for an item without one', () => {
    const doc = { ...base(), types: [{ id: 2, name: 'خامة', code: 3, price: 500, buy: 90 }, { id: 4, name: 'كرتون', code: 5, price: 20 }] };
    let f = emptyForm(doc, '', 'purchase');
    f = setLineField(doc, f, 0, 'code', '3');
    expect(f.lines[0].price).toBe('90');
    f = setLineField(doc, f, 0, 'dens', 'كرت');
    expect(f.lines[0].price).toBe('');
  });
});

describe('the supplier card', () => {
  it.each([
    ['0', undefined],
    ['-50', undefined],
    ['abc', undefined],
    ['٢٥٠', 250],
    ['12.5', 12.5],
  ])('a quick amount of %s records %s', (text, amount) => {
    const doc = base();
    const change = quickPurchase(1, text, '', '2026-12-19');
    if (amount === undefined) return expect(change).toBeUndefined();
    expect(change!(doc).purchases).toEqual([{ id: 100, suppId: 1, amount, date: '2026-12-19', note: 'مشتريات' }]);
  });

  it('pays out with the picker and lists payouts and treasury payments among his purchases', () => {
    let doc = base();
    doc = addPayout(1, '400', { method: 'voda', who: '', chq: '', due: '' }, '2026-12-02')!(doc);
    expect(doc.payouts).toEqual([{ id: 100, suppId: 1, amount: 400, date: '2026-12-02', pm: 'voda' }]);
    doc = quickPurchase(1, '900', 'نايلون', '2026-12-01')!(doc);
    doc = { ...doc, cashbook: [{ id: 200, kind: 'out', suppId: 1, amount: 50, date: '2026-12-03' }, { id: 201, kind: 'in', suppId: 1, amount: 9, date: '2026-12-04' }] };
    expect(supplierHistory(doc, 1).map((e) => [e.kind, e.rec.id])).toEqual([
      ['cash', 200],
      ['payout', 100],
      ['purchase', 101],
    ]);
    expect(supplierBalance(doc, doc.suppliers[0])).toBe(900 - 400 - 50);
  });

  it('adds a supplier with the trimmed name and an opening only when it is a number not 0', () => {
    const cases: [string, number | undefined][] = [['1500', 1500], ['0', undefined], ['abc', undefined], ['', undefined]];
    for (const [opening, want] of cases) {
      const s = addSupplier({ name: '  ورشة <b>"x"</b> ', phone: '010', opening })(base()).suppliers[1];
      expect(s).toEqual({ id: 100, name: 'ورشة <b>"x"</b>', phone: '010', ...(want === undefined ? {} : { opening: want }) });
    }
    const doc = base();
    expect(addSupplier({ name: '  ', phone: '', opening: '' })(doc)).toBe(doc);
  });
});

describe('deleting a supplier', () => {
  it.each([
    ['nothing', {}, true],
    ['a purchase', { purchases: [{ id: 5, suppId: 1, amount: 1, date: 'd' }] }, false],
    ['a payout', { payouts: [{ id: 5, suppId: 1, amount: 1, date: 'd' }] }, false],
    ['a cashbook entry of either kind', { cashbook: [{ id: 5, kind: 'in', suppId: 1, amount: 1, date: 'd' }] }, false],
    ['a statement entry', { xst: [{ id: 5, kind: 'suppliers' as const, pid: 1, date: 'd', text: '', debit: 1, credit: 0 }] }, false],
    ["a customer's entry with his id", { xst: [{ id: 5, kind: 'customers' as const, pid: 1, date: 'd', text: '', debit: 1, credit: 0 }] }, true],
  ])('named by %s: deleted %s', (_n, over, deleted) => {
    // no opening here: a supplier owed one is kept whatever names him (the case below)
    const doc: FactoryDoc = { ...normalizeDoc({}), suppliers: [{ id: 1, name: 'س' }], ...over };
    expect(partyHasMovements(doc, 'suppliers', 1)).toBe(!deleted);
    expect(deleteParty('suppliers', 1)(doc).suppliers.length).toBe(deleted ? 0 : 1);
  });

  it('counts an opening balance as no movement, yet keeps a supplier who is owed one', () => {
    const doc: FactoryDoc = { ...normalizeDoc({}), suppliers: [{ id: 1, name: 'س', opening: 900 }] };
    expect(partyHasMovements(doc, 'suppliers', 1)).toBe(false);
    expect(deleteParty('suppliers', 1)(doc)).toBe(doc);
  });
});

describe('supplier balance from each source', () => {
  const doc: FactoryDoc = {
    ...normalizeDoc({}),
    suppliers: [{ id: 1, name: 'س', opening: 100 }, { id: 2, name: 'ص' }],
    purchases: [
      { id: 10, suppId: 1, amount: 1000, paid: 300, date: '2026-01-01' },
      { id: 11, suppId: 1, amount: 250, date: '2026-01-02', note: 'مشتريات' },
      { id: 12, suppId: 2, amount: 999, date: '2026-01-02' },
    ],
    payouts: [{ id: 20, suppId: 1, amount: 50, date: '2026-01-03' }],
    cashbook: [
      { id: 30, kind: 'out', suppId: 1, amount: 20, date: '2026-01-04' },
      { id: 31, kind: 'in', suppId: 1, amount: 7, date: '2026-01-04' },
    ],
    xst: [
      { id: 40, kind: 'suppliers', pid: 1, date: '2026-01-05', text: 'x', debit: 10, credit: 3 },
      { id: 41, kind: 'customers', pid: 1, date: '2026-01-05', text: 'x', debit: 500, credit: 0 },
    ],
  };
  it('sums opening, purchases less paid, quick purchases, payouts, treasury payments and entries', () => {
    expect(supplierBalance(doc, doc.suppliers[0])).toBe(100 + 700 + 250 - 50 - 20 + 7);
  });
});

describe('previous purchases', () => {
  const doc: FactoryDoc = {
    ...normalizeDoc({}),
    suppliers: [{ id: 1, name: 'مصنع الأمل' }, { id: 2, name: 'شركة النور', code: 7 }],
    purchases: [
      { id: 10, suppId: 1, date: '2026-03-02', no: 'A-15', amount: 500, paid: 500, cash: true, items: [] },
      { id: 11, suppId: 2, date: '2026-03-05', no: '', amount: 300, paid: 100, items: [] },
      { id: 12, suppId: 2, date: '2026-03-05', amount: 80, note: 'مشتريات' },
      { id: 13, suppId: 1, date: '2026-02-20', no: '915', amount: 40, paid: 0, items: [] },
    ],
  };
  const ids = (f: Partial<typeof NO_PURCHASE_FILTERS>) => filterPurchases(doc, { ...NO_PURCHASE_FILTERS, ...f }).map((p) => p.id);
  it.each([
    ['all, newest date then higher id first', {}, [12, 11, 10, 13]],
    ['a number fragment', { text: '15' }, [10, 13]],
    ['a name without its hamza', { text: 'الامل' }, [10, 13]],
    ['the supplier code equals', { text: '7' }, [12, 11]],
    ['a number fragment that is also no code', { text: '9' }, [13]],
    ['dates inclusive', { from: '2026-03-02', to: '2026-03-02' }, [10]],
    ['credit only', { kind: 'credit' as const }, [12, 11, 13]],
    ['cash only', { kind: 'cash' as const }, [10]],
  ])('%s', (_n, f, want) => {
    expect(ids(f)).toEqual(want);
  });

  it('sums every shown row', () => {
    expect(purchaseSums(filterPurchases(doc, { ...NO_PURCHASE_FILTERS, kind: 'credit' }))).toEqual({ count: 3, amount: 420, paid: 100, rest: 320 });
  });
});

describe('the purchase sheet', () => {
  const doc: FactoryDoc = { ...normalizeDoc({}), suppliers: [{ id: 1, name: 'مصنع الأمل', phone: '0100' }] };
  it('names a purchase without a number by its id and shows its items as unit lines', () => {
    const p: PurchaseRecord = { id: 55, suppId: 1, date: '2026-03-01', amount: 700, paid: 200, prev: 1000, items: [{ name: 'غراء', unit: '', qty: 2, price: 350 }] };
    const s = purchaseSheet(doc, p);
    expect(s.band).toEqual([
      { label: 'فاتورة شراء رقم', value: '55' },
      { label: 'التاريخ', value: '2026-03-01' },
      { label: 'نوع الشراء', value: 'آجل' },
    ]);
    expect(s.rows).toEqual([['2', '', '', '', 'غراء', '350 / وحدة', '', '350', '700']]);
    expect(s.grid.find((g) => g.label === 'حساب سابق')?.value).toBe('1,000');
    expect(s.grid.find((g) => g.label === 'تنزيل دفعة')?.value).toBe('200');
    expect(s.final).toEqual({ label: 'إجمالي الحساب', value: '1,500 ج.م' });
    expect(s.party).toEqual({ code: '1', name: 'مصنع الأمل', phone: '0100' });
    expect(purchaseDocName(p)).toBe('فاتورة-شراء-55');
  });

  it('shows a quick purchase as one line named by its text', () => {
    const s = purchaseSheet(doc, { id: 56, suppId: 1, date: 'd', amount: 900, note: 'نايلون' });
    expect(s.rows).toEqual([['1', '', '', '', 'نايلون', '900 / وحدة', '', '900', '900']]);
    expect(s.final.value).toBe('900 ج.م');
  });
});

describe("the store's price check on purchases", () => {
  // A clerk without the price permission saves a by-width line at the item's buying price.
  const o: FactoryDoc = { ...normalizeDoc({}), next: 100, suppliers: [{ id: 1, name: 'س' }], types: [{ id: 2, name: 'لوح', buy: 90 }] };
  const lines = [line({ dens: 'لوح', qty: 2, w: 160, price: 90, m: 3 })];
  const withItems = (items: unknown) => ({ ...o, purchases: [{ id: 100, suppId: 1, date: 'd', amount: 288, paid: 0, lines, items }] });
  const registered = DERIVED_FIELDS.purchases;
  it.each([
    ['the derived items (price 144 per piece) pass', derivedPurchaseItems({ lines }), true],
    ['an items price set by hand is refused', [{ name: 'لوح', unit: 'قطعة', qty: 2, price: 150 }], false],
  ])('%s', (_n, items, ok) => {
    DERIVED_FIELDS.purchases = { items: derivedPurchaseItems };
    try {
      expect(pricesAllowed(o, withItems(items), false, true)).toBe(ok);
    } finally {
      DERIVED_FIELDS.purchases = registered;
    }
  });

  it('refuses a line price the document does not know', () => {
    const n = { ...o, purchases: [{ id: 100, suppId: 1, date: 'd', amount: 300, lines: [line({ dens: 'لوح', qty: 2, w: 160, price: 95, m: 3 })] }] };
    expect(pricesAllowed(o, n, false, true)).toBe(false);
  });
});
