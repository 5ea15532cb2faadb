import { describe, expect, it } from 'vitest';
import { changeKind, revertStep } from './undo';
import type { FactoryDoc } from './types';

const doc = (x: Record<string, unknown>) => x as unknown as FactoryDoc;
const base = doc({
  next: 9,
  customers: [{ id: 1, name: 'أ' }, { id: 2, name: 'ب' }, { id: 3, name: 'ج' }],
  brand: { name: 'الزلفار' },
});

describe('revertStep', () => {
  it.each([
    ['a removed record returns to its place', (d: FactoryDoc) => ({ ...d, customers: d.customers.filter((c) => c.id !== 2) }), [1, 2, 3]],
    ['an added record goes, the counter stays', (d: FactoryDoc) => ({ ...d, customers: [...d.customers, { id: 9, name: 'د' }], next: 10 }), [1, 2, 3]],
    ['a changed record gets its old form', (d: FactoryDoc) => ({ ...d, customers: d.customers.map((c) => (c.id === 3 ? { ...c, name: 'ججج' } : c)) }), [1, 2, 3]],
  ])('%s', (_, change, order) => {
    const after = change(base);
    const back = revertStep({ before: base, after })(after) as unknown as Record<string, unknown>;
    expect((back.customers as { id: number }[]).map((c) => c.id)).toEqual(order);
    expect(back.customers).toEqual(base.customers);
    expect(back.next).toBe(after.next);
  });

  it('keeps what a later change did to other records and puts back whole settings it alone changed', () => {
    const after = doc({ ...base, customers: base.customers.slice(1), brand: { name: 'جديد' } });
    const later = doc({ ...after, customers: [...after.customers, { id: 9, name: 'د' }], next: 10 });
    const back = revertStep({ before: base, after })(later) as unknown as Record<string, unknown>;
    expect((back.customers as { id: number }[]).map((c) => c.id)).toEqual([1, 2, 3, 9]);
    expect(back.brand).toBe(base.brand);
    // A key the change created goes away again.
    const added = doc({ ...base, ticker: { on: true } });
    expect('ticker' in revertStep({ before: base, after: added })(added)).toBe(false);
  });
});

describe('changeKind', () => {
  const many = Array.from({ length: 5 }, (_, i) => ({ id: 20 + i, name: 'ع' + i }));
  it.each([
    ['a removed record', doc({ ...base, customers: base.customers.slice(1) }), 'delete'],
    ['one new record', doc({ ...base, customers: [...base.customers, many[0]] }), null],
    ['five new records at once', doc({ ...base, customers: [...base.customers, ...many] }), 'bulk'],
    ['a setting', doc({ ...base, brand: { name: 'x' } }), null],
  ])('%s → %s', (_, after, kind) => {
    expect(changeKind(base, after)).toBe(kind);
  });
});
