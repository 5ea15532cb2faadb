// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { ItemsTab } from './ItemsTab';
import type { Item } from '../data/records';
import { blur, button, buttons, click, mount, type Mounted, type } from './testHarness';
import type { SalesPerms } from '../ui/usePerms';

const OWNER: SalesPerms = { price: true, disc: true, owner: true };
const CLERK: SalesPerms = { price: false, disc: false, owner: false };

const start = (over: Partial<FactoryDoc> = {}): FactoryDoc => ({
  ...normalizeDoc({}),
  next: 50,
  categories: [{ id: 10, name: 'الاسفنج', start: 100 }, { id: 11, name: 'المراتب', calc: 4, start: 300 }],
  types: [
    { id: 2, name: 'فوم 25', code: 101, cat: 10, price: 4000 },
    { id: 1, name: 'فوم 20', code: 100, cat: 10, price: 3500, tiers: [3000, null, null, null, null] },
    { id: 3, name: 'غراء', code: 7, price: 90 },
  ] as Item[],
  ...over,
});

let m: Mounted;
afterEach(() => m?.unmount());

const rows = () => [...m.container.querySelectorAll('tbody tr')] as HTMLTableRowElement[];
const newRow = () => m.container.querySelector('tr.qv-s-new') as HTMLTableRowElement;
const input = (row: Element, label: string) => row.querySelector(`input[aria-label="${label}"]`) as HTMLInputElement;

describe('items table', () => {
  it('lists items by code and writes every edit through at once, keeping what is typed', () => {
    m = mount(ItemsTab, start(), { perms: OWNER });
    expect(rows().map((r) => r.querySelector('.qv-s-name')?.textContent)).toEqual(['غراء', 'فوم 20', 'فوم 25', undefined]);
    const price = input(rows()[1], 'قطاعي');
    type(price, '3600.');
    expect(price.value).toBe('3600.');
    expect(m.doc().types.find((i) => i.id === 1)?.price).toBe(3600);
    type(price, '3600.5');
    expect(m.doc().types.find((i) => i.id === 1)?.price).toBe(3600.5);
    blur(price);
    expect(price.value).toBe('3600.5');
    // tier columns show the general price as placeholder
    expect(input(rows()[1], 'نقدي').placeholder).toBe('3600.5');
  });

  it('locks the six price fields without the price permission', () => {
    m = mount(ItemsTab, start(), { perms: CLERK });
    const row = rows()[1];
    const locked = ['سعر الشراء', 'نقدي', 'آجل', 'جملة', 'نص جملة', 'قطاعي'].map((l) => input(row, l).readOnly);
    expect(locked).toEqual([true, true, true, true, true, true]);
    type(input(row, 'جملة'), '1');
    expect(m.doc().types.find((i) => i.id === 1)?.tiers?.[0]).toBe(3000);
  });

  describe('two-press delete', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it('asks "؟" for three seconds, then falls back', () => {
      m = mount(ItemsTab, start(), { perms: OWNER });
      click(buttons(rows()[0], '×')[0]);
      expect(buttons(rows()[0], '؟')).toHaveLength(1);
      act(() => vi.advanceTimersByTime(3100));
      expect(buttons(rows()[0], '×')).toHaveLength(1);
      click(buttons(rows()[0], '×')[0]);
      act(() => vi.advanceTimersByTime(2900));
      click(buttons(rows()[0], '؟')[0]);
      expect(m.doc().types.map((i) => i.id)).toEqual([2, 1]);
    });
  });

  it('new row: code preview follows the category, and the button needs a name and a price', () => {
    m = mount(ItemsTab, start(), { perms: OWNER });
    const row = newRow();
    const add = button(row, '+');
    expect(row.querySelector('.qv-s-preview')?.textContent).toBe('102');
    const category = row.querySelectorAll('select')[0] as HTMLSelectElement;
    type(category, '10');
    expect(row.querySelector('.qv-s-preview')?.textContent).toBe('102');
    type(category, '11');
    expect(row.querySelector('.qv-s-preview')?.textContent).toBe('300');
    type(category, '');
    type(row.querySelector('input[placeholder="صنف جديد"]') as HTMLInputElement, ' سرير ');
    expect(add.disabled).toBe(true);
    type(input(row, 'نقدي'), '١٥٠');
    expect(add.disabled).toBe(false);
    type(category, '10');
    click(add);
    expect(m.doc().types.at(-1)).toEqual({ id: 50, name: 'سرير', price: 0, code: 102, tiers: [null, null, null, 150, null], cat: 10 });
    expect((newRow().querySelector('input[placeholder="صنف جديد"]') as HTMLInputElement).value).toBe('');
    expect(newRow().querySelector('.qv-s-preview')?.textContent).toBe('103');
  });

  it.each([
    ['without the price permission a name is enough', CLERK, {}],
    ['under the delivery-note template a name is enough', OWNER, { brand: { template: 'velka' } }],
  ])('%s', (_name, perms, over) => {
    m = mount(ItemsTab, start(over as Partial<FactoryDoc>), { perms });
    type(newRow().querySelector('input[placeholder="صنف جديد"]') as HTMLInputElement, 'شريط');
    expect(button(newRow(), '+').disabled).toBe(false);
  });

  it('shows a refused change under the table and keeps the document', () => {
    m = mount(ItemsTab, start(), { perms: OWNER });
    m.refuse('مش مسموح');
    type(input(rows()[0], 'الكود'), '9');
    expect(m.container.querySelector('.qv-msg-bad')?.textContent).toBe('مش مسموح');
    expect(m.doc().types.find((i) => i.id === 3)?.code).toBe(7);
  });
});

describe('long item lists', () => {
  it('render the rows near the viewport and stand in for the rest at full height', () => {
    const types = Array.from({ length: 300 }, (_, i): Item => ({ id: i + 1, name: 'صنف ' + i, code: i + 1, price: 10 }));
    m = mount(ItemsTab, start({ types }), { perms: OWNER });
    const body = m.container.querySelector('tbody') as HTMLTableSectionElement;
    const shown = () => [...body.querySelectorAll('tr:not(.qv-s-gap):not(.qv-s-new)')].map((r) => Number(input(r, 'الكود').value));
    const gaps = () => [...body.querySelectorAll('tr.qv-s-gap')].map((r) => parseFloat((r as HTMLElement).style.height));
    const total = () => gaps().reduce((a, b) => a + b, 0) + shown().length * 36;
    expect(shown()[0]).toBe(1);
    expect(shown().length).toBeLessThan(60);
    expect(total()).toBe(300 * 36);
    // scrolled down by 200 rows
    body.getBoundingClientRect = () => ({ top: -200 * 36 }) as DOMRect;
    act(() => window.dispatchEvent(new Event('scroll')));
    expect(shown()).toContain(201);
    expect(shown()).not.toContain(1);
    expect(total()).toBe(300 * 36);
  });
});

describe('categories card', () => {
  const pill = (name: string) => button(m.container.querySelector('.qv-s-pills') as HTMLElement, name);

  it('edits the selected category: method at once, start code, and a guarded edit panel', () => {
    m = mount(ItemsTab, start(), { perms: OWNER });
    click(pill('الاسفنج'));
    const method = m.container.querySelector('select[title="طريقة الحساب"]') as HTMLSelectElement;
    type(method, '2');
    expect(m.doc().categories?.[0]).toEqual({ id: 10, name: 'الاسفنج', calc: 2, start: 100 });
    click(button(m.container, '✎'));
    const panel = m.container.querySelector('.qv-s-panel') as HTMLElement;
    const [name, startCode] = [...panel.querySelectorAll('input')] as HTMLInputElement[];
    type(name, 'المراتب ');
    expect(panel.textContent).toContain('الاسم موجود بالفعل');
    expect(button(panel, 'حفظ').disabled).toBe(true);
    type(name, 'اسفنج');
    type(startCode, '7');
    expect(panel.textContent).toContain('تنبيه: كود البداية ده مستخدم بالفعل لصنف في فئة تانية.');
    type(startCode, '300');
    expect(panel.textContent).not.toContain('تنبيه');
    click(button(panel, 'حفظ'));
    expect(m.doc().categories?.[0]).toEqual({ id: 10, name: 'اسفنج', calc: 2, start: 300 });
  });

  it('deletes on the second press, freeing its items', () => {
    m = mount(ItemsTab, start(), { perms: OWNER });
    click(pill('الاسفنج'));
    click(button(m.container, '✕'));
    expect(m.doc().categories).toHaveLength(2);
    click(button(m.container, 'تأكيد؟'));
    expect(m.doc().categories?.map((c) => c.id)).toEqual([11]);
    expect(m.doc().types.every((i) => i.cat === undefined)).toBe(true);
  });

  it('adds a category and reads the empty state', () => {
    m = mount(ItemsTab, start({ categories: [] }), { perms: OWNER });
    expect(m.container.textContent).toContain('مفيش فئات لسه');
    const add = button(m.container, 'إضافة فئة');
    // It cannot act yet and says why, on hover and beside it when pressed.
    expect([add.getAttribute('aria-disabled'), add.title]).toEqual(['true', 'اكتب اسم الفئة الأول']);
    click(add);
    expect(m.container.querySelector('.qv-why')?.textContent).toBe('اكتب اسم الفئة الأول');
    expect(m.doc().categories).toEqual([]);
    type(m.container.querySelector('input[placeholder="فئة جديدة"]') as HTMLInputElement, 'خامات');
    type(m.container.querySelector('input[placeholder="يبدأ من (كود)"]') as HTMLInputElement, '4٠٠');
    click(add);
    expect(m.doc().categories).toEqual([{ id: 50, name: 'خامات', start: 400 }]);
    expect(pill('خامات')).toBeTruthy();
  });
});
