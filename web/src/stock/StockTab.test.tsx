// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { button, buttons, click, mount, type, type Mounted } from '../sales/testHarness';
import { StockTab } from './StockTab';

const factory = (): FactoryDoc => ({
  ...normalizeDoc({}),
  next: 50,
  categories: [{ id: 7, name: 'خامات' }],
  types: [
    { id: 1, name: 'فوم', code: 2, qty: 10, qid: 1 },
    { id: 2, name: 'غراء', code: 1, unit: 'كيلو', cat: 7, qty: 4, qid: 1 },
  ],
});

let m: Mounted;
afterEach(() => m?.unmount());

const box = (name: string) => m.container.querySelector(`input[aria-label="الجرد ${name}"]`) as HTMLInputElement;
const names = () => [...m.container.querySelectorAll('.qv-stk-name')].map((b) => b.textContent);

describe('the stock tab', () => {
  it('lists by code, counts N of changed numbers, and says ✓ only once the store took the count', () => {
    m = mount(StockTab, factory(), { today: '2026-12-19' });
    expect(names()).toEqual(['غراء', 'فوم']);
    expect(box('فوم').value).toBe('10');
    expect(button(m.container, 'حفظ الجرد (0)').disabled).toBe(true);
    type(box('فوم'), '١٢');
    // typed over to the very figure shown: a count all the same
    type(box('غراء'), '');
    type(box('غراء'), '4');
    expect(box('فوم').value).toBe('12');
    m.refuse('غير مسموح');
    click(button(m.container, 'حفظ الجرد (1)'));
    expect(m.container.textContent).toContain('غير مسموح');
    expect(m.container.textContent).not.toContain('✓');
    m.refuse(undefined);
    click(button(m.container, 'حفظ الجرد (1)'));
    expect(m.container.textContent).toContain('✓ تم حفظ الجرد (2 صنف)');
    expect(m.doc().types.map((i) => [i.qty, i.qid])).toEqual([[12, 50], [4, 50]]);
    expect(m.container.querySelector('.qv-stk-log li')?.textContent).toBe('2026-12-19 · كل الأصناف · 2 صنف');
  });

  it('drops typed counts and the message on a chip change, and opens an item\'s movements', () => {
    m = mount(StockTab, factory(), {});
    type(box('فوم'), '3');
    click(button(m.container, 'خامات'));
    expect(names()).toEqual(['غراء']);
    click(button(m.container, 'كل الأصناف'));
    expect(box('فوم').value).toBe('10');
    click(button(m.container, 'بدون فئة'));
    click(buttons(m.container, 'فوم')[0]);
    expect(m.container.textContent).toContain('حركة الصنف: فوم');
    expect(m.container.textContent).toContain('لا توجد حركات');
  });
});
