import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import type { Invoice, InvoiceLine, Item } from '../data/records';
import { changedCounts, countText, currentStock, saveCount, stockById, stockLine } from './stock';

const ln = (over: Partial<InvoiceLine>): InvoiceLine => ({ dens: 'فوم', qty: 1, w: 0, l: 0, h: 0, price: 1, disc: 0, ...over });
const sale = (id: number, lines: InvoiceLine[], over: Partial<Invoice> = {}): Invoice => ({ id, no: id, custId: 1, date: '2026-01-01', lines, ...over });

const foam: Item = { id: 1, name: 'فوم', qty: 100, qid: 50 };
const base = (over: Partial<FactoryDoc> = {}): FactoryDoc => ({ ...normalizeDoc({}), next: 200, types: [foam], ...over });

describe('current stock', () => {
  it.each<[string, Partial<FactoryDoc>, Item, number]>([
    [
      'counted 100, then 20 m³ bought and 10 × 200×100×10 sold: 118',
      {
        purchases: [{ id: 60, suppId: 1, date: 'd', amount: 1, items: [{ name: 'فوم', unit: 'م³', qty: 20, price: 1 }] }],
        invoices: [sale(61, [ln({ qty: 10, w: 200, l: 100, h: 10 })])],
      },
      foam,
      118,
    ],
    ['a "كرتونة" line of 5 loses 5 whatever its dimensions', { invoices: [sale(61, [ln({ dens: 'علبة', qty: 5, w: 200, l: 100, h: 10 })])] }, { id: 2, name: 'علبة', unit: 'كرتونة' }, -5],
    ['by-width and delivery-note lines count pieces', { invoices: [sale(61, [ln({ qty: 3, w: 160, m: 3 })]), sale(62, [ln({ qty: 2, w: 120 })], { tpl: 'velka' })] }, foam, 95],
    [
      'a customer return of 3 adds 3, a return of 3 to the supplier takes 3',
      {
        rets: [
          { id: 70, kind: 'c', pid: 1, date: 'd', no: 1, items: [{ name: 'فوم', qty: 3, price: 1 }], amount: 3, note: '' },
          { id: 71, kind: 's', pid: 1, date: 'd', no: 1, items: [{ name: 'فوم', qty: 1, price: 1 }, { name: 'فوم', qty: 2, price: 1 }], amount: 3, note: '' },
        ],
      },
      foam,
      100,
    ],
    [
      'records entered before the count do not move it, whatever their date',
      {
        purchases: [
          { id: 40, suppId: 1, date: '2027-01-01', amount: 1, items: [{ name: 'فوم', unit: 'م³', qty: 7, price: 1 }] },
          // dated last week, entered after the count
          { id: 90, suppId: 1, date: '2025-12-01', amount: 1, items: [{ name: 'فوم', unit: 'م³', qty: 4, price: 1 }] },
        ],
        invoices: [sale(30, [ln({ qty: 1, u: 'قطعة' })])],
        quotes: [sale(91, [ln({ qty: 50, u: 'قطعة' })])],
      },
      foam,
      104,
    ],
    ['an item never counted starts at 0 and may go below it', { invoices: [sale(5, [ln({ dens: 'x', qty: 2, u: 'قطعة' })])] }, { id: 3, name: 'x' }, -2],
  ])('%s', (_n, over, item, want) => {
    expect(currentStock(base({ ...over, types: [item] }), item)).toBe(want);
  });
});

describe('stocktaking', () => {
  const cats = { categories: [{ id: 7, name: 'خامات' }] };
  const doc = base({ ...cats, types: [foam, { id: 2, name: 'غراء', unit: 'كيلو', cat: 7, qty: 5, qid: 10 }, { id: 3, name: 'ورق', qty: 1, qid: 10 }] });

  it('counts a typed number equal to the stock and a different one: both saved, N counts the different one', () => {
    const typed = { 1: '100', 2: '٧.5', 3: '' };
    expect(changedCounts(doc, doc.types, { 1: '100', 2: countText('٧.5') })).toBe(1);
    const after = saveCount([1, 2, 3], { ...typed, 2: countText(typed[2]) }, -1, '2026-12-19')(doc);
    expect(after.types).toEqual([
      { ...foam, qty: 100, qid: 200 },
      { id: 2, name: 'غراء', unit: 'كيلو', cat: 7, qty: 7.5, qid: 200 },
      // a partial count keeps the others' count points
      { id: 3, name: 'ورق', qty: 1, qid: 10 },
    ]);
    expect([after.counts, after.next]).toEqual([[{ id: 200, date: '2026-12-19', cat: -1, n: 2 }], 201]);
  });

  it('neither counts nor saves what is not a number', () => {
    expect(countText('1,5 كجم')).toBe('15');
    expect(changedCounts(doc, doc.types, { 1: '.', 2: '1.2.3' })).toBe(0);
    expect(saveCount([1, 2], { 1: '.', 2: '1.2.3' }, -1, 'd')(doc)).toBe(doc);
  });

  it('keeps the last 30 stocktakings', () => {
    let d = doc;
    for (let i = 0; i < 31; i++) d = saveCount([3], { 3: String(i) }, 0, 'd' + i)(d);
    expect(d.counts!.length).toBe(30);
    expect(d.counts![0].date).toBe('d1');
    expect(d.counts![29]).toMatchObject({ date: 'd30', cat: 0, n: 1 });
  });

  it('words the stock line with the unit and the category', () => {
    const stock = stockById(doc);
    expect(doc.types.map((i) => stockLine(doc, i, stock.get(i.id)!))).toEqual(['المتوفر 100', 'المتوفر 5 كيلو · خامات', 'المتوفر 1']);
  });
});
