// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { CustomersTab } from '../sales/CustomersTab';
import { discardAllDrafts, getDraft } from '../sales/drafts';
import { InvoiceEditor } from '../sales/InvoiceEditor';
import { button, buttons, click, mount, type, type Mounted } from '../sales/testHarness';
import type { SalesPerms } from '../ui/usePerms';
import type { PurchaseRecord } from './purchases';
import { SuppliersTab } from './SuppliersTab';

const OWNER: SalesPerms = { price: true, disc: true, owner: true };
const VIEWER: SalesPerms = { price: false, disc: false, owner: false, write: false };

const factory = (): FactoryDoc => ({
  ...normalizeDoc({}),
  next: 100,
  customers: [{ id: 1, name: 'عميل', code: 1 }],
  suppliers: [
    { id: 10, name: 'مصنع الأمل', phone: '0100', opening: 500 },
    { id: 11, name: 'مصنع النور', phone: '', arch: true },
    { id: 12, name: 'ورشة', phone: '' },
  ],
  types: [{ id: 20, name: 'فوم خام', code: 5, price: 5000, buy: 4000 }],
});

let m: Mounted;
beforeEach(() => discardAllDrafts());
afterEach(() => m?.unmount());

const input = (label: string) => m.container.querySelector(`[aria-label="${label}"]`) as HTMLInputElement;
const cell = (row: number, label: string) => m.container.querySelector(`[data-line="${row}"] [aria-label^="${label}"]`) as HTMLInputElement;
const text = () => m.container.textContent ?? '';

describe('the purchase editor', () => {
  it('chooses a supplier, prices at the buying price, saves and opens the new purchase in the list', () => {
    m = mount(SuppliersTab, factory(), { perms: OWNER, today: '2026-12-19' });
    click(button(m.container, 'فاتورة جديدة'));
    expect(input('فاتورة شراء رقم').placeholder).toBe('رقم فاتورة المورد (اختياري)');
    type(input('اسم المورد'), 'مصنع');
    // the archived supplier is never offered
    expect([...m.container.querySelectorAll('[role="option"]')].map((o) => o.textContent)).toEqual(['1 · مصنع الأمل · 0100 · متبقي عليه 500']);
    expect(buttons(m.container, '+ إضافة مورد جديد: مصنع')).toHaveLength(1);
    type(input('كود المورد'), '1');
    expect(input('اسم المورد').value).toBe('مصنع الأمل');
    type(cell(0, 'الكود'), '5');
    expect(cell(0, 'السعر').value).toBe('4000');
    type(cell(0, 'العدد'), '10');
    type(cell(0, 'العرض'), '200');
    type(cell(0, 'الطول'), '100');
    type(cell(0, 'الارتفاع'), '10');
    type(cell(0, 'السعر'), '4200');
    expect(m.container.querySelector('.qv-inv-was')?.getAttribute('title')).toBe('السعر الأصلي 4,000');
    type(input('تنزيل دفعة'), '3000');
    type(input('فاتورة شراء رقم'), 'F-9');
    expect(text()).not.toContain('ربحية الفاتورة');
    const sum = m.container.querySelector('.qv-inv-sum')?.textContent;
    expect(sum).toContain('حساب سابق500');
    expect(sum).toContain('إجمالي الحساب5,900 ج.م');
    click(button(m.container, 'حفظ الفاتورة'));
    const p = m.doc().purchases[0] as PurchaseRecord;
    expect(p).toMatchObject({ id: 100, suppId: 10, no: 'F-9', amount: 8400, paid: 3000, prev: 500, items: [{ name: 'فوم خام', unit: 'م³', qty: 2, price: 4200 }] });
    expect(m.container.querySelector('.qv-ic-title b')?.textContent).toBe('فاتورة شراء F-9');
    expect(m.container.querySelector('.qv-ic-figs')?.textContent).toBe('8,400 ج.م' + 'متبقي 5,400');
    expect(getDraft('purchase')).toBeUndefined();
  });

  it('adds a new supplier from the name box and writes the phone to him', () => {
    m = mount(SuppliersTab, factory(), { perms: OWNER });
    click(button(m.container, 'فاتورة جديدة'));
    type(input('اسم المورد'), 'ورشة جديدة');
    click(button(m.container, '+ إضافة مورد جديد: ورشة جديدة'));
    type(input('التليفون'), '0111');
    expect(m.doc().suppliers[3]).toEqual({ id: 100, name: 'ورشة جديدة', phone: '0111' });
    expect(input('اسم المورد').value).toBe('ورشة جديدة');
  });

  it("clears only its own draft: a purchase's \"مسح الكل\" leaves the unsaved sale", () => {
    const doc = factory();
    m = mount(InvoiceEditor, doc, { series: 'n' as const, perms: OWNER });
    type(input('ملاحظة'), 'بيع قيد الكتابة');
    m.unmount();
    m = mount(SuppliersTab, doc, { perms: OWNER });
    click(button(m.container, 'فاتورة جديدة'));
    type(input('ملاحظة'), 'شراء');
    click(button(m.container, 'مسح الكل'));
    expect(input('ملاحظة').value).toBe('');
    m.unmount();
    m = mount(InvoiceEditor, doc, { series: 'n' as const, perms: OWNER });
    expect(input('ملاحظة').value).toBe('بيع قيد الكتابة');
  });
});

describe("a viewer's registers", () => {
  const doc = (): FactoryDoc => ({
    ...factory(),
    purchases: [{ id: 30, suppId: 10, date: '2026-12-01', amount: 700, note: 'مشتريات' }],
  });
  const writeControls = () =>
    ['إضافة', 'أرشفة', 'استعادة', 'حذف', 'حفظ', '×', 'تسجيل مشتريات', 'سداد من الخزنة', 'فك الربط', 'حفظ الفاتورة'].filter(
      (t) => buttons(m.container, t).length > 0,
    );
  it.each([
    ['suppliers', VIEWER, []],
    ['suppliers', OWNER, ['إضافة', 'أرشفة', 'حذف', 'حفظ', '×', 'تسجيل مشتريات', 'سداد من الخزنة']],
  ])('the %s register shows write controls only to a writer', (_n, perms, want) => {
    m = mount(SuppliersTab, doc(), { perms });
    click(m.container.querySelector('.qv-s-cust-btn') as HTMLButtonElement);
    expect(writeControls()).toEqual(want);
    expect(text()).toContain('مشتريات: مشتريات (2026-12-01)');
  });

  it('hides them in the customers register too', () => {
    m = mount(CustomersTab, doc(), { perms: VIEWER });
    click(m.container.querySelector('.qv-s-cust-btn') as HTMLButtonElement);
    expect(writeControls()).toEqual([]);
  });

  it('gives the purchase editor no save to a viewer', () => {
    m = mount(SuppliersTab, doc(), { perms: VIEWER });
    click(button(m.container, 'فاتورة جديدة'));
    expect(writeControls()).toEqual([]);
  });
});

describe('the supplier card', () => {
  it('records a quick purchase and a payout and ignores amounts not above 0', () => {
    m = mount(SuppliersTab, factory(), { perms: OWNER });
    click(m.container.querySelector('.qv-s-cust-btn') as HTMLButtonElement);
    type(input('المبلغ'), '-40');
    click(button(m.container, 'سداد من الخزنة'));
    expect(m.doc().payouts).toEqual([]);
    type(input('المبلغ'), '900');
    click(button(m.container, 'تسجيل مشتريات'));
    expect(m.doc().purchases).toMatchObject([{ suppId: 10, amount: 900, note: 'مشتريات' }]);
    expect(input('المبلغ').value).toBe('');
    type(input('المبلغ'), '٢٠٠');
    click(button(m.container, 'ناجي'));
    click(button(m.container, 'سداد من الخزنة'));
    expect(m.doc().payouts).toMatchObject([{ suppId: 10, amount: 200, who: 'ناجي' }]);
    expect(m.container.querySelector('.qv-s-bal b')?.textContent).toBe('1,200 ج.م');
    expect(text()).toContain('دفعنا له (');
  });
});
