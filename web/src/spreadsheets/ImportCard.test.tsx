// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { button, click, mount, type Mounted } from '../sales/testHarness';
import { ImportCard } from './ImportCard';
import { writeXlsx } from './xlsx';

let m: Mounted;
afterEach(() => m?.unmount());

const start = (): FactoryDoc => ({ ...normalizeDoc({}), next: 50, customers: [{ id: 1, name: 'قديم', code: 1 }] });

async function pick(bytes: Uint8Array, name: string) {
  const input = m.container.querySelector('input[type="file"]') as HTMLInputElement;
  const file = new File([bytes as Uint8Array<ArrayBuffer>], name);
  // jsdom's File may lack arrayBuffer: the card reads through it
  if (!file.arrayBuffer) Object.defineProperty(file, 'arrayBuffer', { value: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) });
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  await act(async () => {
    input.dispatchEvent(new Event('change', { bubbles: true }));
    for (let i = 0; i < 20 && !m.container.querySelector('.qv-im-preview, .qv-msg-bad'); i++) await new Promise((r) => setTimeout(r, 10));
  });
}

const BOOK = writeXlsx([
  { name: 'العملاء', rows: [['الاسم', 'التليفون', 'الرصيد'], ['(مثال) أحمد محمد', '01001234567', '1500'], ['قديم', '', ''], ['جديد', '1001234567', '200'], ['', '1', '']] },
  { name: 'الخزنة', rows: [['التاريخ', 'النوع', 'المبلغ', 'العميل'], ['2026-11-01', 'قبض', '500', 'جديد']] },
]);

describe('import card', () => {
  it('previews, confirms in one change and undoes', async () => {
    m = mount(ImportCard, start(), {});
    await pick(BOOK, 'دفتر.xlsx');
    const text = m.container.textContent ?? '';
    expect(text).toContain('هيتضاف 1');
    expect(text).toContain('صف 3: قديم · موجود بالفعل');
    expect(text).toContain('صف 5: — · الاسم فاضي');
    expect(text).toContain('أول المضاف: جديد');
    expect(text).toContain('وارد 500 · منصرف 0');
    click(button(m.container, 'تأكيد الاستيراد (2)'));
    expect(m.doc().customers.map((c) => c.name)).toEqual(['قديم', 'جديد']);
    expect(m.doc().cashbook).toEqual([{ id: 51, date: '2026-11-01', kind: 'in', amount: 500, note: '', custId: 50 }]);
    expect(m.doc().next).toBe(52);
    expect(m.container.textContent).toContain('تم إضافة 1 العملاء، 1 الخزنة وتخطي 1 موجودين و1 فيهم خطأ لم يُضافوا.');
    click(button(m.container, 'تراجع عن الاستيراد ده'));
    expect(m.doc().customers.map((c) => c.name)).toEqual(['قديم']);
    expect(m.doc().cashbook).toEqual([]);
    expect(m.container.textContent).toContain('تم التراجع عن الاستيراد.');
  });

  it('says when a file cannot be read, and shows a refusal of the store instead of success', async () => {
    m = mount(ImportCard, start(), {});
    await pick(new Uint8Array([0x50, 0x4b, 3, 4, 1, 2, 3]), 'x.xlsx');
    expect(m.container.querySelector('.qv-msg-bad')?.textContent).toBe('مقدرتش أقرأ الملف. تأكد إنه إكسيل (xlsx) أو CSV.');
    await pick(BOOK, 'دفتر.xlsx');
    m.refuse('غير مسموح');
    click(button(m.container, 'تأكيد الاستيراد (2)'));
    expect(m.container.querySelector('.qv-msg-bad')?.textContent).toBe('غير مسموح');
    expect(m.doc().customers).toHaveLength(1);
  });
});
