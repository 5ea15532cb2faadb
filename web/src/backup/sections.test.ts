import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { invoiceTable } from './invoiceTable';
import { clearSection, SECTIONS, sectionBlockers, sectionCount, type SectionKey } from './sections';

const doc = (d: Record<string, unknown>): FactoryDoc => normalizeDoc(d);

describe('sections', () => {
  const full = doc({
    next: 30,
    customers: [{ id: 1, name: 'a' }],
    suppliers: [{ id: 2, name: 's' }],
    invoices: [{ id: 3, custId: 1 }],
    receipts: [{ id: 4, invId: 3 }],
    fixes: [{ id: 5 }],
    quotes: [{ id: 6 }],
    purchases: [{ id: 7 }],
    payouts: [{ id: 8 }, { id: 9 }],
    rets: [{ id: 10 }],
    cashbook: [{ id: 11 }],
    employees: [{ id: 12 }],
    attendance: [{ id: 13 }],
    advances: [{ id: 14 }],
    advplan: [{ id: 15 }],
    advded: [{ id: 16 }],
    mdisc: [{ id: 17 }],
    types: [{ id: 18 }],
    xst: [
      { id: 19, kind: 'customers', pid: 1 },
      { id: 20, kind: 'suppliers', pid: 2 },
      { id: 21, kind: 'customers', pid: 1, ret: 10 },
    ],
  });

  it.each<[SectionKey, number, string[], string[]]>([
    ['invoices', 1, [], ['invoices', 'receipts', 'fixes']],
    ['quotes', 1, [], ['quotes']],
    ['purchases', 3, [], ['purchases', 'payouts']],
    ['rets', 1, [], ['rets']],
    ['cashbook', 1, [], ['cashbook']],
    ['employees', 1, [], ['employees', 'attendance', 'advances', 'advplan', 'advded']],
    ['customers', 1, ['الفواتير', 'بيانات البيع', 'المرتجعات'], ['customers', 'mdisc']],
    ['suppliers', 1, ['فواتير الشراء', 'المرتجعات'], ['suppliers']],
    ['types', 1, [], ['types']],
  ])('%s counts %i, is blocked by %j and empties %j', (key, count, blockers, emptied) => {
    expect(sectionCount(full, key)).toBe(count);
    expect(sectionBlockers(full, key)).toEqual(blockers);
    const out = clearSection(full, key);
    for (const coll of Object.keys(full)) {
      if (coll === 'xst') continue;
      if (emptied.includes(coll)) expect(out[coll], coll).toEqual([]);
      else expect(out[coll], coll).toBe(full[coll]);
    }
  });

  it.each<[SectionKey, number[]]>([
    ['rets', [19, 20]],
    ['customers', [20]],
    ['suppliers', [19, 21]],
    ['invoices', [19, 20, 21]],
  ])('clearing %s keeps the statement entries %j', (key, kept) => {
    expect(clearSection(full, key).xst!.map((x) => x.id)).toEqual(kept);
  });

  it('blocks customers while a single cashbook entry names one, suppliers likewise', () => {
    const d = doc({ customers: [{ id: 1 }], suppliers: [{ id: 2 }], cashbook: [{ id: 3, custId: 1 }, { id: 4, suppId: 2 }] });
    expect(sectionBlockers(d, 'customers')).toEqual(['الخزنة']);
    expect(sectionBlockers(d, 'suppliers')).toEqual(['الخزنة']);
  });

  it('lists the nine sections in order with their button words', () => {
    expect(SECTIONS.map((s) => 'حذف كل ' + s.button)).toEqual([
      'حذف كل الفواتير',
      'حذف كل عروض الأسعار',
      'حذف كل فواتير الشراء من الموردين',
      'حذف كل المرتجعات',
      'حذف كل الخزنة',
      'حذف كل العاملين',
      'حذف كل العملاء',
      'حذف كل الموردين',
      'حذف كل الأصناف',
    ]);
  });
});

describe('invoiceTable', () => {
  it('writes one unquoted line per invoice with money text, paid amounts and safe names', () => {
    const third = { dens: 'x', qty: 1, w: 0, l: 0, h: 0, price: 0, disc: 0, u: 'قطعة' };
    const d = doc({
      customers: [
        { id: 1, name: 'مخزن, الشرق "الجديد"\nفرع 2' },
        { id: 2, name: '=HYPERLINK("x")' },
      ],
      invoices: [
        { id: 3, no: 2001, date: '2026-01-02', custId: 1, cash: true, disc: 10, lines: [{ dens: 'فوم', qty: 3, w: 100, l: 200, h: 10, price: 1000, disc: 0 }] },
        // 2500/3 per piece: raw sums would print 833.3299999999999.
        { id: 4, no: 2002, date: '2026-01-03', custId: 2, lines: [{ ...third, qty: 1, price: 2500 / 3 }], down: 100 },
      ],
      receipts: [
        { id: 5, invId: 4, amount: 0.1 },
        { id: 6, invId: 4, amount: 0.2 },
      ],
    });
    expect(invoiceTable(d).split('\n')).toEqual([
      'رقم,التاريخ,العميل,نوع,الحجم م3,خصم %,قيمة الخصم,قيمة الفاتورة,المدفوع,المتبقي',
      '2001,2026-01-02,مخزن  الشرق  الجديد  فرع 2,نقدي,0.6,10,60,540,0,540',
      "2002,2026-01-03,'=HYPERLINK( x ),آجل,0,0,0,833,100.3,732.7",
      '',
    ]);
  });
});
