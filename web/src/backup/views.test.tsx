// @vitest-environment jsdom
import { act, type ReactElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { Change, UpResult } from '../data/screen';
import type { Store } from '../data/store';
import type { FactoryDoc } from '../data/types';
import { CopyButton } from '../ui/CopyButton';
import { StoreContext } from '../ui/useStore';
import { BackupReminder } from './BackupReminder';
import { BackupScreen } from './BackupScreen';
import { SectionDeleteCard } from './SectionDeleteCard';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
let container: HTMLElement;
const ownerState = { role: 'owner', switching: false };
const owner = { subscribe: () => () => {}, getState: () => ownerState } as unknown as Store;

function render(ui: ReactElement) {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  act(() => root!.render(<StoreContext.Provider value={owner}>{ui}</StoreContext.Provider>));
}

/** A held document with an `up` that applies changes and re-renders, as the store would. */
function held(start: FactoryDoc, view: (doc: FactoryDoc, up: (c: Change) => UpResult) => ReactElement) {
  let doc = start;
  const changes: Change[] = [];
  const up = (c: Change): UpResult => {
    changes.push(c);
    doc = c(doc);
    act(() => root!.render(<StoreContext.Provider value={owner}>{view(doc, up)}</StoreContext.Provider>));
    return { ok: true };
  };
  render(view(doc, up));
  return { doc: () => doc, changes };
}

const button = (text: string) => [...container.querySelectorAll('button')].find((b) => b.textContent === text)!;
const click = async (el: Element) => {
  await act(async () => {
    el.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  });
};
function type(el: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = el instanceof HTMLInputElement ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const made: Blob[] = [];
beforeEach(() => {
  made.length = 0;
  URL.createObjectURL = vi.fn((b: Blob) => {
    made.push(b);
    return 'blob:test/' + made.length;
  });
  URL.revokeObjectURL = vi.fn();
  HTMLAnchorElement.prototype.click = vi.fn();
});
afterEach(() => {
  act(() => root?.unmount());
  container?.remove();
  root = undefined;
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('CopyButton', () => {
  it('reads "تم النسخ ✓" for 1500 ms after a copy', async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(() => Promise.resolve());
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    render(<CopyButton label="نسخ كل البيانات" text={() => 'النص'} />);
    await click(button('نسخ كل البيانات'));
    expect(writeText).toHaveBeenCalledWith('النص');
    expect(button('تم النسخ ✓')).toBeTruthy();
    act(() => void vi.advanceTimersByTime(1499));
    expect(button('تم النسخ ✓')).toBeTruthy();
    act(() => void vi.advanceTimersByTime(1));
    expect(button('نسخ كل البيانات')).toBeTruthy();
  });

  it('shows a refused text selected in a read-only box, and hands a text too long for it on', async () => {
    vi.stubGlobal('navigator', { clipboard: { writeText: () => Promise.reject(new Error('denied')) } });
    document.execCommand = vi.fn(() => false);
    const tooLong = vi.fn();
    render(
      <>
        <CopyButton label="نسخ" text={() => 'سطر ١\nسطر ٢'} />
        <CopyButton label="نسخ الكبير" text={() => 'x'.repeat(1_000_001)} onTooLong={tooLong} />
      </>,
    );
    await click(button('نسخ'));
    const box = container.querySelector('textarea')!;
    expect(box.closest('label')!.textContent).toContain('انسخ النص');
    expect([box.value, box.readOnly, document.activeElement === box]).toEqual(['سطر ١\nسطر ٢', true, true]);
    await click(button('نسخ الكبير'));
    expect(tooLong).toHaveBeenCalledTimes(1);
    expect(container.querySelectorAll('textarea')).toHaveLength(1);
  });
});

describe('SectionDeleteCard', () => {
  const start = normalizeDoc({ customers: [{ id: 1, name: 'a' }], invoices: [{ id: 2, custId: 1 }], receipts: [{ id: 3, invId: 2 }], next: 4 });

  it('clears only after the trimmed word, downloading the document first', async () => {
    const h = held(start, (doc, up) => <SectionDeleteCard doc={doc} up={up} />);
    expect(button('حذف كل العملاء').disabled).toBe(true);
    expect(button('حذف كل الخزنة').disabled).toBe(true);
    await click(button('حذف كل الفواتير'));
    const field = container.querySelector<HTMLInputElement>('input[placeholder="حذف"]')!;
    const confirm = button('تأكيد حذف الفواتير');
    for (const word of ['', 'حذ', 'حذف كل', 'delete']) {
      type(field, word);
      expect(confirm.disabled, word).toBe(true);
    }
    type(field, '  حذف ');
    expect(confirm.disabled).toBe(false);
    await click(confirm);
    expect(h.changes).toHaveLength(1);
    expect([h.doc().invoices, h.doc().receipts]).toEqual([[], []]);
    expect(JSON.parse(await made[0].text())).toEqual(start);
    expect(container.querySelector('.qv-msg-ok')!.textContent).toMatch(
      /^✓ اتمسح قسم الفواتير \(1\)\. نزل ملف نسخة قبل الحذف: backup-before-delete-invoices-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.json ، احتفظ بيه\./,
    );
    expect(container.querySelector('input[placeholder="حذف"]')).toBeNull();
  });

  it('closes again on "إلغاء" without a change', async () => {
    const h = held(start, (doc, up) => <SectionDeleteCard doc={doc} up={up} />);
    await click(button('حذف كل الفواتير'));
    await click(button('إلغاء'));
    expect(container.querySelector('input[placeholder="حذف"]')).toBeNull();
    expect(h.changes).toHaveLength(0);
  });
});

describe('BackupScreen merge', () => {
  const start = normalizeDoc({ customers: [], invoices: [], next: 1 });
  const paste = JSON.stringify({ customers: [{ id: 1, name: 'جديد' }], invoices: [] });

  it.each([
    ['declined', false, 0],
    ['accepted', true, 1],
  ])('changes nothing and downloads nothing when the question is %s', async (_what, answer, changes) => {
    const ask = vi.spyOn(window, 'confirm').mockReturnValue(answer);
    const h = held(start, (doc, up) => <BackupScreen doc={doc} up={up} />);
    const box = container.querySelector<HTMLTextAreaElement>('textarea[placeholder="أو الصق النص هنا"]')!;
    expect(button('دمج من النص').disabled).toBe(true);
    type(box, '   ');
    expect(button('دمج من النص').disabled).toBe(true);
    type(box, paste);
    await click(button('دمج من النص'));
    await act(() => new Promise((r) => setTimeout(r, 60)));
    expect(ask).toHaveBeenCalledWith('هيتم إضافة الناقص من النسخة دي للبيانات الحالية بدون حذف. متأكد؟');
    expect(h.changes).toHaveLength(changes);
    expect(made).toHaveLength(changes);
    expect(h.doc().customers).toHaveLength(changes);
  });

  it('refuses a bad paste in red without asking', async () => {
    const ask = vi.spyOn(window, 'confirm');
    const h = held(start, (doc, up) => <BackupScreen doc={doc} up={up} />);
    type(container.querySelector<HTMLTextAreaElement>('textarea[placeholder="أو الصق النص هنا"]')!, '{"customers": [');
    await click(button('دمج من النص'));
    expect(container.querySelector('.qv-msg-bad')!.textContent).toBe('الملف أو النص مش نسخة صحيحة');
    expect([ask.mock.calls.length, h.changes.length]).toEqual([0, 0]);
  });
});

describe('BackupReminder', () => {
  const days = (n: number) => new Date(Date.now() - n * 86_400_000 - 60_000).toISOString();

  it.each([
    ['never backed up', {}, 'لسه ما أخدتش نسخة احتياطية.'],
    ['8 days ago, every 7', { last: days(8) }, 'آخر نسخة احتياطية من 8 يوم.'],
  ])('with automatic backups off shows the reminder (%s) and its button backs up', async (_what, bk, text) => {
    const start = normalizeDoc({ customers: [], invoices: [], bk: { auto: false, ...bk } });
    const h = held(start, (doc, up) => <BackupReminder doc={doc} up={up} role="owner" />);
    expect(container.querySelector('[data-slot="backup"] span')!.textContent).toBe(text);
    await click(button('نزّل نسخة دلوقتي'));
    expect(JSON.parse(await made[0].text())).toEqual(start);
    expect(Date.now() - Date.parse(h.doc().bk!.last!)).toBeLessThan(5000);
    expect(container.querySelector('.qv-msg-ok')!.textContent).toMatch(/^✓ نزل الملف: backup-\d{4}-\d\d-\d\d\.json$/);
  });

  it.each([
    ['a viewer', 'viewer', {}],
    ['a backup 6 days old', 'owner', { last: days(6) }],
  ])('shows nothing and downloads nothing for %s', async (_what, role, bk) => {
    const start = normalizeDoc({ customers: [], invoices: [], bk: { auto: false, ...bk } });
    held(start, (doc, up) => <BackupReminder doc={doc} up={up} role={role} />);
    expect(container.textContent).toBe('');
    expect(made).toHaveLength(0);
  });
});
