// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { getDraft, putDraft } from './drafts';
import { InvoiceCard, SavedInvoice } from './InvoiceCard';
import { InvoiceList } from './InvoiceList';
import type { Invoice } from '../data/records';
import { StatementScreen } from './StatementScreen';
import { button, buttons, click, mount, type, type Mounted } from './testHarness';
import type { SalesPerms } from '../ui/usePerms';

const OWNER: SalesPerms = { price: true, disc: true, owner: true };
const TODAY = '2027-03-20';

const inv = (id: number, no: number, custId: number, total: number, over: Partial<Invoice> = {}): Invoice => ({
  id,
  no,
  custId,
  date: '2027-03-01',
  lines: [{ dens: 'مخدة', qty: 1, w: 0, l: 0, h: 0, price: total, disc: 0, u: 'قطعة' }],
  ...over,
});

const base = (over: Partial<FactoryDoc> = {}): FactoryDoc => ({
  ...normalizeDoc({}),
  next: 500,
  customers: [
    { id: 1, name: 'أحمد علي', code: 12, phone: '01012345678', link: 9 },
    { id: 2, name: 'منى', code: 120 },
    { id: 3, name: 'قديم', code: 7, arch: true, opening: 450 },
  ],
  suppliers: [{ id: 9, name: 'أحمد علي', link: 1 }],
  invoices: [
    inv(10, 2001, 1, 5000, { down: 1000, note: 'مخزن' }),
    inv(11, 2002, 1, 700, { note: 'مخزن', date: '2027-03-02' }),
    inv(12, 2003, 2, 300, { date: '2027-03-05' }),
  ],
  purchases: [{ id: 30, suppId: 9, date: '2027-03-03', amount: 3000, note: 'خامات' }],
  ...over,
});

let m: Mounted;
afterEach(() => m?.unmount());

const q = <T extends Element>(sel: string) => m.container.querySelector<T>(sel);
const texts = (sel: string) => [...m.container.querySelectorAll(sel)].map((e) => e.textContent);
const input = (label: string) => q<HTMLInputElement>(`[aria-label="${label}"]`) as HTMLInputElement;

describe('previous invoices screen', () => {
  it('filters by code, offers the shared note once, sums the shown rows and opens a row as a card', () => {
    m = mount(InvoiceList, base(), { perms: OWNER });
    expect(texts('.qv-il-table tbody tr td:nth-child(2)')).toEqual(['فاتورة 2003', 'فاتورة 2002', 'فاتورة 2001']);
    type(input('عميل / كود / رقم فاتورة'), '12');
    expect(texts('select[aria-label="الملاحظة"] option')).toEqual(['الكل', 'مخزن']);
    expect(texts('.qv-il-foot td')).toEqual(['الإجمالي (2 فاتورة)', '5,700', '1,000', '4,700']);
    type(input('من تاريخ'), '2027-03-02');
    expect(q('.qv-il-title')?.textContent).toBe('الفواتير السابقة (2027-03-02 إلى ...)');
    click(q<HTMLElement>('.qv-il-row') as HTMLElement);
    expect(q('.qv-il-table')).toBeNull();
    expect(q('.qv-ic-title b')?.textContent).toBe('فاتورة 2002');
    click(button(m.container, '↩ رجوع لكشف الفواتير'));
    expect(texts('.qv-il-table tbody tr td:nth-child(2)')).toEqual(['فاتورة 2002']);
  });
});

describe('invoice card', () => {
  const card = (d: FactoryDoc, id: number) =>
    mount(InvoiceCard, d, { inv: d.invoices.find((i) => i.id === id) as Invoice, open: true, onToggle: () => undefined, perms: OWNER, today: TODAY });
  // The card is mounted with the invoice of the document it was given; remount to see a change.
  const again = (id: number) => {
    const d = m.doc();
    m.unmount();
    m = card(d, id);
  };

  it('records two payments with their method and shows the invoice paid without a payment input', () => {
    m = card(base(), 10);
    expect(q('.qv-ic-figs')?.textContent).toContain('متبقي 4,000');
    type(input('مبلغ الدفعة'), 'abc');
    click(button(m.container, 'تسجيل دفعة'));
    expect(m.doc().receipts).toEqual([]);
    type(input('مبلغ الدفعة'), '١٥٠٠');
    click(button(m.container, 'كاش'));
    click(button(m.container, 'ناجي'));
    click(button(m.container, 'تسجيل دفعة'));
    expect(input('مبلغ الدفعة').value).toBe('');
    type(input('مبلغ الدفعة'), '2500');
    click(button(m.container, 'تسجيل دفعة'));
    expect(m.doc().receipts).toEqual([
      { id: 500, invId: 10, amount: 1500, date: TODAY, who: 'ناجي', pm: 'voda' },
      { id: 501, invId: 10, amount: 2500, date: TODAY },
    ]);
    again(10);
    expect(q('.qv-ic-figs .qv-s-green')?.textContent).toBe('مدفوعة');
    expect(q('[aria-label="مبلغ الدفعة"]')).toBeNull();
  });

  it('treats a remainder of 0.004 as paid', () => {
    m = card(base({ invoices: [inv(10, 2001, 1, 100, { down: 99.996 })] }), 10);
    expect(q('.qv-ic-figs .qv-s-green')?.textContent).toBe('مدفوعة');
    expect(q('[aria-label="مبلغ الدفعة"]')).toBeNull();
  });

  it('deletes on the second press, with the receipts of the invoice only', () => {
    const d = base({
      receipts: [
        { id: 40, invId: 10, amount: 100, date: TODAY },
        { id: 41, invId: 11, amount: 50, date: TODAY },
        { id: 42, invId: 10, amount: 200, date: TODAY },
      ],
    });
    m = card(d, 10);
    click(button(m.container, 'حذف'));
    expect(m.doc().invoices.length).toBe(3);
    click(button(m.container, 'تأكيد الحذف؟'));
    expect(m.doc().invoices.map((i) => i.id)).toEqual([11, 12]);
    expect(m.doc().receipts.map((r) => r.id)).toEqual([41]);
  });

  it('draws the tobrin sheet with fifteen rows for three lines', () => {
    const lines = [1, 2, 3].map((p) => ({ dens: 'سوبر', qty: 1, w: 100, l: 200, h: 10, price: 1000 * p, disc: 0 }));
    m = card(base({ invoices: [inv(10, 42, 1, 0, { tpl: 'tobrin', lines })] }), 10);
    expect(m.container.querySelectorAll('.qv-sheet-tobrin tbody tr').length).toBe(15);
    expect(texts('.qv-sheet-tobrin tbody tr:first-child td')).toEqual(['1', '100', '200', '10', 'فوم سوبر', 'متر مكعب', '1,000', '200']);
  });
});

describe('just-saved panel', () => {
  it('tops the opened card with the next actions; a new invoice discards the drafts, "تم" closes', () => {
    const calls: string[] = [];
    m = mount(SavedInvoice, base(), { invId: 11, perms: OWNER, onNew: () => calls.push('new'), onDone: () => calls.push('done') });
    expect(q('.qv-saved b')?.textContent).toBe('✓ تم حفظ الفاتورة 2002');
    expect(texts('.qv-saved button')).toEqual(['إرسال صورة', 'إرسال PDF', '🖨 طباعة', 'فاتورة جديدة', 'تم']);
    expect(q('.qv-ic-body .qv-sheet')).not.toBeNull();
    putDraft('sale', { custId: 1 });
    click(button(m.container, 'فاتورة جديدة'));
    expect(getDraft('sale')).toBeUndefined();
    click(button(m.container, 'تم'));
    expect(calls).toEqual(['new', 'done']);
  });
});

describe('statement screen', () => {
  it('picks an archived customer by code and shows its statement with the phone line', () => {
    m = mount(StatementScreen, base(), {});
    type(input('كود العميل'), '٧');
    expect(q('.qv-sx-title')?.textContent).toBe('كشف حساب 7 - قديم');
    expect(texts('.qv-sx-table tbody td:nth-child(2)')).toEqual(['رصيد افتتاحي']);
    expect(q('.qv-s-red')?.textContent).toBe('لا يوجد رقم موبايل، اختر الشخص بنفسك في واتساب.');
    expect(texts('select[aria-label="اختر العميل"] option')).toEqual(['اختر العميل...', '12 · أحمد علي', '120 · منى', '7 · قديم (مؤرشف)']);
  });

  it('merges the linked supplier by default and can leave it out', () => {
    m = mount(StatementScreen, base(), {});
    type(q<HTMLSelectElement>('select[aria-label="اختر العميل"]') as HTMLSelectElement, '1');
    expect(input('كود العميل').value).toBe('12');
    const box = q<HTMLInputElement>('input[type="checkbox"]') as HTMLInputElement;
    expect(box.parentElement?.textContent).toBe(' دمج حساب المورد «أحمد علي» في الكشف (الصافي)');
    expect(q('.qv-sx-title')?.textContent).toBe('كشف حساب 12 - أحمد علي (صافي مع المورد)');
    expect(q('.qv-sx-band b.qv-sx-n')?.textContent).toBe('1,700');
    click(box);
    expect(q('.qv-sx-band b.qv-sx-n')?.textContent).toBe('4,700');
    expect(q('.qv-s-red')).toBeNull();
    expect(buttons(m.container, 'إرسال PDF').length).toBe(1);
  });
});
