// @vitest-environment jsdom
// The workers tab over a document in memory: attendance edits write what the day showed, the
// viewer sees no action, and a refused change is told under its control.
import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { button, buttons, click, mount, type, type Mounted } from '../sales/testHarness';
import { WorkersTab } from './WorkersTab';

const TODAY = '2026-03-15';
let m: Mounted;
afterEach(() => m?.unmount());

function start(extra: Record<string, unknown> = {}): FactoryDoc {
  return { ...normalizeDoc({}), next: 40, employees: [{ id: 1, name: 'أحمد', title: 'قص', salary: 3000 }], ...extra } as FactoryDoc;
}

const row = (date: string) => m.container.querySelector(`tr[data-date="${date}"]`) as HTMLTableRowElement;
const boxes = (date: string) => [...row(date).querySelectorAll('input.qv-pr-time')] as HTMLInputElement[];

function openAttendance() {
  click(button(m.container, 'الحضور والانصراف'));
}

describe('attendance grid', () => {
  it('writes both times when an assumed day is edited, and Enter moves on', () => {
    m = mount(WorkersTab, start(), { today: TODAY, role: 'owner' });
    openAttendance();
    const [inBox, outBox] = boxes('2026-03-02');
    expect([inBox.value, outBox.value]).toEqual(['09:00', '17:00']);
    expect(outBox.className).toContain('qv-pr-assumed');
    type(outBox, '18:3');
    expect(m.doc().attendance).toBeUndefined();
    type(outBox, '18:30');
    expect(m.doc().attendance).toEqual([{ id: 40, empId: 1, date: '2026-03-02', pairs: [{ in: '09:00', out: '18:30' }] }]);
    expect(boxes('2026-03-02')[1].className).not.toContain('qv-pr-assumed');
    act(() => {
      outBox.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    expect(document.activeElement).toBe(boxes('2026-03-03')[0]);
  });

  it('lays a month out in three columns: 1 to 10, 11 to 20, 21 onward', () => {
    m = mount(WorkersTab, start(), { today: TODAY, role: 'owner' });
    openAttendance();
    const cols = [...m.container.querySelectorAll('table.qv-pr-grid')].map((t) => t.querySelectorAll('tbody tr').length);
    expect(cols).toEqual([10, 10, 11]);
    expect(row('2026-03-06').querySelector('td')?.getAttribute('title')).toBe('الجمعة');
  });

  it('puts an older single-span day back to the standard day with ↺', () => {
    m = mount(WorkersTab, start({ attendance: [{ id: 5, empId: 1, date: '2026-03-04', in: '10:00', out: '15:00', half: true }] }), { today: TODAY, role: 'owner' });
    openAttendance();
    expect(boxes('2026-03-04').map((b) => b.value)).toEqual(['10:00', '15:00']);
    click(button(row('2026-03-04'), '↺'));
    expect(m.doc().attendance).toEqual([{ id: 5, empId: 1, date: '2026-03-04' }]);
    expect(boxes('2026-03-04').map((b) => b.value)).toEqual(['09:00', '17:00']);
    expect(buttons(row('2026-03-04'), 'غ')).toHaveLength(1);
  });
});

describe('who may act', () => {
  it('shows the viewer no action and no money control', () => {
    m = mount(WorkersTab, start(), { today: TODAY, role: 'viewer' });
    openAttendance();
    for (const label of ['+ إضافة', '✎', '🗑', '+', 'غ', '+ سلفة', '+ سلفة بالتقسيط']) expect(buttons(m.container, label)).toHaveLength(0);
    expect(m.container.querySelector('.qv-pr-salbox')).toBeNull();
    expect(boxes('2026-03-02').every((b) => b.disabled)).toBe(true);
  });

  it('tells a refused advance under the slip and keeps the amount', () => {
    m = mount(WorkersTab, start(), { today: TODAY, role: 'adder' });
    m.refuse('غير مسموح: تعديل أو حذف');
    const slip = m.container.querySelector('.qv-pr-slipcard') as HTMLElement;
    const box = slip.querySelector('input[placeholder="سلفة"]') as HTMLInputElement;
    type(box, '٥٠٠');
    click(button(slip, '+ سلفة'));
    expect(slip.querySelector('.qv-msg-bad')?.textContent).toBe('غير مسموح: تعديل أو حذف');
    expect(box.value).toBe('٥٠٠');
    expect(m.doc().cashbook).toEqual([]);
  });
});
