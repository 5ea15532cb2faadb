// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { CustomersTab } from './CustomersTab';
import type { Customer, Invoice } from '../data/records';
import { button, buttons, click, mount, type Mounted, type } from './testHarness';
import type { SalesPerms } from '../ui/usePerms';

const OWNER: SalesPerms = { price: true, disc: true, owner: true };
const CLERK: SalesPerms = { price: false, disc: false, owner: false };

const many = (n: number): Customer[] => Array.from({ length: n }, (_, i) => ({ id: i + 1, name: 'عميل ' + (i + 1), code: i + 1 }));
const unitInvoice = (id: number, custId: number, total: number, over: Partial<Invoice> = {}): Invoice => ({
  id,
  no: 2000 + id,
  custId,
  date: '2026-03-01',
  lines: [{ dens: 'x', qty: 1, w: 0, l: 0, h: 0, price: total, disc: 0, u: 'قطعة' }],
  ...over,
});

let m: Mounted;
afterEach(() => m?.unmount());

const rows = () => [...m.container.querySelectorAll('li.qv-s-cust')] as HTMLLIElement[];
const search = () => m.container.querySelector('input[placeholder="بحث بالاسم أو الموبايل"]') as HTMLInputElement | null;
const row = (name: string) => rows().find((r) => r.querySelector('.qv-s-cust-name b')?.textContent === name) as HTMLLIElement;
const open = (name: string) => click(row(name).querySelector('.qv-s-cust-btn') as HTMLButtonElement);

describe('register list', () => {
  it('shows 40 rows at a time, and a new search returns to 40', () => {
    m = mount(CustomersTab, { ...normalizeDoc({}), customers: many(95) }, { perms: OWNER });
    expect(rows()).toHaveLength(40);
    click(button(m.container, 'عرض المزيد (55)'));
    expect(rows()).toHaveLength(80);
    click(button(m.container, 'عرض المزيد (15)'));
    expect(rows()).toHaveLength(95);
    expect(buttons(m.container, 'عرض المزيد (0)')).toHaveLength(0);
    type(search() as HTMLInputElement, 'عميل');
    expect(rows()).toHaveLength(40);
    type(search() as HTMLInputElement, '77');
    expect(rows().map((r) => r.querySelector('.qv-s-cust-name b')?.textContent)).toEqual(['عميل 77']);
  });

  it.each([
    [12, false],
    [13, true],
  ])('with %s customers the search is shown: %s', (n, shown) => {
    m = mount(CustomersTab, { ...normalizeDoc({}), customers: many(n) }, { perms: OWNER });
    expect(search() !== null).toBe(shown);
  });

  it('marks balances above 0.005 and exceeded limits, limits for the owner only', () => {
    const doc: FactoryDoc = {
      ...normalizeDoc({}),
      customers: [
        { id: 1, name: 'صافي', code: 1, opening: 0.004, limit: 100 },
        { id: 2, name: 'مدين', code: 2, opening: 100.006, limit: 100, tier: 1 },
      ],
    };
    m = mount(CustomersTab, doc, { perms: OWNER });
    const [clear, owing] = [row('صافي'), row('مدين')];
    expect(clear.querySelector('.qv-s-bal b')?.className).toBe('');
    expect(owing.querySelector('.qv-s-bal b')?.className).toBe('qv-s-red');
    expect(owing.querySelector('.qv-s-bal')?.textContent).toBe('الرصيد الحالي100.01 ج.م');
    expect(clear.textContent).toContain('حد 100');
    expect(clear.textContent).not.toContain('(متجاوز)');
    expect(owing.textContent).toContain('حد 100 (متجاوز)');
    expect(owing.querySelector('.qv-s-tier')?.textContent).toBe('جملة');
    expect(clear.querySelector('.qv-s-tier')?.textContent).toBe('قطاعي');
    m.unmount();
    m = mount(CustomersTab, doc, { perms: CLERK });
    expect(m.container.textContent).not.toContain('حد 100');
  });
});

describe('add form', () => {
  it('adds with the next code and tier 4, then clears', () => {
    m = mount(CustomersTab, { ...normalizeDoc({}), next: 20, customers: many(3) }, { perms: OWNER });
    const add = button(m.container, 'إضافة');
    expect([add.getAttribute('aria-disabled'), add.title]).toEqual(['true', 'اكتب اسم العميل الأول']);
    click(add);
    expect(m.container.querySelector('.qv-why')?.textContent).toBe('اكتب اسم العميل الأول');
    expect(m.doc().customers).toHaveLength(3);
    type(m.container.querySelector('input[placeholder="اسم العميل"]') as HTMLInputElement, ' كريم ');
    type(m.container.querySelector('input[placeholder="رصيد سابق"]') as HTMLInputElement, '250');
    click(add);
    expect(m.doc().customers.at(-1)).toEqual({ id: 20, name: 'كريم', phone: '', opening: 250, code: 4, tier: 4 });
    expect((m.container.querySelector('input[placeholder="اسم العميل"]') as HTMLInputElement).value).toBe('');
    expect(rows()).toHaveLength(4);
  });

  it('locks the tier without the price permission', () => {
    m = mount(CustomersTab, { ...normalizeDoc({}), customers: [] }, { perms: CLERK });
    expect((m.container.querySelector('select[title="شريحة السعر"]') as HTMLSelectElement).disabled).toBe(true);
  });
});

describe('customer card', () => {
  const doc = (): FactoryDoc => ({
    ...normalizeDoc({}),
    next: 100,
    customers: [
      { id: 1, name: 'سعيد', code: 1, phone: '0100' },
      { id: 2, name: 'سيد', code: 7 },
      { id: 3, name: 'جديد', code: 3 },
    ],
    suppliers: [{ id: 50, name: 'سعيد', phone: '' }],
    invoices: [unitInvoice(10, 1, 1000, { down: 400 }), unitInvoice(11, 1, 500, { down: 500, ser: 'f' })],
    receipts: [{ id: 12, invId: 10, amount: 100, date: '2026-03-02' }],
    purchases: [{ id: 60, suppId: 50, amount: 200, paid: 0, date: '2026-03-02' }],
  });

  it('opens one row at a time', () => {
    m = mount(CustomersTab, doc(), { perms: OWNER });
    open('سعيد');
    open('سيد');
    expect(m.container.querySelectorAll('.qv-s-body')).toHaveLength(1);
    expect(row('سيد').querySelector('.qv-s-body')).not.toBeNull();
  });

  it('refuses a taken code, saves otherwise', () => {
    m = mount(CustomersTab, doc(), { perms: OWNER });
    open('جديد');
    const body = row('جديد').querySelector('.qv-s-body') as HTMLElement;
    const [code, name] = [...body.querySelectorAll('.qv-s-pane input')] as HTMLInputElement[];
    type(code, '٧');
    click(button(body, 'حفظ'));
    expect(body.querySelector('.qv-msg-bad')?.textContent).toBe('الكود 7 مستخدم للعميل: سيد');
    expect(m.doc().customers[2].code).toBe(3);
    type(code, '9');
    type(name, 'جديد جدا');
    click(button(body, 'حفظ'));
    expect(m.doc().customers[2]).toMatchObject({ code: 9, name: 'جديد جدا' });
    expect(row('جديد جدا').querySelector('.qv-msg-ok')?.textContent).toBe('✓ تم الحفظ');
  });

  it('deletes only customers without movements', () => {
    m = mount(CustomersTab, doc(), { perms: OWNER });
    expect(buttons(row('سعيد'), '×')).toHaveLength(0);
    open('سعيد');
    const noDelete = [...row('سعيد').querySelectorAll('span')].find((s) => s.textContent === 'لا حذف');
    expect(noDelete?.title).toBe('لا يمكن الحذف لوجود حركات، استخدم الأرشفة');
    open('جديد');
    click(button(row('جديد'), 'حذف'));
    click(button(row('جديد'), 'تأكيد الحذف؟'));
    expect(m.doc().customers.map((c) => c.id)).toEqual([1, 2]);
  });

  it('archives into the archived list and restores from it', () => {
    m = mount(CustomersTab, doc(), { perms: OWNER });
    open('سيد');
    click(button(row('سيد'), 'أرشفة'));
    expect(m.doc().customers[1].arch).toBe(true);
    expect(row('سيد')).toBeUndefined();
    click(button(m.container, 'المؤرشفين (1)'));
    expect(m.container.textContent).toContain('المؤرشفون مش بيظهروا في القوائم');
    expect(rows()).toHaveLength(1);
    open('سيد');
    expect(row('سيد').querySelector('.qv-s-link')).toBeNull();
    click(button(row('سيد'), 'استعادة'));
    expect('arch' in m.doc().customers[1]).toBe(false);
    click(button(m.container, '← رجوع للقائمة'));
    expect(rows()).toHaveLength(3);
  });

  it('links with the supplier of the same name and shows the net', () => {
    m = mount(CustomersTab, doc(), { perms: OWNER });
    open('سعيد');
    click(button(row('سعيد'), 'اقتراح: ربط بـ مورد «سعيد»'));
    expect(m.doc().customers[0].link).toBe(50);
    expect(m.doc().suppliers[0].link).toBe(1);
    // owes 1,500 − 1,000 paid = 500; the factory owes him 200
    const box = row('سعيد').querySelector('.qv-s-link') as HTMLElement;
    expect(box.textContent).toBe('مربوط بـ مورد: سعيدالصافي 300فك الربط');
    expect(row('سعيد').querySelector('.qv-s-cust-name small')?.textContent).toBe('صافي مع المورد «سعيد»: 300');
    click(button(box, 'فك الربط'));
    expect('link' in m.doc().customers[0] || 'link' in m.doc().suppliers[0]).toBe(false);
  });

  it('lists the invoices with what is left on each', () => {
    m = mount(CustomersTab, { ...doc(), stn: { f: 'فوم' } }, { perms: OWNER });
    open('سعيد');
    click(button(row('سعيد'), 'الفواتير (2)'));
    const lines = [...row('سعيد').querySelectorAll('.qv-s-invs li')].map((l) => l.textContent);
    expect(lines).toEqual(['فاتورة 2010متبقي 500', 'فوم 2011متبقي 0']);
    expect(buttons(row('سعيد'), 'إخفاء الفواتير')).toHaveLength(1);
  });

  it.each([
    ['opening balance', 'رصيد افتتاحي', '1500', { opening: 1500 }, '✓ تم حفظ الرصيد الافتتاحي'],
    ['credit limit', 'حد ائتماني', '2000', { limit: 2000 }, '✓ تم حفظ الحد الائتماني'],
  ])('saves the %s', (_name, tab, value, stored, done) => {
    m = mount(CustomersTab, doc(), { perms: OWNER });
    open('سيد');
    click(button(row('سيد'), tab));
    type(row('سيد').querySelector('.qv-s-pane input') as HTMLInputElement, value);
    click(button(row('سيد'), 'حفظ'));
    expect(m.doc().customers[1]).toMatchObject(stored);
    expect(row('سيد').querySelector('.qv-msg-ok')?.textContent).toBe(done);
  });

  it('saves a monthly discount from this month and hides the credit pane from others', () => {
    m = mount(CustomersTab, doc(), { perms: { ...CLERK, disc: true } });
    open('سيد');
    expect(buttons(row('سيد'), 'حد ائتماني')).toHaveLength(0);
    click(button(row('سيد'), 'الخصم'));
    click(button(row('سيد'), 'شهري'));
    expect(row('سيد').textContent).toContain('ينزل في حسابه تلقائياً يوم 1 من كل شهر');
    type(row('سيد').querySelector('input[placeholder="نسبة الخصم %"]') as HTMLInputElement, '10');
    click(button(row('سيد'), 'حفظ'));
    expect(m.doc().customers[1]).toMatchObject({ disc: 10, dtype: 'month' });
    expect(m.doc().customers[1].dsince).toMatch(/^\d{4}-\d{2}$/);
    expect(buttons(row('سيد'), 'الخصم 10%')).toHaveLength(1);
  });
});
