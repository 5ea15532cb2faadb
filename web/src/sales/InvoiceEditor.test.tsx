// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { discardAllDrafts } from './drafts';
import { InvoiceEditor, type InvoiceEditorProps } from './InvoiceEditor';
import { InvoiceTabsCard } from './InvoiceTabsCard';
import { button, buttons, click, mount, type, type Mounted } from './testHarness';
import type { SalesPerms } from '../ui/usePerms';

const OWNER: SalesPerms = { price: true, disc: true, owner: true };
const CLERK: SalesPerms = { price: true, disc: true, owner: false };
const TODAY = '2026-05-10';

const factory = (over: Partial<FactoryDoc> = {}): FactoryDoc => ({
  ...normalizeDoc({}),
  next: 50,
  types: [
    { id: 1, name: 'فوم كثافة 20', code: 1, price: 4000, buy: 3000 },
    { id: 2, name: 'مخدة', code: 2, price: 120, unit: 'قطعة' },
  ],
  customers: [
    { id: 10, name: 'محمود سعيد', phone: '0100', code: 1, opening: 900, limit: 1000 },
    { id: 11, name: 'محمود علي', phone: '', code: 2, arch: true },
  ],
  ...over,
});

let m: Mounted;
beforeEach(() => discardAllDrafts());
afterEach(() => {
  m?.unmount();
  document.body.classList.remove('qv-f12');
});

const open = (doc: FactoryDoc, over: Partial<InvoiceEditorProps> = {}) =>
  (m = mount(InvoiceEditor, doc, { series: 'n' as const, perms: OWNER, today: TODAY, ...over }));
const field = (label: string, root: ParentNode = m.container) => root.querySelector(`[aria-label="${label}"]`) as HTMLInputElement;
const cell = (line: number, label: string) => field(label, m.container.querySelector(`tr[data-line="${line}"]`) as HTMLElement);
const text = () => m.container.textContent ?? '';
const enter = (el: HTMLElement, extra: KeyboardEventInit = {}) =>
  act(() => {
    el.focus();
    el.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true, ...extra }));
  });
const wait = (ms: number) => act(() => new Promise((r) => setTimeout(r, ms)));

describe('invoice editor', () => {
  it('suggests unarchived customers with their balance and creates a new one from the typed name', () => {
    open(factory());
    type(field('المطلوب من السيد'), 'محمود');
    const offered = [...m.container.querySelectorAll('[role="option"]')].map((b) => b.textContent);
    expect(offered).toEqual(['1 · محمود سعيد · 0100 · متبقي عليه 900']);
    click(button(m.container, '+ إضافة عميل جديد: محمود'));
    expect(m.doc().customers.at(-1)).toEqual({ id: 50, name: 'محمود', phone: '', code: 3, tier: 4 });
    expect([field('كود العميل').value, field('التليفون').disabled]).toEqual(['3', false]);
    type(field('التليفون'), '0122');
    expect(m.doc().customers.at(-1)?.phone).toBe('0122');
  });

  it('takes ↓/↑, Enter and Escape in the customer suggestions', () => {
    const doc = factory({
      customers: [
        { id: 10, name: 'محمود سعيد', phone: '0100', code: 1 },
        { id: 12, name: 'محمود حسن', phone: '', code: 2 },
      ],
    });
    open(doc);
    const name = field('المطلوب من السيد');
    type(name, 'محمود');
    const key = (k: string) => act(() => void name.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true })));
    const selected = () => [...m.container.querySelectorAll('[role="listbox"] button')].map((b) => String(b.classList.contains('qv-on')));
    expect(selected()).toEqual(['false', 'false', 'false']);
    key('ArrowDown');
    key('ArrowDown');
    expect(selected()).toEqual(['false', 'true', 'false']);
    key('ArrowUp');
    key('ArrowUp');
    // up from the first wraps to "+ إضافة عميل جديد"
    expect(selected()).toEqual(['false', 'false', 'true']);
    key('ArrowDown');
    key('ArrowDown');
    key('Enter');
    expect([field('كود العميل').value, name.value, m.container.querySelector('[role="listbox"]')]).toEqual(['2', 'محمود حسن', null]);
    type(name, 'محمود');
    key('Escape');
    expect(m.container.querySelector('[role="listbox"]')).toBeNull();
    // typing again brings the list back
    type(name, 'محمود س');
    expect(selected()).toEqual(['false', 'false']);
  });

  it('names unknown items in red, adds them with the line price, and only then saves', () => {
    open(factory());
    type(field('كود العميل'), '1');
    type(cell(0, 'البيان'), 'لباد رمادي');
    for (const [label, v] of [['العدد', '2'], ['العرض', '100'], ['الطول', '100'], ['الارتفاع', '10'], ['السعر', '3500']]) type(cell(0, label), v);
    const save = button(m.container, 'حفظ الفاتورة');
    expect([text().includes('لباد رمادي غير موجود في الأصناف'), save.getAttribute('aria-disabled'), save.title]).toEqual([
      true,
      'true',
      'ضيف الأصناف اللي باللون الأحمر الأول',
    ]);
    click(save);
    expect(m.doc().invoices).toHaveLength(0);
    click(button(m.container, 'إضافة للأصناف'));
    expect(m.doc().types.at(-1)).toMatchObject({ name: 'لباد رمادي', price: 3500, code: 3 });
    expect(button(m.container, 'حفظ الفاتورة').getAttribute('aria-disabled')).toBeNull();
    click(button(m.container, 'حفظ الفاتورة'));
    expect(m.doc().invoices[0]).toMatchObject({ no: 2001, custId: 10, date: TODAY, down: 0, lines: [{ dens: 'لباد رمادي', qty: 2, price: 3500 }] });
    expect(text()).toContain('✓ تم حفظ الفاتورة 2001');
    expect(text()).toContain('فاتورة بيع رقم 2002');
  });

  it.each([
    ['the owner', OWNER, true],
    ['a clerk', CLERK, false],
  ])('warns %s over the credit limit without blocking, and shows the profit box to the owner', (_who, perms, owner) => {
    open(factory(), { perms });
    type(field('كود العميل'), '1');
    type(cell(0, 'الكود'), '2');
    type(cell(0, 'العدد'), '1');
    // 900 before + 120 = 1,020 against a limit of 1,000
    const warning = '⚠ تنبيه: حساب العميل بعد الفاتورة 1,020 ج.م وده أكتر من حده الائتماني 1,000 ج.م (زيادة 20 ج.م). تقدر تكمل لو انت قررت.';
    expect(text().includes(warning)).toBe(owner);
    expect(text().includes('نسبة الربح: مفيش سعر شراء للأصناف دي (حطه في الأصناف).')).toBe(owner);
    expect(button(m.container, 'حفظ الفاتورة').getAttribute('aria-disabled')).toBeNull();
  });

  it('marks a hand price for the owner and locks price and discounts without the permissions', () => {
    open(factory());
    type(cell(0, 'الكود'), '1');
    type(cell(0, 'السعر'), '4500');
    expect(m.container.querySelector('.qv-inv-was')?.getAttribute('title')).toBe('السعر الأصلي 4,000');
    m.unmount();
    discardAllDrafts();
    open(factory(), { perms: { price: false, disc: false, owner: false } });
    type(cell(0, 'الكود'), '1');
    const price = cell(0, 'السعر');
    expect([price.readOnly, price.title, price.value]).toEqual([true, 'غير مسموح بتعديل الأسعار', '4000']);
    expect([cell(0, 'خصم%').readOnly, field('خصم %').readOnly, field('خصم %').title]).toEqual([true, true, 'غير مسموح بتعديل الخصومات']);
  });

  it('moves with Enter: a prefilled code goes to the quantity, a finished line to a new line', async () => {
    document.body.classList.add('qv-f12');
    open(factory(), { series: 'f' });
    const code = cell(0, 'الكود');
    expect(code.value).toBe('1');
    type(cell(0, 'العدد'), '12');
    // the filled quantity is not passed over but selected, ready to be typed over
    enter(code);
    const qty = cell(0, 'العدد');
    expect([document.activeElement === qty, qty.selectionStart, qty.selectionEnd]).toEqual([true, 0, 2]);
    // a key pressed while composing is the input method's
    enter(qty, { isComposing: true } as KeyboardEventInit);
    expect(document.activeElement).toBe(qty);
    for (const label of ['العرض', 'الطول', 'الارتفاع']) {
      enter(document.activeElement as HTMLElement);
      expect(document.activeElement).toBe(cell(0, label));
      type(cell(0, label), '100');
    }
    enter(cell(0, 'الارتفاع'));
    await wait(80);
    // the new line of tab f starts with the default code, focused
    expect([m.container.querySelectorAll('tr[data-line]').length, document.activeElement === cell(1, 'الكود'), cell(1, 'الكود').value]).toEqual([2, true, '1']);
  });

  it('keeps a draft until "مسح الكل", restored on the next opening', () => {
    open(factory());
    type(field('كود العميل'), '1');
    type(field('ملاحظة'), 'بكرة');
    m.unmount();
    open(factory());
    expect([field('المطلوب من السيد').value, field('ملاحظة').value]).toEqual(['محمود سعيد', 'بكرة']);
    click(button(m.container, 'مسح الكل'));
    m.unmount();
    open(factory());
    expect([field('المطلوب من السيد').value, field('ملاحظة').value]).toEqual(['', '']);
  });

  it('edits a saved invoice in place and has no "مسح الكل"', () => {
    const doc = factory({ invoices: [{ id: 7, no: 2005, ser: 's', custId: 10, date: '2026-01-02', lines: [{ dens: 'مخدة', code: '2', qty: 1, w: 0, l: 0, h: 0, price: 120, disc: 0, u: 'قطعة' }], prev: 900, op: 900, down: 0, note: '' }] });
    let closed = false;
    open(doc, { editing: doc.invoices[0], onClose: () => (closed = true) });
    expect(buttons(m.container, 'مسح الكل')).toHaveLength(0);
    expect(text()).toContain('فاتورة بيع رقم 2005');
    type(cell(0, 'العدد'), '3');
    click(button(m.container, 'حفظ التعديلات'));
    expect(m.doc().invoices).toHaveLength(1);
    expect(m.doc().invoices[0]).toMatchObject({ id: 7, no: 2005, ser: 's', date: '2026-01-02', lines: [{ qty: 3 }] });
    expect(closed).toBe(true);
  });
});

describe('invoice tabs card', () => {
  it('writes names and first numbers on blur or Enter, and nothing when unchanged', () => {
    let writes = 0;
    const doc = factory({ stn: { n: 'فاتورة' } });
    m = mount(
      (p: Parameters<typeof InvoiceTabsCard>[0]) => (
        <InvoiceTabsCard doc={p.doc} up={(c) => (writes++, p.up(c))} />
      ),
      doc,
      {},
    );
    const name = field('اسم فاتورة جديدة');
    type(name, ' فاتورة ');
    act(() => name.blur());
    expect(writes).toBe(0);
    const first = field('أول رقم فاتورة فوم');
    type(first, 'x٥٠٠٠');
    expect(first.value).toBe('5000');
    enter(first);
    expect([writes, m.doc().invSt]).toEqual([1, { f: 5000 }]);
    click(m.container.querySelector('[data-series="f"] input[type="checkbox"]') as HTMLInputElement);
    expect(m.doc().stabs).toEqual({ f: true });
    expect(text()).toContain('الإخفاء وتغيير الاسم والرقم ما بيغيروش أي فاتورة قديمة.');
  });
});
