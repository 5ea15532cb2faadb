import { describe, expect, it } from 'vitest';
import { conflictLabel, mergeDocs } from './merge';

const ids = (list: unknown) => (list as { id: number }[]).map((r) => r.id);

describe('mergeDocs', () => {
  it('with an empty base keeps every server record, even one deleted locally', () => {
    const server = { customers: [{ id: 1, name: 'a' }, { id: 2, name: 'b' }], next: 3 };
    const local = { customers: [{ id: 1, name: 'a' }, { id: 3, name: 'c' }], next: 4 };
    const { doc, conflicts } = mergeDocs({}, local, server);
    expect(ids(doc.customers)).toEqual([1, 2, 3]);
    expect(conflicts).toEqual([]);
  });

  it('reports a double edit once and lands the local version in place', () => {
    const base = { invoices: [{ id: 1, no: 7, total: 100 }, { id: 2, no: 8, total: 5 }] };
    const local = { invoices: [{ id: 1, no: 7, total: 150 }, { id: 2, no: 8, total: 5 }] };
    const server = { invoices: [{ id: 1, no: 7, total: 120 }, { id: 2, no: 8, total: 5 }] };
    const { doc, conflicts } = mergeDocs(base, local, server);
    expect(doc.invoices).toEqual(local.invoices);
    expect(conflicts).toEqual([
      { coll: 'invoices', id: 1, label: 'فاتورة 7', local: local.invoices[0], server: server.invoices[0] },
    ]);
  });

  it("keeps both sides' new sales statements and merges them by record", () => {
    const base = { quotes: [{ id: 1, no: 1 }] };
    const local = { quotes: [{ id: 1, no: 1 }, { id: 5, no: 2 }] };
    const server = { quotes: [{ id: 1, no: 1, edited: true }, { id: 6, no: 2 }] };
    expect(mergeDocs(base, local, server).doc.quotes).toEqual([{ id: 1, no: 1, edited: true }, { id: 6, no: 2 }, { id: 5, no: 2 }]);
  });

  it.each([
    // [what, base, local, server, merged ids, conflicts (coll:id)]
    ['clean local delete drops the record', [{ id: 1 }, { id: 2 }], [{ id: 1 }], [{ id: 1 }, { id: 2 }], [1], []],
    ['delete against a server edit keeps the edit and reports it', [{ id: 1, v: 1 }], [], [{ id: 1, v: 2 }], [1], ['1:null']],
    ['server delete of an untouched record stands', [{ id: 1 }, { id: 2 }], [{ id: 1 }, { id: 2 }], [{ id: 1 }], [1], []],
    ['local edit of a server-deleted record comes back', [{ id: 1, v: 1 }], [{ id: 1, v: 2 }], [], [1], []],
    ['new records of both sides meet', [{ id: 1 }], [{ id: 1 }, { id: 5 }], [{ id: 1 }, { id: 6 }], [1, 6, 5], []],
    ['ids match as text', [{ id: 1, v: 1 }], [{ id: '1', v: 2 }], [{ id: 1, v: 3 }], ['1'], ['1:local']],
    ['records without an id are ignored', [{ id: 1 }], [{ id: 1 }, { v: 9 }], [{ id: 1 }], [1], []],
  ])('%s', (_what, base, local, server, mergedIds, notes) => {
    const { doc, conflicts } = mergeDocs({ cashbook: base, next: 1 }, { cashbook: local }, { cashbook: server });
    expect(ids(doc.cashbook)).toEqual(mergedIds);
    expect(conflicts.map((c) => `${c.id}:${c.local ? 'local' : 'null'}`)).toEqual(notes);
  });

  it.each([
    [{ next: 40 }, { next: 55 }, 55],
    [{ next: 60 }, { next: 55 }, 60],
    [{}, { next: 0 }, 1],
    [{ next: '70' }, {}, 70],
  ])('next of local %j and server %j is %s', (local, server, next) => {
    expect(mergeDocs({}, local, server).doc.next).toBe(next);
  });

  it('takes a local setting only where it differs from both base and server', () => {
    const base = { brand: { name: 'a' }, bk: { days: 7 }, fico: 1 };
    const local = { brand: { name: 'b' }, bk: { days: 7 }, fico: 3 };
    const server = { brand: { name: 'c' }, bk: { days: 14 }, fico: 3 };
    const { doc } = mergeDocs(base, local, server);
    expect([doc.brand, doc.bk, doc.fico]).toEqual([{ name: 'b' }, { days: 14 }, 3]);
  });

  it('leaves untouched collections and the inputs as they were', () => {
    const server = { customers: [{ id: 1 }], invoices: [{ id: 2 }] };
    const local = { customers: [{ id: 1 }, { id: 3 }], invoices: [{ id: 2 }] };
    const { doc } = mergeDocs({ customers: [{ id: 1 }], invoices: [{ id: 2 }] }, local, server);
    expect(doc.invoices).toBe(server.invoices);
    expect(server.customers).toEqual([{ id: 1 }]);
  });

  it('keeps hostile keys as plain data', () => {
    const hostile = '{"__proto__":{"polluted":true},"constructor":{"prototype":{"polluted":true}},"customers":[{"id":1,"__proto__":{"x":1}}]}';
    const local = JSON.parse(hostile);
    const { doc } = mergeDocs(JSON.parse('{"prototype":1}'), local, JSON.parse('{"customers":[]}'));
    expect(Object.getPrototypeOf(doc)).toBe(Object.prototype);
    expect(Object.hasOwn(doc, '__proto__')).toBe(true);
    expect(JSON.stringify(doc)).toContain('"__proto__":{"polluted":true}');
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(mergeDocs(undefined, undefined, undefined)).toEqual({ doc: { next: 1 }, conflicts: [] });
  });

  it.each([
    ['invoices', { id: 4 }, 'فاتورة 4'],
    ['customers', { id: 4, name: 'محمود' }, 'محمود'],
    ['cashbook', { id: 4, cat: 'كهرباء', amount: 250 }, 'كهرباء 250'],
    ['cashbook', { id: 4 }, 'حركة '],
    ['receipts', { id: 4, no: 12 }, '12'],
    ['xst', { id: 4, no: 3 }, '3'],
    ['rets', { id: 9 }, '9'],
    ['quotes', { id: 9, no: 3 }, 'بيان بيع 3'],
  ])('label of %s %j is %s', (coll, rec, label) => {
    expect(conflictLabel(coll, rec)).toBe(label);
  });

  it.each([
    ['neither void: the server\'s stays', false, false, 9],
    ['the local one void: it stays', true, false, 8],
    ['the server\'s void: it stays', false, true, 9],
  ])('keeps one discount per customer and month when each side applied it: %s', (_what, localVoid, serverVoid, keptId) => {
    const d = (id: number, v: boolean) => ({ id, custId: 3, month: '2027-02', base: 1000, pct: 10, amount: 100, date: '2027-03-01', auto: true, ...(v ? { void: true } : {}) });
    const other = { id: 7, custId: 4, month: '2027-02', base: 50, pct: 10, amount: 5, date: '2027-03-01' };
    const { doc, conflicts } = mergeDocs({ mdisc: [other], next: 8 }, { mdisc: [other, d(8, localVoid)], next: 9 }, { mdisc: [other, d(9, serverVoid)], next: 10 });
    expect(ids(doc.mdisc)).toEqual([7, keptId]);
    expect(conflicts.map((c) => [c.coll, c.id])).toEqual([['mdisc', keptId === 9 ? 8 : 9]]);
  });
});
