import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { mergeRestore, usableBackup } from './restore';
import { clearSection } from './sections';

type Rec = Record<string, unknown>;
const doc = (d: Rec): FactoryDoc => normalizeDoc(structuredClone(d));
const line = { dens: 'فوم', qty: 1, w: 100, l: 200, h: 10, price: 1000, disc: 0 };

// Two customers of one name, an invoice each with a receipt, a supplier with a purchase and a
// payout, cashbook movements, items, a worker with attendance and advances.
const factory: Rec = {
  next: 40,
  customers: [
    { id: 1, name: 'محمد علي', phone: '0100', code: 1 },
    { id: 2, name: 'محمد  علي ', code: 2 },
    { id: 3, name: 'Sami', code: 3, link: 4, prices: { '6': 900 } },
  ],
  suppliers: [{ id: 4, name: 'مورد الفوم', link: 3 }],
  categories: [{ id: 5, name: 'فوم', calc: 2 }],
  types: [{ id: 6, name: 'فوم 30', cat: 5, price: 1000 }],
  invoices: [
    { id: 10, no: 2001, custId: 1, date: '2026-01-02', lines: [line] },
    { id: 11, no: 2002, custId: 2, date: '2026-01-02', lines: [line], disc: 5, vat: true, transport: 50 },
  ],
  receipts: [
    { id: 12, invId: 10, amount: 100, date: '2026-01-03' },
    { id: 13, invId: 11, amount: 100, date: '2026-01-03' },
  ],
  purchases: [{ id: 14, suppId: 4, no: 7, date: '2026-01-04', items: [{ name: 'x', qty: 1, price: 5 }], paid: 5 }],
  payouts: [{ id: 15, suppId: 4, amount: 50, date: '2026-01-05' }],
  employees: [{ id: 20, name: 'حسن', pay: 300 }],
  cashbook: [
    { id: 16, kind: 'out', cat: 'نقل', amount: 70, date: '2026-01-06', who: 'أحمد' },
    { id: 17, kind: 'out', cat: 'نقل', amount: 70, date: '2026-01-06', who: 'محمود' },
    { id: 18, kind: 'in', custId: 2, amount: 30, date: '2026-01-07' },
    { id: 21, kind: 'out', cat: 'مرتبات', empId: 20, amount: 300, date: '2026-01-08', sal: '2026-01-01', note: 'مرتب يناير' },
  ],
  attendance: [{ id: 22, empId: 20, date: '2026-01-08', st: 'p' }],
  advances: [{ id: 23, empId: 20, amount: 40, date: '2026-01-09' }],
  quotes: [{ id: 24, no: 1, custId: 3, date: '2026-01-10', lines: [line] }],
  rets: [{ id: 25, kind: 'c', pid: 3, date: '2026-01-11', no: 1, items: [], amount: 20, note: '' }],
  xst: [
    { id: 26, kind: 'customers', pid: 3, date: '2026-01-11', text: 'مرتجع', debit: 0, credit: 20, ret: 25 },
    { id: 27, kind: 'suppliers', pid: 4, date: '2026-01-12', text: 'رصيد', debit: 5, credit: 0 },
  ],
  mdisc: [{ id: 28, custId: 1, month: '2026-01', base: 100, pct: 1, amount: 1, date: '2026-02-01' }],
};

const reportOf = (added: string, skipped: number) => `تم الدمج ✓ (لم يُحذف أو يُعدّل أي شيء). المضاف: ${added}. تم تخطي ${skipped} سجل موجود بالفعل.`;

describe('mergeRestore', () => {
  it('adds nothing when a backup meets the document it was made from, same-named customers included', () => {
    const c = doc(factory);
    const { doc: out, report } = mergeRestore(c, structuredClone(factory));
    for (const key of Object.keys(c)) expect(out[key], key).toEqual(c[key]);
    expect(out.next).toBe(40);
    // 2 invoices, 2 receipts, 1 purchase, 1 payout, 4 cashbook movements.
    expect(report).toBe(reportOf('عملاء 0 · موردين 0 · فواتير 0 · دفعات 0 · مشتريات 0 · سداد موردين 0 · حركات خزنة 0', 10));
  });

  it.each([
    ['highest number 1750', 1750, 2001],
    ['highest number 2300', 2300, 2301],
  ])('gives an incoming invoice whose number is taken the next free one (%s)', (_what, highest, fresh) => {
    const c = doc({ next: 5, customers: [{ id: 1, name: 'a' }], invoices: [{ id: 2, no: 15, custId: 1, date: 'd', lines: [] }, { id: 3, no: highest, custId: 1, date: 'd', lines: [] }] });
    const e = { customers: [{ id: 9, name: 'b' }], invoices: [{ id: 10, no: 15, custId: 9, date: 'd', lines: [] }] };
    const { doc: out, report } = mergeRestore(c, e);
    expect(out.invoices.at(-1)).toMatchObject({ id: 6, no: fresh, custId: 5 });
    expect(report).toContain(` فواتير رقمها كان مستخدم فاتخذت رقم جديد (القديم ← الجديد): 15 ← ${fresh}. راجعها.`);
  });

  it('adds no second monthly discount for a month its mapped customer already has', () => {
    const c = doc({ next: 5, customers: [{ id: 1, name: 'a' }], mdisc: [{ id: 2, custId: 1, month: '2027-02', base: 100, pct: 10, amount: 10, date: '2027-03-01' }] });
    const d = (id: number, month: string, base: number) => ({ id, custId: 9, month, base, pct: 10, amount: base / 10, date: '2027-03-02', auto: true });
    const e = { customers: [{ id: 9, name: 'a' }], mdisc: [d(20, '2027-02', 300), d(21, '2027-01', 200), d(22, '2027-01', 250)] };
    const { doc: out } = mergeRestore(c, e);
    expect(out.mdisc?.map((x) => [x.custId, x.month, x.base])).toEqual([[1, '2027-02', 100], [1, '2027-01', 200]]);
  });

  it('maps a receipt of a repeated invoice to the stored one and skips it when it repeats too', () => {
    const c = doc({ next: 4, customers: [{ id: 1, name: 'a' }], invoices: [{ id: 2, no: 2001, custId: 1, date: 'd', lines: [line] }], receipts: [{ id: 3, invId: 2, amount: 5, date: 'd' }] });
    const e = {
      customers: [{ id: 7, name: ' A ' }],
      invoices: [{ id: 8, no: 2001, custId: 7, date: 'd', lines: [line] }],
      receipts: [{ id: 9, invId: 8, amount: 5, date: 'd' }, { id: 10, invId: 8, amount: 6, date: 'd' }],
    };
    const { doc: out, skipped } = mergeRestore(c, e);
    expect(skipped).toBe(2);
    expect(out.receipts).toEqual([...c.receipts, { id: 4, invId: 2, amount: 6, date: 'd' }]);
  });

  it('sends the k-th incoming party of a name to the k-th stored one, adding the rest', () => {
    const c = doc({ next: 3, customers: [{ id: 1, name: 'x' }, { id: 2, name: 'x' }] });
    const e = {
      customers: [{ id: 1, name: 'x' }, { id: 2, name: 'x', phone: '011' }, { id: 3, name: 'x' }],
      invoices: [1, 2, 3].map((k) => ({ id: 10 + k, no: 100 + k, custId: k, date: 'd', lines: [] })),
    };
    const { doc: out } = mergeRestore(c, e);
    expect(out.customers.map((p) => [p.id, p.phone])).toEqual([[1, undefined], [2, '011'], [3, undefined]]);
    expect(out.invoices.map((i) => i.custId)).toEqual([1, 2, 3]);
  });

  it('keeps twins: equal-looking payments of a day by two custodians, and two workers’ equal salaries', () => {
    const c = doc({ next: 1, customers: [] });
    const e = {
      customers: [],
      invoices: [],
      employees: [{ id: 1, name: 'a' }, { id: 2, name: 'b' }],
      cashbook: [
        { id: 3, kind: 'out', cat: 'نقل', amount: 70, date: 'd', who: 'أحمد' },
        { id: 4, kind: 'out', cat: 'نقل', amount: 70, date: 'd', who: 'محمود' },
        { id: 5, kind: 'out', cat: 'مرتبات', amount: 300, date: 'd', empId: 1, sal: '2026-01-01' },
        { id: 6, kind: 'out', cat: 'مرتبات', amount: 300, date: 'd', empId: 2, sal: '2026-01-01' },
      ],
    };
    const { doc: out } = mergeRestore(c, e);
    expect(out.cashbook).toHaveLength(4);
    expect(out.cashbook.slice(2).map((m) => m.empId)).toEqual(out.employees!.map((w) => w.id));
  });

  it('lets each stored record absorb one repeat only: of two equal twins stored once, one is added', () => {
    const twin = { kind: 'out', cat: 'نقل', amount: 70, date: 'd' };
    const c = doc({ next: 2, customers: [], cashbook: [{ id: 1, ...twin }] });
    const { doc: out, skipped } = mergeRestore(c, { customers: [], invoices: [], cashbook: [{ id: 1, ...twin }, { id: 2, ...twin }] });
    expect(out.cashbook).toEqual([{ id: 1, ...twin }, { id: 2, ...twin }]);
    expect(skipped).toBe(1);
  });

  it('maps every reference to this document’s ids and leaves out records naming what the backup lacks', () => {
    // The stored ids 1..3 name unrelated records here.
    const c = doc({ next: 4, customers: [{ id: 1, name: 'here' }], employees: [{ id: 2, name: 'w' }], types: [{ id: 3, name: 't' }] });
    const e = {
      customers: [{ id: 1, name: 'new', link: 2, prices: { '3': 50, '99': 1 } }],
      suppliers: [{ id: 2, name: 's', link: 1 }],
      categories: [{ id: 4, name: 'c' }],
      types: [{ id: 3, name: 'item', cat: 4 }],
      employees: [{ id: 2, name: 'other worker' }],
      invoices: [
        { id: 5, no: 1, custId: 1, date: 'd', lines: [] },
        { id: 6, no: 2, custId: 77, date: 'd', lines: [] },
      ],
      receipts: [{ id: 7, invId: 6, amount: 1, date: 'd' }],
      cashbook: [{ id: 8, kind: 'out', cat: 'سلف', empId: 2, amount: 5, date: 'd' }, { id: 9, kind: 'in', custId: 55, amount: 5, date: 'd' }],
      attendance: [{ id: 10, empId: 2, date: 'd' }],
    };
    const { doc: out, report, dangling } = mergeRestore(c, e);
    const cust = out.customers[1];
    const supp = out.suppliers[0];
    const item = out.types[1];
    const worker = out.employees![1];
    expect(cust).toMatchObject({ name: 'new', link: supp.id, prices: { [String(item.id)]: 50 } });
    expect(Object.keys(cust.prices!)).toHaveLength(1);
    expect(supp.link).toBe(cust.id);
    expect(item.cat).toBe(out.categories![0].id);
    expect(out.invoices).toEqual([{ id: expect.any(Number), no: 1, custId: cust.id, date: 'd', lines: [] }]);
    expect(out.receipts).toEqual([]);
    expect(out.cashbook.map((m) => m.empId)).toEqual([worker.id]);
    expect(out.attendance!.map((a) => a.empId)).toEqual([worker.id]);
    expect(dangling).toBe(3);
    expect(report).toMatch(/ 3 سجل ما اتضافش لأنه مربوط بحاجة مش موجودة في النسخة\.$/);
  });

  it('brings back every cleared section from the backup made before the clearing', () => {
    let c = doc(factory);
    for (const key of ['invoices', 'quotes', 'purchases', 'rets', 'cashbook', 'employees'] as const) c = clearSection(c, key);
    for (const key of ['customers', 'suppliers', 'types'] as const) c = clearSection(c, key);
    const { doc: out, report } = mergeRestore(c, structuredClone(factory));
    for (const coll of ['customers', 'suppliers', 'types', 'categories', 'invoices', 'receipts', 'cashbook', 'quotes', 'rets', 'xst', 'mdisc', 'employees', 'attendance', 'advances'])
      expect((out[coll] as unknown[]).length, coll).toBe((factory[coll] as unknown[]).length);
    // Ids are the document's, references follow them.
    const ret = out.rets![0];
    expect(out.xst!.find((x) => x.ret !== undefined)).toMatchObject({ ret: ret.id, pid: ret.pid });
    expect(report).toBe(
      reportOf(
        'عملاء 2 · موردين 1 · فواتير 2 · دفعات 2 · مشتريات 1 · سداد موردين 1 · حركات خزنة 4 · عروض أسعار 1 · مرتجعات 1 · قيود كشف حساب 2 · خصومات شهرية 1 · عاملين 1 · حضور 1 · سلف 1',
        0,
      ).replace('عملاء 2', 'عملاء 3'),
    );
  });

  it('numbers added records above every stored id, even when next lags behind', () => {
    const c = doc({ next: 3, customers: [{ id: 9, name: 'a' }] });
    const { doc: out } = mergeRestore(c, { customers: [{ id: 1, name: 'b' }], invoices: [] });
    expect(out.customers[1].id).toBe(10);
    expect(out.next).toBe(11);
  });

  it('takes settings the document lacks from the backup, never users, bk or next', () => {
    const c = doc({ next: 1, customers: [], stn: { n: 'هنا' } });
    const e = { customers: [], invoices: [], brand: { name: 'مصنع' }, stn: { n: 'هناك' }, users: [{ id: 'u' }], bk: { last: 'x' }, next: 999 };
    const { doc: out } = mergeRestore(c, e);
    expect(out.brand).toEqual({ name: 'مصنع' });
    expect(out.stn).toEqual({ n: 'هنا' });
    expect(out.users).toBeUndefined();
    expect(out.bk).toBeUndefined();
    expect(out.next).toBe(1);
  });

  it('keeps "__proto__" keys as plain data', () => {
    const e = JSON.parse('{"customers":[{"id":1,"name":"a","__proto__":{"x":1},"prices":{"__proto__":5}}],"invoices":[]}');
    const { doc: out } = mergeRestore(doc({ next: 1, customers: [] }), e);
    expect(Object.getPrototypeOf(out.customers[0])).toBe(Object.prototype);
    expect(({} as Rec).x).toBeUndefined();
  });
});

describe('usableBackup', () => {
  const base = { customers: [{ id: 1, name: 'a' }], invoices: [] as unknown[] };
  let deep: unknown = 1;
  for (let i = 0; i < 5000; i++) deep = [deep];
  it.each([
    ['a plain backup', base, true],
    ['a record that is no object', { ...base, receipts: [5] }, false],
    ['a record without an id', { ...base, receipts: [{ invId: 1 }] }, false],
    ['an id that is text', { ...base, customers: [{ id: '1' }] }, false],
    ['a collection that is no list', { ...base, cashbook: { id: 1 } }, false],
    ['two records with one id', { ...base, customers: [{ id: 1 }, { id: 1 }] }, false],
    ['a name that is an object', { ...base, customers: [{ id: 1, name: { a: 1 } }] }, false],
    ['lines that are text', { ...base, invoices: [{ id: 2, lines: 'x' }] }, false],
    ['deep nesting in a line', { ...base, invoices: [{ id: 2, lines: [{ x: deep }] }] }, false],
    ['deep nesting in a setting', { ...base, brand: deep }, false],
  ])('%s', (_what, e, ok) => {
    expect(usableBackup(e as Rec)).toBe(ok);
  });
});
