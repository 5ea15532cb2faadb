import { describe, expect, it } from 'vitest';
import {
  addOnly,
  diffRecords,
  hideableTabsFor,
  interfaceSize,
  permFlags,
  pricesAllowed,
  protectedUnchanged,
  setUserEntry,
  setUserSize,
  setUserTab,
  visibleTabs,
} from './permissions';
import type { FactoryDoc } from './types';

const doc = (extra: Record<string, unknown> = {}): FactoryDoc =>
  ({ next: 10, customers: [], suppliers: [], types: [], invoices: [], receipts: [], purchases: [], payouts: [], cashbook: [], ...extra }) as FactoryDoc;

describe('visible tabs', () => {
  it.each([
    ['owner', {}, ['العملاء', 'الموردين', 'الخزنة', 'قائمة الدخل', 'العاملين', 'الأصناف', 'المخزن', 'الثيمات', 'الإعدادات']],
    ['accountant', {}, ['العملاء', 'الموردين', 'الخزنة', 'العاملين', 'الأصناف', 'المخزن']],
    ['adder', {}, ['العملاء', 'الموردين', 'الخزنة']],
    ['viewer', {}, ['العملاء', 'الموردين', 'الخزنة']],
    ['viewer', { uopen: { sara: ['المخزن'] } }, ['العملاء', 'الموردين', 'الخزنة', 'المخزن']],
    ['accountant', { uopen: { sara: ['قائمة الدخل', 'نسخ احتياطي', 'الإعدادات'] } }, ['العملاء', 'الموردين', 'الخزنة', 'قائمة الدخل', 'العاملين', 'الأصناف', 'المخزن']],
    ['accountant', { utabs: { sara: ['الخزنة'] } }, ['العملاء', 'الموردين', 'العاملين', 'الأصناف', 'المخزن']],
    ['adder', { uopen: { sara: ['الأصناف'] }, utabs: { sara: ['الأصناف', 'العملاء'] } }, ['الموردين', 'الخزنة']],
    // The owner's view ignores per-user lists; other users' entries do not leak.
    ['owner', { utabs: { '': ['العملاء'] } }, ['العملاء', 'الموردين', 'الخزنة', 'قائمة الدخل', 'العاملين', 'الأصناف', 'المخزن', 'الثيمات', 'الإعدادات']],
    ['viewer', { uopen: { ali: ['المخزن'] } }, ['العملاء', 'الموردين', 'الخزنة']],
    ['', {}, []],
  ])('%s with %j', (role, extra, tabs) => {
    expect(visibleTabs(role, role === 'owner' ? '' : 'Sara', doc(extra))).toEqual(tabs);
  });

  it('offers the hideable tabs a role has', () => {
    expect(hideableTabsFor('viewer')).toEqual(['العملاء', 'الموردين', 'الخزنة']);
    expect(hideableTabsFor('accountant')).toEqual(['العملاء', 'الموردين', 'الخزنة', 'العاملين', 'الأصناف', 'المخزن', 'نسخ احتياطي']);
  });

  it('sets the page flags from the user entries', () => {
    const d = doc({ upr: { sara: true }, udis: { ali: true } });
    expect([permFlags('owner', '', d), permFlags('accountant', 'SARA', d), permFlags('accountant', 'ali', d)]).toEqual([
      { price: true, disc: true },
      { price: true, disc: false },
      { price: false, disc: true },
    ]);
  });
});

describe('protected settings', () => {
  it.each([
    [{}, {}, true],
    [{ upr: { a: true } }, { upr: { a: true } }, true],
    [{}, { usz: {} }, false],
    [{ stn: { f: 'فاتورة' } }, {}, false],
    [{ invSt: { f: 1 } }, { invSt: { f: 2 } }, false],
    [{ brand: { name: 'x' } }, { brand: { name: 'y' } }, true],
  ])('%j → %j: %s', (o, n, ok) => {
    expect(protectedUnchanged(doc(o), doc(n))).toBe(ok);
  });
});

describe('prices and discounts', () => {
  const old = doc({
    types: [{ id: 1, name: 'فوم', price: 100, buy: 70, tiers: [90, 85] }],
    customers: [
      { id: 2, name: 'ثابت', disc: 5, prices: { 1: 95 } },
      { id: 3, name: 'شهري', disc: 5, dtype: 'month' },
    ],
    invoices: [{ id: 4, custId: 2, disc: 0, items: [{ price: 77, qty: 1 }] }],
  });
  const withInvoice = (inv: Record<string, unknown>) => ({ ...old, invoices: [...old.invoices, { id: 5, ...inv }] });
  const withCustomer = (c: Record<string, unknown>) => ({ ...old, customers: [...old.customers, { id: 6, ...c }] });
  const editType = (t: Record<string, unknown>) => ({ ...old, types: [{ ...old.types[0], ...t }] });
  const editCustomer = (c: Record<string, unknown>) => ({ ...old, customers: [{ ...old.customers[0], ...c }, old.customers[1]] });

  it.each([
    ['a line priced at a tier price', withInvoice({ custId: 2, items: [{ price: 85 }] }), false, false, true],
    ['a line priced at a customer price', withInvoice({ custId: 2, items: [{ price: '95' }] }), false, false, true],
    ['a line at a price nowhere in the document', withInvoice({ custId: 2, items: [{ price: 87 }] }), false, false, false],
    ['the same line with the price permission', withInvoice({ custId: 2, items: [{ price: 87 }] }), true, false, true],
    ['a price given as an object', withInvoice({ items: [{ price: { m3: 87 } }] }), false, false, true],
    ['the standing discount of the customer', withInvoice({ custId: 2, disc: 5 }), false, false, true],
    ['another discount', withInvoice({ custId: 2, disc: 7 }), false, false, false],
    ['the same discount of a monthly customer', withInvoice({ custId: 3, disc: 5 }), false, false, false],
    ['a purchase with the supplier discount', { ...old, purchases: [{ id: 5, suppId: 2, disc: 5 }] }, false, false, false],
    ['a line discount', withInvoice({ custId: 2, items: [{ price: 100, disc: 3 }] }), false, false, false],
    ['a line discount with the discount permission', withInvoice({ custId: 2, items: [{ price: 100, disc: 3 }] }), false, true, true],
    ['an old invoice copied unchanged, at a price no item has', { ...old, invoices: [{ ...old.invoices[0], items: [{ price: 77, qty: 1 }] }] }, false, false, true],
    ['an item price raised', editType({ price: 110 }), false, true, false],
    ['an item renamed, tiers with a trailing zero', editType({ name: 'فوم 2', tiers: [90, 85, 0] }), false, false, true],
    ['a new item with a price', { ...old, types: [...old.types, { id: 7, price: 5 }] }, false, false, false],
    ['a new item without prices', { ...old, types: [...old.types, { id: 7, name: 'جديد', tiers: [0] }] }, false, false, true],
    ['a customer price changed', editCustomer({ prices: { 1: 90 } }), false, true, false],
    ['a customer discount changed', editCustomer({ disc: 6 }), true, false, false],
    ['a customer phone changed', editCustomer({ phone: '010' }), false, false, true],
    ['a new customer on tier 4', withCustomer({ name: 'ن', tier: 4 }), false, false, true],
    ['a new customer on tier 2', withCustomer({ name: 'ن', tier: 2 }), false, false, false],
    ['a new customer with a discount', withCustomer({ name: 'ن', disc: 2 }), true, false, false],
    ['monthly discounts changed', { ...old, mdisc: [{ id: 8 }] }, true, false, false],
  ])('%s', (_name, n, mayPrice, mayDisc, ok) => {
    expect(pricesAllowed(old, n as FactoryDoc, mayPrice, mayDisc)).toBe(ok);
  });
});

describe('add-only', () => {
  const old = doc({
    next: 5,
    customers: [{ id: 1, name: 'أ', phone: '1' }],
    receipts: [{ id: 2, invId: 3, amount: 50 }],
    invoices: [{ id: 3, custId: 1, items: [{ qty: 1 }] }],
    whos: ['سامح'],
  });
  it.each([
    ['a customer and an invoice in one change', { ...old, customers: [...old.customers, { id: 5, name: 'ب' }], invoices: [{ id: 6 }, ...old.invoices], next: 7 }, true],
    ['a new field on an existing record', { ...old, customers: [{ ...old.customers[0], note: 'x' }] }, true],
    ['a new top-level key', { ...old, tick: { on: true } }, true],
    ['a customer phone edited', { ...old, customers: [{ ...old.customers[0], phone: '2' }] }, false],
    ['a receipt deleted', { ...old, receipts: [] }, false],
    ['a receipt amount changed', { ...old, receipts: [{ ...old.receipts[0], amount: 40 }] }, false],
    ['a field removed', { ...old, customers: [{ id: 1, name: 'أ' }] }, false],
    ['a line added inside an invoice', { ...old, invoices: [{ ...old.invoices[0], items: [{ qty: 1 }, { qty: 2 }] }] }, false],
    ['next lowered', { ...old, next: 4 }, false],
    ['a custodian added', { ...old, whos: ['سامح', 'ناجي'] }, true],
    ['a custodian renamed', { ...old, whos: ['ناجي'] }, false],
    ['a number turned into text', { ...old, receipts: [{ ...old.receipts[0], amount: '50' }] }, false],
  ])('%s: %s', (_name, n, ok) => {
    expect(addOnly(old, n as FactoryDoc)).toBe(ok);
  });
});

describe('per-user settings', () => {
  it('stores choices under the lower-case name and leaves nothing empty behind', () => {
    let d = doc();
    d = setUserSize(d, 'Sara', 'l');
    d = setUserEntry(d, 'upr', 'Sara', true);
    d = setUserTab(d, 'uopen', 'Sara', 'المخزن', true);
    d = setUserTab(d, 'utabs', 'Sara', 'الخزنة', true);
    expect([d.usz, d.upr, d.uopen, d.utabs]).toEqual([{ sara: 'l' }, { sara: true }, { sara: ['المخزن'] }, { sara: ['الخزنة'] }]);
    expect(interfaceSize('accountant', 'SARA', d)).toBe('l');
    expect(interfaceSize('owner', '', d)).toBe('m');
    d = setUserSize(d, 'sara', 'm');
    d = setUserEntry(d, 'upr', 'sara', false);
    d = setUserTab(d, 'uopen', 'sara', 'المخزن', false);
    d = setUserTab(d, 'utabs', 'sara', 'الخزنة', false);
    expect(['usz', 'upr', 'uopen', 'utabs'].filter((k) => k in d)).toEqual([]);
  });
});

describe('record differences', () => {
  const a = { id: 1 }, b = { id: 2 }, c = { id: 3 };
  const ids = (d: ReturnType<typeof diffRecords>) => ({
    changed: d.changed.map((x) => [x.was?.id ?? null, x.rec.id, x.at]),
    removed: d.removed.map((r) => r.id),
  });
  it.each([
    ['append', [a, b], [a, b, c], { changed: [[null, 3, 2]], removed: [] }],
    ['edit in place', [a, b], [a, { id: 2, x: 1 }], { changed: [[2, 2, 1]], removed: [] }],
    ['delete', [a, b, c], [a, c], { changed: [], removed: [2] }],
    ['insert at the front', [a, b], [c, a, b], { changed: [[null, 3, 0]], removed: [] }],
    ['reorder with an edit', [a, b], [{ id: 2, x: 1 }, a], { changed: [[2, 2, 0]], removed: [] }],
    ['same list', [a], [a], { changed: [], removed: [] }],
  ])('%s', (_name, o, n, want) => {
    expect(ids(diffRecords(o, n))).toEqual(want);
  });
});
