// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { customerBalance } from '../parties/ledger';
import { stockById } from '../stock/stock';
import { totalBalance } from '../treasury/movements';
import { discardAllDrafts } from './drafts';
import { emptyForm, setLineField, typeCustomerCode } from './invoiceForm';
import { QuotesScreen } from './QuotesScreen';
import { nextQuoteNo, saveQuote } from './quotes';
import { button, click, mount, type, type Mounted } from './testHarness';

const OWNER = { price: true, disc: true, owner: true };
const factory = (): FactoryDoc => ({
  ...normalizeDoc({}),
  next: 100,
  customers: [{ id: 1, name: 'مخزن الشرق', code: 1, tier: 4, opening: 300 }],
  types: [{ id: 2, name: 'مخدة', code: 3, price: 120, unit: 'قطعة', qty: 50, qid: 1 }],
});

let m: Mounted;
beforeEach(() => discardAllDrafts());
afterEach(() => m?.unmount());

function pillows(doc: FactoryDoc, qty: string) {
  let f = typeCustomerCode(doc, emptyForm(doc, ''), '1', true);
  f = setLineField(doc, f, 0, 'code', '3');
  return setLineField(doc, f, 0, 'qty', qty);
}

describe('sales statements', () => {
  it('number from 1, keep id, number and date on an edit, and move no balance or stock', () => {
    let doc = factory();
    expect(nextQuoteNo(doc)).toBe(1);
    doc = saveQuote(pillows(doc, '5'), '2026-03-01')(doc);
    doc = saveQuote(pillows(doc, '2'), '2026-03-02')(doc);
    expect(doc.quotes!.map((q) => [q.id, q.no, q.date, q.prev, q.down, q.ser])).toEqual([
      [100, 1, '2026-03-01', 0, 0, undefined],
      [101, 2, '2026-03-02', 0, 0, undefined],
    ]);
    const edited = saveQuote(pillows(doc, '9'), '2026-04-01', 100)(doc);
    expect(edited.quotes![0]).toMatchObject({ id: 100, no: 1, date: '2026-03-01', lines: [{ qty: 9 }] });
    expect(edited.next).toBe(102);
    const plain = factory();
    expect(customerBalance(edited, edited.customers[0])).toBe(customerBalance(plain, plain.customers[0]));
    expect(stockById(edited).get(2)).toBe(50);
    expect(totalBalance(edited, new Map())).toBe(totalBalance(plain, new Map()));
  });

  it('are written in the statement form of the editor and listed with the saved panel', () => {
    m = mount(QuotesScreen, factory(), { perms: OWNER, today: '2026-03-01' });
    expect(m.container.textContent).toContain('لا توجد بيانات بيع.');
    click(button(m.container, '+ بيان بيع جديد'));
    expect(m.container.querySelector('.qv-inv-title')?.textContent).toBe('بيان بيع رقم 1');
    expect(m.container.textContent).not.toContain('بيع نقدي');
    expect(m.container.querySelector('[aria-label="تنزيل دفعة"]')).toBeNull();
    type(m.container.querySelector('[aria-label="كود العميل"]') as HTMLInputElement, '1');
    type(m.container.querySelector('[data-line="0"] [aria-label="الكود"]') as HTMLInputElement, '3');
    type(m.container.querySelector('[data-line="0"] [aria-label="العدد"]') as HTMLInputElement, '5');
    expect(m.container.querySelector('.qv-inv-sum')?.textContent).toBe('إجمالي الحجم0 م³قيمة البيان600 ج.مالإجمالي600 ج.م');
    click(button(m.container, 'حفظ البيان'));
    expect(m.container.textContent).toContain('✓ تم حفظ بيان البيع 1');
    expect(m.container.querySelector('.qv-sh-band')?.textContent).toContain('عرض سعر');
    expect(m.doc().quotes).toHaveLength(1);
    expect(m.doc().invoices).toEqual([]);
  });
});
