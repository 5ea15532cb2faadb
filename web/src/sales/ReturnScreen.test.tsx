// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { CustomerReturns, SupplierReturns } from './ReturnScreen';
import { button, buttons, click, mount, type, type Mounted } from './testHarness';

const factory = (): FactoryDoc => ({
  ...normalizeDoc({}),
  next: 100,
  customers: [{ id: 1, name: 'مخزن الشرق', code: 1 }, { id: 2, name: 'قديم', code: 2, arch: true }],
  suppliers: [{ id: 5, name: 'مصنع الخامات' }],
  types: [{ id: 10, name: 'مخدة', code: 3, price: 120, buy: 70, unit: 'قطعة' }],
  invoices: [{ id: 20, no: 1, custId: 1, date: '2026-03-01', lines: [{ dens: 'مخدة', qty: 5, w: 0, l: 0, h: 0, price: 120, disc: 0, u: 'قطعة' }] }],
});

let m: Mounted;
afterEach(() => m?.unmount());

const sel = (label: string) => m.container.querySelector(`select[aria-label="${label}"]`) as HTMLSelectElement;
const field = (label: string, row = 0) => m.container.querySelector(`[data-line="${row}"] [aria-label="${label}"]`) as HTMLInputElement;
const save = () => button(m.container, 'حفظ المرتجع');
const msg = () => m.container.querySelector('.qv-msg')?.textContent;

describe('the return form', () => {
  it('enables the save with a party, a line and a total, then tells the checks and the success', () => {
    m = mount(CustomerReturns, factory(), { perms: { price: true, disc: true, owner: true }, today: '2026-03-10' });
    expect([...sel('اختر العميل').options].map((o) => o.text)).toEqual(['اختر العميل', 'مخزن الشرق']);
    expect(save().disabled).toBe(true);
    type(field('الكود'), '٣');
    expect([sel('الصنف').value, field('السعر').value]).toEqual(['10', '120']);
    expect(m.container.querySelector('.qv-ret-qty')?.textContent).toBe('قطعة');
    type(field('الكمية'), '6');
    expect(save().disabled).toBe(true);
    type(sel('اختر العميل'), '1');
    expect(save().disabled).toBe(false);
    click(save());
    expect(msg()).toBe('«مخدة» الكمية أكبر من المتاح، المتاح للارتجاع 5 فقط.');
    expect(m.doc().rets ?? []).toEqual([]);
    type(field('الكمية'), '٢');
    click(save());
    expect(msg()).toBe('✓ تم حفظ المرتجع، اتخصم من الحساب ورجع للمخزن');
    expect(m.doc().rets).toMatchObject([{ id: 100, kind: 'c', pid: 1, no: 1, amount: 240, date: '2026-03-10' }]);
    expect(sel('اختر العميل').value).toBe('');
    expect(m.container.querySelector('.qv-ret-head span')?.textContent).toBe('مرتجع رقم 1 · مخزن الشرق · 2026-03-10');
  });

  it('proposes the buying price to a supplier, locks the price without the permission, and shows the store refusal', () => {
    m = mount(SupplierReturns, factory(), { perms: { price: false, disc: false, owner: false }, today: 'd' });
    expect(buttons(m.container, '+ صنف')).toHaveLength(1);
    type(sel('الصنف'), '10');
    expect([field('السعر').value, field('السعر').readOnly]).toEqual(['70', true]);
    click(button(m.container, '+ صنف'));
    expect(buttons(m.container, '✕')).toHaveLength(2);
    type(field('الكمية'), '1');
    type(sel('اختر المورد'), '5');
    click(save());
    expect(msg()).toBe('«مخدة» مش على فواتير مصنع الخامات، المتاح للارتجاع 0 فقط.');
    expect(m.container.textContent).toContain('لا توجد مرتجعات.');
  });
});
