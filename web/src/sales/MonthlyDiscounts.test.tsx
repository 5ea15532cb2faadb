// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { MonthlyDiscountList, UNDO_QUESTION } from './MonthlyDiscounts';
import { button, buttons, click, mount, type Mounted } from './testHarness';

let m: Mounted;
afterEach(() => m?.unmount());

function List({ doc, up, mayUndo }: ScreenProps & { mayUndo: boolean }) {
  return <MonthlyDiscountList doc={doc} custId={1} mayUndo={mayUndo} act={(c) => up(c).ok} />;
}

const start = (): FactoryDoc =>
  ({
    ...normalizeDoc({}),
    mdisc: [
      { id: 5, custId: 1, month: '2027-01', base: 12000, pct: 10, amount: 1200, date: '2027-02-01', auto: true, void: true },
      { id: 8, custId: 1, month: '2027-02', base: 2345.5, pct: 5, amount: 117, date: '2027-03-01', auto: true },
      { id: 9, custId: 2, month: '2027-02', base: 10, pct: 5, amount: 1, date: '2027-03-01', auto: true },
    ],
  }) as FactoryDoc;

describe('monthly discounts list', () => {
  it('lists newest first and undoes an active one after its question', () => {
    m = mount(List, start(), { mayUndo: true });
    const lines = [...m.container.querySelectorAll('li')].map((l) => l.firstChild?.textContent);
    expect(m.container.querySelector('b')?.textContent).toBe('الخصومات الشهرية المسجلة');
    expect(lines).toEqual(['2027-02 · 5% × 2,345.5 = 117', '2027-01 · 10% × 12,000 = 1,200 (ملغي)']);
    click(button(m.container, 'تراجع'));
    expect(m.container.textContent).toContain(UNDO_QUESTION);
    click(button(m.container, 'تأكيد'));
    expect(m.doc().mdisc?.[1]).toMatchObject({ id: 8, void: true });
    expect(buttons(m.container, 'تراجع')).toHaveLength(0);
  });

  it('offers no undo without the discount flag or to a viewer', () => {
    m = mount(List, start(), { mayUndo: false });
    expect(m.container.querySelectorAll('li')).toHaveLength(2);
    expect(buttons(m.container, 'تراجع')).toHaveLength(0);
  });
});
