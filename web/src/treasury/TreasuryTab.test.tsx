// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { button, buttons, click, mount, type, type Mounted } from '../sales/testHarness';
import { TreasuryTab, ROW_HEIGHT } from './TreasuryTab';

const MANY = 3000;
const start = (): FactoryDoc => ({
  ...normalizeDoc({}),
  next: MANY + 10,
  customers: [{ id: MANY + 1, name: 'أحمد', code: 1 }],
  cashbook: Array.from({ length: MANY }, (_, i) => ({ id: i + 1, date: '2026-01-' + String((i % 28) + 1).padStart(2, '0'), kind: 'out', amount: i + 1, cat: 'نقل', who: 'ناجي' })),
});

let m: Mounted;
afterEach(() => m?.unmount());
const rows = () => m.container.querySelectorAll('.qv-t-row');

describe('treasury tab', () => {
  it('renders only a window of the rows, newest first, with the list at its full height', () => {
    m = mount(TreasuryTab, start(), { canEdit: true, today: '2026-02-01' });
    expect(rows().length).toBeGreaterThan(0);
    expect(rows().length).toBeLessThan(100);
    const list = m.container.querySelector('.qv-t-list') as HTMLElement;
    expect(list.style.height).toBe(MANY * ROW_HEIGHT + 'px');
    expect(rows()[0].textContent).toContain('01-28');
  });

  it('keeps the required custodian chosen and saves a movement in with it', () => {
    m = mount(TreasuryTab, start(), { canEdit: true, today: '2026-02-01' });
    click(button(m.container, '+ قبض من عميل'));
    const editor = m.container.querySelector('form.qv-t-editor') as HTMLFormElement;
    const picked = () => [...editor.querySelectorAll('button[aria-pressed="true"]')].map((b) => b.textContent);
    expect(picked()).toEqual(['نقدي', 'سامح']);
    click(button(editor, 'سامح'));
    expect(picked()).toEqual(['نقدي', 'سامح']);
    click(button(editor, 'رامي'));
    expect(picked()).toEqual(['نقدي', 'رامي']);
    const save = button(editor, 'حفظ');
    expect(save.disabled).toBe(true);
    type(editor.querySelector('.qv-t-amount') as HTMLInputElement, '٧٥٠');
    type(editor.querySelector('select') as HTMLSelectElement, String(MANY + 1));
    expect(save.disabled).toBe(false);
    click(save);
    expect(m.doc().cashbook.at(-1)).toEqual({ id: MANY + 10, date: '2026-02-01', kind: 'in', amount: 750, note: '', custId: MANY + 1, who: 'رامي' });
    expect(m.container.querySelector('form.qv-t-editor')).toBeNull();
    expect(rows()[0].textContent).toContain('قبض من أحمد');
  });

  it('gives a viewer no add, edit or delete', () => {
    m = mount(TreasuryTab, start(), { canEdit: false });
    expect(buttons(m.container, '+ قبض من عميل')).toHaveLength(0);
    expect(buttons(m.container, '+ صرف من الخزنة')).toHaveLength(0);
    expect(buttons(m.container, '✎')).toHaveLength(0);
    expect(buttons(m.container, '🗑')).toHaveLength(0);
  });

  it('edits a row, deletes after the second press, and says so when the movement is gone', () => {
    m = mount(TreasuryTab, start(), { canEdit: true, today: '2026-02-01' });
    const first = rows()[0] as HTMLElement;
    click(button(first, '✎'));
    expect(m.container.querySelector('form.qv-t-editor h3')?.textContent).toBe('تعديل صرف من الخزنة');
    click(button(m.container, '+ صرف من الخزنة'));
    expect(m.container.querySelector('form.qv-t-editor h3')?.textContent).toBe('صرف من الخزنة');
    click(button(m.container, '+ صرف من الخزنة'));
    expect(m.container.querySelector('form.qv-t-editor')).toBeNull();

    const del = button(rows()[0] as HTMLElement, '🗑');
    click(del);
    expect(del.textContent).toBe('؟✓');
    click(del);
    expect(m.doc().cashbook).toHaveLength(MANY - 1);
  });

  it('filters by search, shows the match line and clears every filter', () => {
    m = mount(TreasuryTab, start(), { canEdit: true });
    const search = m.container.querySelector('input[type="search"]') as HTMLInputElement;
    act(() => search.focus());
    type(search, '2,999');
    expect(rows()).toHaveLength(1);
    expect(m.container.querySelector('.qv-t-sum')?.textContent).toBe('1 حركة مطابقة · قبض 0 · صرف 2,999');
    type(m.container.querySelector('input[aria-label="من تاريخ"]') as HTMLInputElement, '2026-01-28');
    expect(m.container.querySelector('.qv-t-period')?.textContent).toContain('رصيد قبل الفترة');
    click(button(m.container, 'مسح الفلتر'));
    expect(search.value).toBe('');
    expect(m.container.querySelector('.qv-t-sum')).toBeNull();
    type(search, 'لا يوجد');
    expect(m.container.querySelector('.qv-t-empty')?.textContent).toBe('لا توجد حركات.');
  });
});
