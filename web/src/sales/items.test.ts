import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import {
  addCategory,
  addItem,
  addNamedItems,
  editItem,
  itemByName,
  itemsByCode,
  lineShape,
  nextFreeCode,
  priceForTier,
  priceText,
  removeCategory,
  saveCategory,
  setCategoryMethod,
  setCategoryStart,
  startCollides,
} from './items';
import type { Category, Item } from '../data/records';

const doc = (types: Item[] = [], categories: Category[] = [], next = 500): FactoryDoc => ({
  ...normalizeDoc({}),
  types,
  categories,
  next,
});

describe('price for a tier', () => {
  const item: Item = { id: 1, name: 'a', price: 100, tiers: [80, 90, null, 0, 120] };
  it.each([
    ['tier 1 own price', item, 1, 80],
    ['tier 2 own price', item, 2, 90],
    ['tier 3 is the general price', item, 3, 100],
    ['tier 4 without its own price falls back', item, 4, 100],
    ['tier 5 own price', item, 5, 120],
    ['no tier counts as 3', item, undefined, 100],
    ['tier 0 counts as 3', item, 0, 100],
    ['price 0: the first tier price above 0 is the base', { id: 2, name: 'b', price: 0, tiers: [null, null, null, 50, null] }, 3, 50],
    ['price 0: other tiers fall back to that base', { id: 2, name: 'b', price: 0, tiers: [null, null, null, 50, null] }, 1, 50],
    ['nothing priced', { id: 3, name: 'c' }, 4, 0],
    ['missing item', undefined, 4, 0],
  ])('%s', (_name, it_, tier, price) => {
    expect(priceForTier(it_ as Item | undefined, tier)).toBe(price);
  });
});

describe('item by typed name', () => {
  const list: Item[] = [
    { id: 1, name: 'فوم 20' },
    { id: 2, name: 'فوم 25' },
    { id: 3, name: 'اسفنج' },
    { id: 4, name: 'ا' },
  ];
  it.each([
    ['exact name', 'فوم 20', 1],
    ['exact name after trimming', '  اسفنج ', 3],
    ['unique prefix of two letters', 'اس', 3],
    ['ambiguous prefix', 'فوم', undefined],
    ['single letter never matches by prefix', 'ف', undefined],
    ['single letter matches exactly', 'ا', 4],
    ['empty', '   ', undefined],
    ['unknown', 'خامة', undefined],
  ])('%s', (_name, typed, id) => {
    expect(itemByName(list, typed)?.id).toBe(id);
  });
});

describe('line shape', () => {
  const cats: Category[] = [
    { id: 10, name: 'بالعرض', calc: 2 },
    { id: 11, name: 'بالعرض بدون ارتفاع', calc: 3 },
    { id: 12, name: 'بالقطعة', calc: 4 },
    { id: 13, name: 'مكعب' },
  ];
  it.each([
    ['no category', {}, {}],
    ['category without calc', { cat: 13 }, {}],
    ['a category that no longer exists', { cat: 99 }, {}],
    ['by width, method 2', { cat: 10, unit: 'كيلو' }, { m: 2 }],
    ['by width, method 3', { cat: 11 }, { m: 3 }],
    ['per piece', { cat: 12 }, { u: 'قطعة' }],
    ['per piece with its own unit', { cat: 12, unit: 'لفة' }, { u: 'لفة' }],
    ['own unit without category', { unit: 'كيلو' }, { u: 'كيلو' }],
    ['cubic metre is no unit', { cat: 12, unit: 'متر مكعب' }, { u: 'قطعة' }],
  ])('%s', (_name, over, shape) => {
    expect(lineShape(doc([], cats), { id: 1, name: 'x', ...over })).toEqual(shape);
  });
});

describe('next free code', () => {
  const cats: Category[] = [
    { id: 10, name: 'الاسفنج', start: 100 },
    { id: 11, name: 'الشاسيهات', start: 300 },
    { id: 12, name: 'بدون بداية' },
  ];
  const foam = (code: number, id = code): Item => ({ id, name: 'i' + id, code, cat: 10 });
  it.each([
    ['empty collection', [], undefined, 1],
    ['no category: highest code + 1, ids count for items without code', [foam(7), { id: 40, name: 'x' }], undefined, 41],
    ['category without a start', [foam(7)], 12, 8],
    ['gaps inside the range are not refilled', [foam(100), foam(101), foam(103)], 10, 104],
    ['a code taken by another category is stepped over', [foam(100), foam(101), foam(103), { id: 9, name: 'z', code: 104, cat: 11 }, { id: 8, name: 'y', code: 105 }], 10, 106],
    ['a fresh range starts at its start', [foam(100)], 11, 300],
    ['a fresh range steps over a taken start', [foam(100), { id: 5, name: 'q', code: 300 }, { id: 301, name: 'r' }], 11, 302],
    ['a category item coded below its start', [{ id: 1, name: 'low', code: 5, cat: 11 }], 11, 300],
  ])('%s', (_name, types, cat, code) => {
    expect(nextFreeCode(doc(types as Item[], cats), cat)).toBe(code);
  });
});

describe('adding items named on a document', () => {
  it('adds only unknown names, one id and one code each', () => {
    const before = doc([{ id: 1, name: 'فوم', code: 40 }], [], 10);
    const after = addNamedItems(before, [
      { name: ' فوم ', price: 5 },
      { name: 'غراء', price: 30, buy: 20, unit: 'كجم' },
      { name: 'لفة بلاستيك', price: 0, unit: 'متر مكعب' },
      { name: 'غراء', price: 99 },
    ]);
    expect(after.types).toEqual([
      { id: 1, name: 'فوم', code: 40 },
      { id: 10, name: 'غراء', price: 30, code: 41, buy: 20, unit: 'كجم', kilo: true },
      { id: 11, name: 'لفة بلاستيك', price: 0, code: 42 },
    ]);
    expect(after.next).toBe(12);
  });

  it('returns the same document when every name is known', () => {
    const before = doc([{ id: 1, name: 'فوم' }]);
    expect(addNamedItems(before, [{ name: 'فوم', price: 3 }])).toBe(before);
  });
});

describe('items table edits', () => {
  const base: Item = { id: 1, name: 'فوم', code: 5, price: 100, tiers: [80, null, null, null, null], buy: 60, unit: 'كيلو', cat: 10 };
  it.each([
    ['code keeps digits, Arabic ones read as 0–9', { field: 'code', value: '1a٢' }, { code: 12 }],
    ['empty code stores 0', { field: 'code', value: '' }, { code: 0 }],
    ['قطاعي edits price', { field: 'tier', tier: 3, value: '150.5' }, { price: 150.5 }],
    ['a tier edits its entry', { field: 'tier', tier: 4, value: '٩٥' }, { tiers: [80, null, null, 95, null] }],
    ['an emptied tier stores null', { field: 'tier', tier: 1, value: '' }, { tiers: [null, null, null, null, null] }],
    ['a zero tier stores null', { field: 'tier', tier: 1, value: '0' }, { tiers: [null, null, null, null, null] }],
    ['buy', { field: 'buy', value: '70' }, { buy: 70 }],
    ['empty buy removes it', { field: 'buy', value: '' }, { buy: undefined }],
    ['"-" category removes cat', { field: 'cat' }, { cat: undefined }],
    ['"-" unit removes unit', { field: 'unit', value: '' }, { unit: undefined }],
    ['kilo flips on', { field: 'kilo' }, { kilo: true }],
  ] as const)('%s', (_name, edit, expected) => {
    const after = editItem(1, edit)(doc([base]));
    const item = after.types[0];
    for (const [k, v] of Object.entries(expected)) {
      if (v === undefined) expect(k in item).toBe(false);
      else expect(item[k as keyof Item]).toEqual(v);
    }
  });

  it('builds five tier entries on an item that had none', () => {
    expect(editItem(1, { field: 'tier', tier: 5, value: '7' })(doc([{ id: 1, name: 'x' }])).types[0].tiers).toEqual([null, null, null, null, 7]);
  });

  it('copies only the item collection', () => {
    const before = doc([base]);
    const after = editItem(1, { field: 'name', value: 'فوم 2' })(before);
    expect(after.customers).toBe(before.customers);
    expect(after.types).not.toBe(before.types);
  });

  it('adds an item from the last row with the category code', () => {
    const before = doc([{ id: 1, name: 'a', code: 100, cat: 10 }], [{ id: 10, name: 'c', start: 100 }], 20);
    const after = addItem({ name: ' سرير ', cat: 10, unit: 'قطعة', buy: '0', tiers: ['10', '', '15', '', '٢٠'] })(before);
    expect(after.types[1]).toEqual({ id: 20, name: 'سرير', price: 15, code: 101, tiers: [10, null, null, null, 20], unit: 'قطعة', cat: 10 });
    expect(after.next).toBe(21);
  });

  it('sorts by code, ties by id', () => {
    const list: Item[] = [{ id: 3, name: 'c', code: 2 }, { id: 1, name: 'a', code: 2 }, { id: 7, name: 'b' }, { id: 4, name: 'd', code: 1 }];
    expect(itemsByCode(list).map((i) => i.id)).toEqual([4, 1, 3, 7]);
  });

  it.each([
    ['1٢.5', '12.5'],
    ['1.2.3', '1.23'],
    ['1,500', '1500'],
    ['٣٫٥', '3.5'],
    ['abc', ''],
  ])('price text %s → %s', (typed, clean) => {
    expect(priceText(typed)).toBe(clean);
  });
});

describe('categories', () => {
  const two = doc(
    [{ id: 1, name: 'a', code: 100, cat: 10 }, { id: 2, name: 'b', code: 300 }],
    [{ id: 10, name: 'فوم', calc: 2, start: 100 }, { id: 11, name: 'مراتب' }],
    30,
  );

  it('adds with id from next; method 1 and an empty start are not stored; a taken name is ignored', () => {
    const after = addCategory(' خامات ', 1, '')(two);
    expect(after.categories?.[2]).toEqual({ id: 30, name: 'خامات' });
    expect(after.next).toBe(31);
    expect(addCategory('فوم ', 3, '5')(two)).toBe(two);
    expect(addCategory('شاسيه', 4, '4٠0')(two).categories?.[2]).toEqual({ id: 30, name: 'شاسيه', calc: 4, start: 400 });
  });

  it.each([
    ['method 1 removes calc', setCategoryMethod(10, 1), { id: 10, name: 'فوم', start: 100 }],
    ['method 3', setCategoryMethod(10, 3), { id: 10, name: 'فوم', calc: 3, start: 100 }],
    ['start 0 removes start', setCategoryStart(10, '0'), { id: 10, name: 'فوم', calc: 2 }],
    ['start digits only', setCategoryStart(10, '2x5'), { id: 10, name: 'فوم', calc: 2, start: 25 }],
    ['edit panel save', saveCategory(10, ' فوم مضغوط ', 1, ''), { id: 10, name: 'فوم مضغوط' }],
  ])('%s', (_name, change, expected) => {
    expect(change(two).categories?.[0]).toEqual(expected);
  });

  it('refuses to save a name another category carries', () => {
    expect(saveCategory(10, 'مراتب', 1, '')(two)).toBe(two);
  });

  it('deleting a category frees its items and keeps their codes', () => {
    const after = removeCategory(10)(two);
    expect(after.categories).toEqual([{ id: 11, name: 'مراتب' }]);
    expect(after.types).toEqual([{ id: 1, name: 'a', code: 100 }, { id: 2, name: 'b', code: 300 }]);
  });

  it.each([
    [11, 300, true],
    [11, 100, true],
    [10, 100, false],
    [10, 0, false],
    [undefined, 999, false],
  ])('start collision: category %s, start %s → %s', (cat, start, collides) => {
    expect(startCollides(two, cat, start)).toBe(collides);
  });
});

describe('names as search reads them', () => {
  const list = [
    { id: 1, name: 'مخدة', code: 1, price: 1 },
    { id: 2, name: 'فوم أبيض', code: 2, price: 1 },
    { id: 3, name: 'فوم اسود', code: 3, price: 1 },
  ];
  it.each([
    ['مخده', 1],
    ['فوم ابيض', 2],
    ['فوم ا', undefined],
    ['فوم اب', 2],
    ['مخدة', 1],
  ])('«%s» names item %s', (typed, id) => {
    expect(itemByName(list, typed)?.id).toBe(id);
  });
});
