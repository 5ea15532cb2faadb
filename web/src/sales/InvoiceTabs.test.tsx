// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { CustomersTab } from './CustomersTab';
import { discardAllDrafts } from './drafts';
import { button, click, mount, type, type Mounted } from './testHarness';
import type { SalesPerms } from '../ui/usePerms';

const OWNER: SalesPerms = { price: true, disc: true, owner: true };

const factory = (over: Partial<FactoryDoc> = {}): FactoryDoc => ({
  ...normalizeDoc({}),
  next: 50,
  types: [
    { id: 1, name: 'فوم كثافة 20', code: 1, price: 4000 },
    { id: 2, name: 'مخدة', code: 2, price: 120, unit: 'قطعة' },
  ],
  customers: [{ id: 10, name: 'محمود سعيد', phone: '0100', code: 1 }],
  ...over,
});

let m: Mounted;
beforeEach(() => discardAllDrafts());
afterEach(() => m?.unmount());

const q = <T extends Element>(sel: string) => m.container.querySelector<T>(sel);
const field = (label: string) => q<HTMLInputElement>(`[aria-label="${label}"]`) as HTMLInputElement;
const subs = () => q('.qv-s-subs') as HTMLElement;
const activeSub = () => q('.qv-s-subs .qv-s-primary')?.textContent;
const title = () => q('.qv-inv-title')?.textContent;

/** Writes three pillows for customer 1 in the open editor and saves them. */
function writeAndSave() {
  type(field('كود العميل'), '1');
  const line = q('tr[data-line="0"]') as HTMLElement;
  type(line.querySelector('[aria-label="الكود"]') as HTMLInputElement, '2');
  type(line.querySelector('[aria-label="العدد"]') as HTMLInputElement, '3');
  click(button(m.container, 'حفظ الفاتورة'));
}

describe('invoice tabs after a save', () => {
  it.each([
    ['tab n with tab f shown goes to tab f', { f: true }, 'فاتورة جديدة', 'فاتورة فوم', 'فاتورة بيع رقم 2001', 'فوم كثافة 20'],
    ['tab n with tab f hidden stays on tab n', {}, 'فاتورة جديدة', 'فاتورة جديدة', 'فاتورة بيع رقم 2002', ''],
    ['tab f stays on tab f', { f: true }, 'فاتورة فوم', 'فاتورة فوم', 'فاتورة بيع رقم 2002', 'فوم كثافة 20'],
  ])('%s: the panel shows the saved card, "فاتورة جديدة" a fresh editor', (_, stabs, from, to, next, firstItem) => {
    m = mount(CustomersTab, factory({ stabs }), { perms: OWNER });
    click(button(subs(), from));
    writeAndSave();
    expect(m.doc().invoices).toHaveLength(1);
    expect(q('.qv-saved b')?.textContent).toBe('✓ تم حفظ الفاتورة 2001');
    expect(q('.qv-ic-body .qv-sheet')?.textContent).toContain('محمود سعيد');
    expect(q('.qv-inv')).toBeNull();
    click(button(q('.qv-saved') as HTMLElement, 'فاتورة جديدة'));
    expect([activeSub(), title(), q('.qv-saved')]).toEqual([to, next, null]);
    expect([field('كود العميل').value, field('المطلوب من السيد').value, field('البيان').value]).toEqual(['', '', firstItem]);
  });

  it('the open tab\'s own button after a save opens a fresh editor too', () => {
    m = mount(CustomersTab, factory(), { perms: OWNER });
    click(button(subs(), 'فاتورة جديدة'));
    writeAndSave();
    expect(q('.qv-saved')).not.toBeNull();
    click(button(subs(), 'فاتورة جديدة'));
    expect([activeSub(), title(), q('.qv-saved'), field('كود العميل').value]).toEqual(['فاتورة جديدة', 'فاتورة بيع رقم 2002', null, '']);
  });

  it('"تم" and a delete from the card both lead back to a fresh editor of the tab', () => {
    m = mount(CustomersTab, factory(), { perms: OWNER });
    click(button(subs(), 'فاتورة جديدة'));
    writeAndSave();
    click(button(q('.qv-saved') as HTMLElement, 'تم'));
    expect([activeSub(), title(), field('كود العميل').value]).toEqual(['فاتورة جديدة', 'فاتورة بيع رقم 2002', '']);
    writeAndSave();
    expect(q('.qv-saved b')?.textContent).toBe('✓ تم حفظ الفاتورة 2002');
    click(button(m.container, 'حذف'));
    click(button(m.container, 'تأكيد الحذف؟'));
    expect(m.doc().invoices.map((i) => i.no)).toEqual([2001]);
    expect([q('.qv-saved'), title()]).toEqual([null, 'فاتورة بيع رقم 2002']);
  });
});
