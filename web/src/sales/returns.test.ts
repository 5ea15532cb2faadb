import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import type { Invoice, InvoiceLine } from '../data/records';
import { customerBalance, supplierBalance } from '../parties/ledger';
import {
  deleteReturn,
  emptyReturnForm,
  returnableQuantity,
  returnError,
  saveReturn,
  type ReturnForm,
  type ReturnKind,
} from './returns';

const unit = (qty: number, over: Partial<InvoiceLine> = {}): InvoiceLine => ({ dens: 'مخدة', qty, w: 0, l: 0, h: 0, price: 100, disc: 0, u: 'قطعة', ...over });
const inv = (id: number, custId: number, lines: InvoiceLine[]): Invoice => ({ id, no: id, custId, date: '2026-03-01', lines, prev: 0, down: 0 });

// Customer 1 bought 10 pillows over two invoices and brought 4 back; 2 m³ of foam in pieces.
const factory = (): FactoryDoc => ({
  ...normalizeDoc({}),
  next: 100,
  customers: [{ id: 1, name: 'مخزن الشرق', code: 1 }, { id: 2, name: 'ورشة الأمل', code: 2 }],
  suppliers: [{ id: 5, name: 'مصنع الخامات' }],
  types: [
    { id: 10, name: 'مخدة', code: 3, price: 120, buy: 70, unit: 'قطعة' },
    { id: 11, name: 'فوم', code: 4, price: 500 },
  ],
  invoices: [inv(20, 1, [unit(6)]), inv(21, 1, [unit(4, { dens: ' مخدة ' }), { dens: 'فوم', qty: 10, w: 200, l: 100, h: 10, price: 500, disc: 0 }])],
  purchases: [{ id: 30, suppId: 5, date: 'd', amount: 700, items: [{ name: 'مخدة', unit: 'قطعة', qty: 10, price: 70 }] }],
  rets: [{ id: 40, kind: 'c', pid: 1, date: '2026-03-02', no: 1, items: [{ name: 'مخدة', qty: 4, price: 120 }], amount: 480, note: '' }],
  xst: [{ id: 41, kind: 'customers', pid: 1, date: '2026-03-02', text: 'مرتجع عميل رقم 1', debit: 0, credit: 480, ret: 40 }],
});

function form(kind: ReturnKind, party: string, lines: [string, string, string][], note = ''): ReturnForm {
  return { ...emptyReturnForm(kind, '2026-03-10'), party, note, lines: lines.map(([item, qty, price], i) => ({ key: i + 1, code: '', item, qty, price })) };
}

describe('return checks, in order', () => {
  it.each<[string, ReturnForm, string | undefined]>([
    ['no party', form('c', '', [['10', '1', '120']]), 'اختر العميل الأول.'],
    ['no supplier', form('s', '', [['10', '1', '70']]), 'اختر المورد الأول.'],
    ['no line with an item and a quantity', form('c', '1', [['10', '', '120'], ['', '3', '5']]), 'أضف صنف بكمية.'],
    ['a total of 0', form('c', '1', [['10', '2', '0']]), 'الإجمالي لازم يكون أكبر من صفر.'],
    ['7 of 10 bought less 4 returned', form('c', '1', [['10', '7', '120']]), '«مخدة» الكمية أكبر من المتاح، المتاح للارتجاع 6 فقط.'],
    ['6 of them', form('c', '1', [['10', '6', '120']]), undefined],
    ['4 + 4 on two lines against 6', form('c', '1', [['10', '4', '120'], ['10', '4', '120']]), '«مخدة» الكمية أكبر من المتاح، المتاح للارتجاع 6 فقط.'],
    ['an item never sold to him', form('c', '2', [['10', '1', '120']]), '«مخدة» مش على فواتير ورشة الأمل، المتاح للارتجاع 0 فقط.'],
    ['foam counted in m³ (10 pieces = 2 m³)', form('c', '1', [['11', '2.5', '500']]), '«فوم» الكمية أكبر من المتاح، المتاح للارتجاع 2 فقط.'],
    ['foam within its 2 m³', form('c', '1', [['11', '2', '500']]), undefined],
    ['the supplier side counts purchase items', form('s', '5', [['10', '10', '70']]), undefined],
    ['more than he delivered', form('s', '5', [['10', '11', '70']]), '«مخدة» الكمية أكبر من المتاح، المتاح للارتجاع 10 فقط.'],
  ])('%s', (_n, f, msg) => {
    expect(returnError(factory(), f)).toBe(msg);
  });

  it('says "المتاح للارتجاع 0" once all is back, keeping "مش على فواتير" for what was never bought', () => {
    const doc = saveReturn(form('c', '1', [['10', '6', '120']]))(factory());
    expect(returnableQuantity(doc, 'c', 1, doc.types[0])).toBe(0);
    expect(returnError(doc, form('c', '1', [['10', '1', '120']]))).toBe('«مخدة» الكمية أكبر من المتاح، المتاح للارتجاع 0 فقط.');
  });
});

describe('saving and deleting returns', () => {
  it('numbers each kind from 1, takes next and next + 1, and lowers the balance by its entry', () => {
    let doc = factory();
    const before = customerBalance(doc, doc.customers[0]);
    doc = saveReturn(form('c', '1', [['10', '2', '120']], '  تالف '))(doc);
    doc = saveReturn(form('s', '5', [['10', '3', '70']]))(doc);
    expect(doc.next).toBe(104);
    expect(doc.rets!.slice(1)).toEqual([
      { id: 100, kind: 'c', pid: 1, date: '2026-03-10', no: 2, items: [{ name: 'مخدة', qty: 2, price: 120 }], amount: 240, note: 'تالف' },
      { id: 102, kind: 's', pid: 5, date: '2026-03-10', no: 1, items: [{ name: 'مخدة', qty: 3, price: 70 }], amount: 210, note: '' },
    ]);
    expect(doc.xst!.slice(1)).toEqual([
      { id: 101, kind: 'customers', pid: 1, date: '2026-03-10', text: 'مرتجع عميل رقم 2', debit: 0, credit: 240, ret: 100 },
      { id: 103, kind: 'suppliers', pid: 5, date: '2026-03-10', text: 'مرتجع مورد رقم 1', debit: 0, credit: 210, ret: 102 },
    ]);
    expect(customerBalance(doc, doc.customers[0])).toBe(before - 240);
    expect(supplierBalance(doc, doc.suppliers[0])).toBe(700 - 210);

    const undone = deleteReturn(100)(doc);
    expect(customerBalance(undone, undone.customers[0])).toBe(before);
    expect(undone.xst!.map((x) => x.id)).toEqual([41, 103]);
    expect(deleteReturn(100)(undone)).toBe(undone);
  });

  it('decides on the document it meets: a party gone writes nothing', () => {
    const f = form('c', '2', [['10', '1', '1']]);
    const doc = { ...factory(), customers: [] };
    expect(saveReturn(f)(doc)).toBe(doc);
  });
});
