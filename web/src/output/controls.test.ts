// @vitest-environment jsdom
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FormPrintButton, PdfButton, PrintButton, SendBar } from './controls';
import { PaperSwitch } from './PaperSwitch';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** The pipeline as the components see it; each call is recorded and answers when told to. */
function fakePipeline() {
  const calls: unknown[][] = [];
  let finish: (v: unknown) => void = () => undefined;
  const pending = () =>
    new Promise((r) => {
      finish = r;
    });
  const api = {
    exportDocument: vi.fn((...a: unknown[]) => (calls.push(['export', ...a]), pending())),
    snapshot: vi.fn((...a: unknown[]) => (calls.push(['snapshot', ...a]), pending())),
    printDocument: vi.fn((...a: unknown[]) => calls.push(['print', ...a])),
    rasterPrint: vi.fn(() => (calls.push(['raster']), Promise.resolve())),
    printForm: vi.fn((...a: unknown[]) => calls.push(['form', ...a])),
    registerForm: vi.fn(() => () => calls.push(['unregister'])),
  };
  (window as unknown as { __qv81: unknown }).__qv81 = api;
  return { api, calls, finish: (v: unknown) => finish(v) };
}

let root: Root;
let host: HTMLElement;

beforeEach(() => {
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  localStorage.clear();
});

const doc = (cls: string) => {
  const el = document.createElement('div');
  el.className = cls;
  return el;
};

const buttons = () => [...host.querySelectorAll('button')];
const press = (b: HTMLButtonElement) => act(() => b.click());

describe('send bar', () => {
  it('sends invoice sheets and statements through the document export, one file at a time', async () => {
    const { calls, finish } = fakePipeline();
    const sheet = doc('qv-sheet');
    act(() => root.render(createElement(SendBar, { getDoc: () => sheet, docName: 'فاتورة-12', phone: '0101' })));
    const [img, pdf] = buttons();
    press(pdf);
    press(pdf);
    press(img);
    expect(buttons().map((b) => [b.textContent, b.disabled])).toEqual([
      ['إرسال صورة', true],
      ['...', true],
    ]);
    expect(calls).toEqual([
      ['export', sheet, 'pdf', { docName: 'فاتورة-12', phone: '0101', signal: expect.any(AbortSignal), onProgress: expect.any(Function) }],
    ]);
    await act(async () => finish(null));
    expect(buttons().map((b) => [b.textContent, b.disabled])).toEqual([
      ['إرسال صورة', false],
      ['إرسال PDF', false],
    ]);
    const bar = host.querySelector<HTMLElement>('.qv-sendbar')!;
    expect([bar.classList.contains('no-print'), bar.dataset.docName, bar.dataset.phone]).toEqual([true, 'فاتورة-12', '0101']);
  });

  it('sends any other document as a snapshot under its Latin name and shows the note', async () => {
    const { calls, finish } = fakePipeline();
    const slip = doc('qv-slip');
    act(() => root.render(createElement(SendBar, { getDoc: () => slip, docName: 'Salary-7-2026-03-01' })));
    press(buttons()[0]);
    expect(calls).toEqual([['snapshot', slip, 'Salary-7-2026-03-01', 'png', { title: 'Salary-7-2026-03-01' }]]);
    await act(async () => finish('تم تنزيل الملف على الجهاز، أرسله من واتساب كمرفق.'));
    expect(host.querySelector('.qv-note')!.textContent).toBe('تم تنزيل الملف على الجهاز، أرسله من واتساب كمرفق.');
  });

  it('routes by the marker classes, not by labels', () => {
    const { calls } = fakePipeline();
    const stmt = doc('qv-stcap qv-stx');
    act(() => root.render(createElement(SendBar, { getDoc: () => stmt, docName: 'كشف-حساب-علي' })));
    press(buttons()[0]);
    expect(calls[0].slice(0, 3)).toEqual(['export', stmt, 'png']);
  });
});

describe('print and PDF buttons', () => {
  it.each([
    ['qv-stcap qv-stx', false, ['raster']],
    ['qv-sheet', false, ['print', 'sheet', false]],
    ['qv-slip', true, ['print', 'sheet', true]],
  ])('a %s document (multi %s) prints by %j', (cls, multi, want) => {
    const { calls } = fakePipeline();
    const d = doc(cls);
    act(() => root.render(createElement(PrintButton, { getDoc: () => d, multi })));
    expect(buttons()[0].textContent).toBe('🖨 طباعة');
    press(buttons()[0]);
    expect(calls[0].map((c) => (c === d ? 'sheet' : c))).toEqual(want);
  });

  it('makes the item report PDF under its fixed name, with its own note', async () => {
    const { calls, finish } = fakePipeline();
    const report = doc('qv-report');
    act(() => root.render(createElement(PdfButton, { getDoc: () => report })));
    press(buttons()[0]);
    expect(buttons()[0].textContent).toBe('...');
    expect(calls).toEqual([['snapshot', report, 'Item-Report', 'pdf', { title: 'Item-Report', pdfButton: true }]]);
    await act(async () => finish('تم تنزيل الملف على الجهاز.'));
    expect(buttons()[0].textContent).toBe('PDF');
    expect(host.querySelector('.qv-note')!.textContent).toBe('تم تنزيل الملف على الجهاز.');
  });

  it('prints the form with its values at the time of the press, registered while open', () => {
    const { api, calls } = fakePipeline();
    let party = 'أ';
    const values = () => ({ kind: 'return' as const, side: 'c' as const, party, date: '', lines: [], note: '', total: 0 });
    act(() => root.render(createElement(FormPrintButton, { values })));
    expect(api.registerForm).toHaveBeenCalledTimes(1);
    party = 'ب';
    press(buttons()[0]);
    expect(calls).toEqual([['form', expect.objectContaining({ party: 'ب' })]]);
    act(() => root.render(createElement('div')));
    expect(calls[calls.length - 1]).toEqual(['unregister']);
  });
});

describe('paper switch', () => {
  it('reads the stored settings leniently and stores every change at once', () => {
    localStorage.setItem('qv-print', '{"paper":"A5","orient":"sideways"}');
    act(() => root.render(createElement(PaperSwitch)));
    const [paper, orient] = [...host.querySelectorAll('select')];
    expect([paper.value, orient.value]).toEqual(['A5', 'portrait']);
    expect([...orient.options].map((o) => o.textContent)).toEqual(['طولي', 'عرضي']);
    act(() => {
      orient.value = 'landscape';
      orient.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(JSON.parse(localStorage.getItem('qv-print')!)).toEqual({ paper: 'A5', orient: 'landscape' });
    act(() => {
      paper.value = 'A4';
      paper.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(JSON.parse(localStorage.getItem('qv-print')!)).toEqual({ paper: 'A4', orient: 'landscape' });
  });
});
