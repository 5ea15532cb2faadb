import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import {
  accountTotal,
  amountPaid,
  invoiceLabel,
  invoiceLineAmount,
  invoiceLineUnitPrice,
  invoiceNoText,
  invoiceTitle,
  invoiceTotals,
  isPaid,
  isTabShown,
  lineAmount,
  lineMeasure,
  lineUnitPrice,
  lineVolume,
  nextInvoiceNo,
  unpaidRemainder,
} from './invoice';
import type { Invoice, InvoiceLine } from '../data/records';

const line = (over: Partial<InvoiceLine>): InvoiceLine => ({ dens: 'x', qty: 0, w: 0, l: 0, h: 0, price: 0, disc: 0, ...over });
const doc = (over: Partial<FactoryDoc> = {}): FactoryDoc => ({ ...normalizeDoc({}), ...over });
let nextId = 100;
const inv = (over: Partial<Invoice>): Invoice => ({ id: nextId++, no: 1, custId: 1, date: '2026-03-01', lines: [], ...over });

describe('line computations', () => {
  it.each([
    // name, line, measure, unit price, amount, volume
    ['cubic metres with a line discount', line({ qty: 3, w: 200, l: 160, h: 20, price: 4000, disc: 10 }), 0.64, 2304, 6912, 1.92],
    ['by width (method 2)', line({ qty: 2, w: 160, l: 200, h: 20, price: 90, m: 2 }), 1.6, 144, 288, 0],
    ['by width (method 3, no height)', line({ qty: 1, w: 90, l: 190, price: 100, m: 3 }), 0.9, 90, 90, 0],
    ['per unit with a discount', line({ qty: 5, price: 120, disc: 5, u: 'قطعة' }), 0, 114, 570, 0],
    ['a unit wins over a stray by-width mark', line({ qty: 2, w: 100, price: 10, u: 'كيلو', m: 2 }), 0, 10, 20, 0],
  ])('%s', (_name, l, measure, unit, amount, volume) => {
    expect(lineMeasure(l)).toBeCloseTo(measure, 12);
    expect(lineUnitPrice(l)).toBeCloseTo(unit, 9);
    expect(lineAmount(l)).toBe(amount);
    expect(lineVolume(l)).toBeCloseTo(volume, 12);
  });

  it('rounds each line to whole pounds, halves up, before summing', () => {
    const l = line({ qty: 1, price: 100.4, u: 'قطعة' });
    expect(invoiceTotals(inv({ lines: [l, l] })).subtotal).toBe(200);
    expect(lineAmount(line({ qty: 1, price: 100.5, u: 'قطعة' }))).toBe(101);
    expect(lineAmount(line({ qty: 1, price: -100.5, u: 'قطعة' }))).toBe(-100);
  });

  it('reads damaged figures as 0 instead of spreading NaN', () => {
    const bad = { dens: 'x', qty: '2', w: null, price: 'abc', u: 'قطعة' } as unknown as InvoiceLine;
    expect(lineAmount(bad)).toBe(0);
    expect(invoiceTotals(inv({ lines: [bad], transport: 'x' as unknown as number })).total).toBe(0);
  });
});

describe('invoice totals', () => {
  const unit = (amount: number) => line({ qty: 1, price: amount, u: 'قطعة' });

  it.each([
    // lines, disc, vat, transport → subtotal, after discount, tax, total, discount amount
    [[10000], 5, true, 150, 10000, 9500, 1330, 10980, 500],
    [[10000], 0, false, 0, 10000, 10000, 0, 10000, 0],
    [[333, 333], 10, false, 0, 666, 599.4, 0, 599, 67],
    [[1001], 12.5, true, 0.5, 1001, 875.875, 122.6225, 999, 125],
  ])('%j with %s%% discount, tax %s, transport %s', (amounts, disc, vat, transport, subtotal, after, tax, total, discAmount) => {
    const t = invoiceTotals(inv({ lines: amounts.map(unit), disc, vat, transport }));
    expect(t.subtotal).toBe(subtotal);
    expect(t.afterDiscount).toBeCloseTo(after, 9);
    expect(t.tax).toBeCloseTo(tax, 9);
    expect(t.total).toBe(total);
    expect(t.discountAmount).toBe(discAmount);
  });

  it('sums the volume of dimensioned lines only', () => {
    const t = invoiceTotals(
      inv({ lines: [line({ qty: 3, w: 200, l: 160, h: 20, price: 1 }), line({ qty: 2, w: 160, price: 1, m: 2 }), unit(5)] }),
    );
    expect(t.volume).toBeCloseTo(1.92, 12);
  });
});

describe('delivery notes', () => {
  const note = (lines: InvoiceLine[], transport = 0) => inv({ tpl: 'velka', lines, transport, disc: 50, vat: true });

  it.each([
    ['per metre of width', line({ qty: 3, w: 120, l: 200, price: 50 }), 60, 180],
    ['per kilo', line({ qty: 12.5, price: 40, k: true }), 40, 500],
    ['a by-width mark does not change the rule', line({ qty: 1, w: 150, l: 0, price: 10, m: 2 }), 15, 15],
  ])('%s', (_name, l, unitPrice, amount) => {
    expect(invoiceLineUnitPrice(note([l]), l)).toBeCloseTo(unitPrice, 9);
    expect(invoiceLineAmount(note([l]), l)).toBe(amount);
  });

  it('totals take no discount, tax or volume, and round after transport', () => {
    const t = invoiceTotals(note([line({ qty: 3, w: 120, price: 50 }), line({ qty: 12.5, price: 40, k: true })], 20.5));
    expect(t).toMatchObject({ subtotal: 680, tax: 0, total: 701, discountAmount: 0, volume: 0 });
  });

  it('pads numbers to five digits', () => {
    expect(invoiceNoText({ no: 1, tpl: 'velka' })).toBe('00001');
    expect(invoiceNoText({ no: 2001 })).toBe('2001');
  });
});

describe('amount paid, remainder and account total', () => {
  const total5000 = inv({ id: 1, lines: [line({ qty: 1, price: 5000, u: 'قطعة' })], down: 1000, prev: 700 });

  it.each([
    ['receipts settle it', [1500, 2500], 5000, 0, true],
    ['an open remainder', [1500], 2500, 2500, false],
    ['a remainder of 0.004 is paid', [3999.996], 4999.996, 0.004, true],
    ['a remainder of 0.006 is open', [3999.994], 4999.994, 0.006, false],
    ['overpaid', [1500, 3000], 5500, -500, true],
  ])('%s', (_name, amounts, paid, remainder, settled) => {
    const d = doc({
      invoices: [total5000],
      receipts: [
        ...amounts.map((amount, i) => ({ id: 10 + i, invId: 1, amount, date: '2026-03-02' })),
        { id: 99, invId: 2, amount: 777, date: '2026-03-02' },
      ],
    });
    expect(amountPaid(d, total5000)).toBeCloseTo(paid, 9);
    expect(unpaidRemainder(d, total5000)).toBeCloseTo(remainder, 9);
    expect(isPaid(d, total5000)).toBe(settled);
    expect(accountTotal(d, total5000)).toBeCloseTo(5000 + 700 - paid, 9);
  });
});

describe('labels and numbering', () => {
  const numbered = (ser: 'f' | 's' | undefined, ...nos: number[]) => nos.map((no) => inv({ no, ser }));

  it.each([
    ['fresh series n', {}, 'n', 'sale', 2001],
    ['first number 5000', { invSt: { n: 5000 } }, 'n', 'sale', 5000],
    ['first number 5000, invoices up to 5003', { invSt: { n: 5000 }, invoices: numbered(undefined, 5001, 5003, 5002) }, 'n', 'sale', 5004],
    ['a first number below the last one', { invSt: { n: 100 }, invoices: numbered(undefined, 2010) }, 'n', 'sale', 2011],
    ['a fractional first number is rounded down', { invSt: { f: 300.9 } }, 'f', 'sale', 300],
    ['series are counted apart', { invoices: [...numbered('f', 2500), ...numbered(undefined, 2003)] }, 's', 'sale', 2001],
    ['plain invoices form series n', { invoices: [...numbered('f', 2500), ...numbered(undefined, 2003)] }, 'n', 'sale', 2004],
    ['first delivery note', {}, 'n', 'delivery', 1],
    ['next delivery note', { invoices: numbered(undefined, 7) }, 'n', 'delivery', 8],
  ] as const)('%s', (_name, over, ser, kind, expected) => {
    expect(nextInvoiceNo(doc(over as Partial<FactoryDoc>), ser, kind)).toBe(expected);
  });

  it.each([
    ['plain invoice without a name', {}, undefined, 'فاتورة'],
    ['plain invoice with tab n named', { stn: { n: ' مبيعات ' } }, undefined, 'مبيعات'],
    ['series f default', {}, 'f', 'فاتورة فوم'],
    ['series s default', { stn: { s: '  ' } }, 's', 'فاتورة اسفنج'],
    ['series f named', { stn: { f: 'فوم مضغوط' } }, 'f', 'فوم مضغوط'],
  ] as const)('label: %s', (_name, over, ser, label) => {
    expect(invoiceLabel(doc(over as Partial<FactoryDoc>), { ser })).toBe(label);
  });

  it('titles a delivery note with its padded number', () => {
    expect(invoiceTitle(doc(), { no: 12, tpl: 'velka' })).toBe('فاتورة 00012');
  });

  it.each([
    [{}, { f: false, s: false, n: true }],
    [{ stabs: { f: true, n: false } }, { f: true, s: false, n: false }],
  ])('tabs shown for %j', (over, shown) => {
    const d = doc(over as Partial<FactoryDoc>);
    expect({ f: isTabShown(d, 'f'), s: isTabShown(d, 's'), n: isTabShown(d, 'n') }).toEqual(shown);
  });
});
