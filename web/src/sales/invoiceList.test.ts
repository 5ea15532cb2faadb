import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import {
  deleteInvoice,
  filterInvoices,
  listRow,
  listSums,
  listTitle,
  NO_FILTERS,
  noteChoices,
  seriesChoices,
  type ListFilters,
} from './invoiceList';
import { customerBalance } from '../parties/ledger';
import type { Invoice } from '../data/records';

const inv = (id: number, no: number, custId: number, total: number, over: Partial<Invoice> = {}): Invoice => ({
  id,
  no,
  custId,
  date: '2027-03-01',
  lines: [{ dens: 'x', qty: 1, w: 0, l: 0, h: 0, price: total, disc: 0, u: 'قطعة' }],
  ...over,
});

const d: FactoryDoc = {
  ...normalizeDoc({}),
  next: 100,
  stabs: { f: true },
  customers: [
    { id: 1, name: 'أحمد علي', code: 12 },
    { id: 2, name: 'منى', code: 120 },
  ],
  invoices: [
    inv(10, 2001, 1, 1000, { note: 'مخزن', date: '2027-02-27' }),
    inv(11, 2002, 1, 500, { note: 'مخزن', cash: true, down: 500, date: '2027-03-01' }),
    inv(12, 2003, 2, 300, { date: '2027-03-05' }),
    inv(13, 2005, 2, 700, { ser: 'f', note: 'عرض', date: '2027-03-10', down: 100 }),
    inv(14, 2004, 1, 250, { ser: 'f', date: '2027-03-31' }),
  ],
  receipts: [
    { id: 20, invId: 10, amount: 400, date: '2027-03-02' },
    { id: 21, invId: 12, amount: 50, date: '2027-03-06' },
  ],
};

const ids = (f: Partial<ListFilters>) => filterInvoices(d, { ...NO_FILTERS, ...f }).map((i) => i.id);

describe('previous invoices filters', () => {
  it.each([
    ['nothing: every invoice by number, highest first, over all series', {}, [13, 14, 12, 11, 10]],
    ['a number contains the text', { text: '200' }, [13, 14, 12, 11, 10]],
    ['a number contains the text (narrow)', { text: '05' }, [13]],
    ['a name contains the text', { text: 'علي' }, [14, 11, 10]],
    ['a code equals the text exactly (120 is not 12)', { text: '12' }, [14, 11, 10]],
    ['the other code, not a part of it', { text: '120' }, [13, 12]],
    ['series f', { ser: 'f' }, [13, 14]],
    ['series n includes invoices without ser', { ser: 'n' }, [12, 11, 10]],
    ['dates are inclusive', { from: '2027-03-01', to: '2027-03-10' }, [13, 12, 11]],
    ['cash only', { kind: 'cash' }, [11]],
    ['credit only', { kind: 'credit' }, [13, 14, 12, 10]],
    ['a note', { note: 'مخزن' }, [11, 10]],
    ['a note no longer offered counts as all', { text: 'منى', note: 'مخزن' }, [13, 12]],
  ] as const)('%s', (_name, f, expected) => {
    expect(ids(f)).toEqual(expected);
  });

  it('offers a note shared by two invoices of a customer once, from the invoices matching the text', () => {
    expect(noteChoices(d, '12')).toEqual(['مخزن']);
    expect(noteChoices(d, '')).toEqual(['عرض', 'مخزن']);
    expect(noteChoices(d, '2003')).toEqual([]);
  });

  it('offers the shown series by name, none under the delivery-note template', () => {
    expect(seriesChoices(d)).toEqual([
      { ser: 'f', name: 'فاتورة فوم' },
      { ser: 'n', name: 'فاتورة جديدة' },
    ]);
    expect(seriesChoices({ ...d, brand: { template: 'velka' } as FactoryDoc['brand'] })).toEqual([]);
  });

  it.each([
    ['', '', 'الفواتير السابقة'],
    ['2027-03-01', '', 'الفواتير السابقة (2027-03-01 إلى ...)'],
    ['', '2027-03-31', 'الفواتير السابقة (... إلى 2027-03-31)'],
    ['2027-03-01', '2027-03-31', 'الفواتير السابقة (2027-03-01 إلى 2027-03-31)'],
  ])('title with %j..%j', (from, to, title) => {
    expect(listTitle(from, to)).toBe(title);
  });

  it('sums the shown rows only', () => {
    const shown = filterInvoices(d, { ...NO_FILTERS, text: 'منى' });
    expect(listSums(d, shown)).toEqual({ count: 2, total: 1000, paid: 150, rest: 850 });
    expect(listSums(d, filterInvoices(d, NO_FILTERS))).toEqual({ count: 5, total: 2750, paid: 1050, rest: 1700 });
  });

  it('words a row: label and number, name with the note, code, kind and figures', () => {
    expect(listRow(d, d.invoices[3])).toMatchObject({
      no: 'فاتورة فوم 2005',
      customer: 'منى - عرض',
      code: '120',
      kind: 'آجل',
      total: 700,
      paid: 100,
      rest: 600,
    });
    const note = inv(30, 7, 1, 90, { tpl: 'velka' });
    expect(listRow({ ...d, invoices: [note] }, note)).toMatchObject({ no: '00007', customer: 'أحمد علي', kind: 'آجل' });
  });
});

describe('deleting an invoice', () => {
  it('removes it with its receipts and lowers the balance by total less down and receipts', () => {
    const two: FactoryDoc = {
      ...d,
      receipts: [...d.receipts, { id: 22, invId: 13, amount: 150, date: '2027-03-11' }, { id: 23, invId: 13, amount: 50, date: '2027-03-12' }],
      xst: [{ id: 40, kind: 'customers', pid: 2, date: '2027-03-12', text: 'مرتجع عميل رقم 1', debit: 0, credit: 20, ret: 41 }],
      rets: [{ id: 41, kind: 'c', pid: 2, date: '2027-03-12', no: 1, items: [], amount: 20, note: '' }],
    };
    const before = customerBalance(two, two.customers[1]);
    const after = deleteInvoice(13)(two);
    expect(after.invoices.map((i) => i.id)).toEqual([10, 11, 12, 14]);
    expect(after.receipts.map((r) => r.id)).toEqual([20, 21]);
    expect(after.xst).toBe(two.xst);
    expect(after.rets).toBe(two.rets);
    expect(before - customerBalance(after, after.customers[1])).toBe(700 - 100 - 150 - 50);
  });

  it('keeps the receipts array when the invoice had none, and the document when the invoice is gone', () => {
    const after = deleteInvoice(14)(d);
    expect(after.receipts).toBe(d.receipts);
    expect(deleteInvoice(99)(d)).toBe(d);
  });
});
