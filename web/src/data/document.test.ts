import { describe, expect, it } from 'vitest';
import {
  codeDigits,
  nextCustomerCode,
  normalizeDigits,
  normalizeDoc,
  partyCode,
  returnFormDigits,
  takeIds,
  todayText,
  addRecord,
} from './document';
import type { FactoryDoc } from './types';

const codesOf = (doc: FactoryDoc) => doc.customers.map((c) => c.code);
const withCodes = (codes: unknown[]) =>
  normalizeDoc({ customers: codes.map((code, i) => (code === undefined ? { id: i + 1 } : { id: i + 1, code })) });

describe('normalizeDoc', () => {
  it('fills the eight collections and next on a document holding only customers', () => {
    const doc = normalizeDoc({ customers: [] });
    for (const key of ['customers', 'suppliers', 'types', 'invoices', 'receipts', 'purchases', 'payouts', 'cashbook']) {
      expect(doc[key]).toEqual([]);
    }
    expect(doc.next).toBe(1);
    expect(doc.quotes).toBeUndefined();
  });

  it.each([
    [[2, 2, undefined], [2, 3, 4]],
    [[5, 5, undefined, 0], [5, 2, 3, 4]],
    [['3', 'x', -1, 1.5], ['3', 2, 4, 5]],
    [[undefined, undefined, 1], [2, 3, 1]],
    [[], []],
  ])('repairs codes %j → %j', (codes, repaired) => {
    expect(codesOf(withCodes(codes))).toEqual(repaired);
  });

  it('returns the very same object when nothing changes', () => {
    const raw = { next: 9, customers: [{ id: 1, code: 1 }, { id: 2, code: '7' }], suppliers: [], types: [],
      invoices: [], receipts: [], purchases: [], payouts: [], cashbook: [], brand: { name: 'x' } };
    expect(normalizeDoc(raw)).toBe(raw);
  });

  it('replaces only the customers whose code changed and keeps other arrays', () => {
    const keep = { id: 1, code: 1 };
    const invoices = [{ id: 5 }];
    const doc = normalizeDoc({ next: 6, customers: [keep, { id: 2, code: 1 }], invoices });
    expect(doc.customers[0]).toBe(keep);
    expect(doc.customers[1]).toEqual({ id: 2, code: 2 });
    expect(doc.invoices).toBe(invoices);
  });

  it('reads damaged values as defaults and never as prototypes', () => {
    const raw = JSON.parse('{"customers":null,"next":"x","__proto__":{"polluted":1},"constructor":{"prototype":{"p":1}}}');
    const doc = normalizeDoc(raw);
    expect(doc.customers).toEqual([]);
    expect(doc.next).toBe(1);
    expect(Object.getPrototypeOf(doc)).toBe(Object.prototype);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(Object.hasOwn(doc, '__proto__')).toBe(true);
    expect(normalizeDoc(null).customers).toEqual([]);
  });
});

describe('digits', () => {
  it.each([
    ['١٢٣', '123', '123', '123'],
    ['۴۵۶', '456', '456', ''],
    ['كود: ٠٧-٩', 'كود: 07-9', '079', '079'],
    ['١٢٫٥ / 3.5', '12٫5 / 3.5', '12535', '1253.5'],
  ])('%s', (text, normal, code, ret) => {
    expect(normalizeDigits(text)).toBe(normal);
    expect(codeDigits(text)).toBe(code);
    expect(returnFormDigits(text)).toBe(ret);
  });
});

describe('todayText', () => {
  it('writes the local calendar date', () => {
    expect(todayText(new Date(2024, 0, 5, 23, 59))).toBe('2024-01-05');
    expect(todayText(new Date(987, 11, 31, 0, 0))).toBe('0987-12-31');
  });
});

describe('party codes', () => {
  const doc = normalizeDoc({ customers: [], suppliers: [{ id: 4, code: 12 }, { id: 7 }, { id: 9, code: '' }] });

  it.each([
    [{ id: 4, code: 12 }, 12],
    [{ id: 7 }, 2],
    [{ id: 9, code: '' }, 3],
    [{ id: 99 }, 4],
  ])('supplier %j shows %s', (party, code) => {
    expect(partyCode(doc, 'suppliers', party)).toBe(code);
  });

  it.each([
    [[], 1],
    [[{ id: 1, code: 3 }, { id: 2 }], 4],
    [[{ id: 1, code: 1 }, { id: 2, code: 2 }, { id: 3 }], 4],
    [[{ id: 1 }, { id: 2 }, { id: 3, code: 10 }], 11],
  ])('next customer code of %j is %s', (customers, code) => {
    // Read the raw list: nextCustomerCode must count a code-less customer by its position.
    expect(nextCustomerCode({ ...doc, customers })).toBe(code);
  });
});

describe('ids', () => {
  it('a customer then an invoice get consecutive ids and next ends one above', () => {
    const start = normalizeDoc({ next: 41 });
    const a = addRecord(start, 'customers', { name: 'أحمد' });
    const b = addRecord(a.doc, 'invoices', { custId: a.id });
    expect([a.id, b.id, b.doc.next]).toEqual([41, 42, 43]);
    expect(b.doc.customers).toBe(a.doc.customers);
    expect(start.invoices).toEqual([]);
  });

  it('takes n ids at once', () => {
    expect(takeIds(normalizeDoc({ next: 5 }), 3)).toEqual({ ids: [5, 6, 7], next: 8 });
  });
});
