// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { barFor, chatFor, docForButton, fileNameFor, phoneFor } from './exporter';

afterEach(() => {
  document.body.replaceChildren();
  delete (window as unknown as { __qv99?: unknown }).__qv99;
});

function el(tag: string, cls: string, attrs: Record<string, string> = {}, kids: Element[] = [], text = ''): HTMLElement {
  const e = document.createElement(tag);
  e.className = cls;
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  e.append(...kids);
  if (text) e.textContent = text;
  return e;
}

const bar = (name: string, phone: string) =>
  el('div', 'qv-sendbar no-print', { 'data-doc-name': name, 'data-phone': phone }, [el('button', 'qv-btn')]);

describe('what a send bar belongs to', () => {
  it('pairs each card’s document with its own bar, also beside a second card', () => {
    const a = el('div', 'qv-sheet', { 'data-no': '12', 'data-party': 'مخزن الشرق' });
    const b = el('div', 'qv-sheet', {});
    const barA = bar('فاتورة-12', '0020 10 1234 5678');
    const barB = bar('فاتورة-31', '');
    document.body.append(el('div', 'list', {}, [el('div', 'qv-card', {}, [a, barA]), el('div', 'qv-card', {}, [b, barB])]));
    expect(docForButton(barA.querySelector('button')!)).toBe(a);
    expect(docForButton(barB.querySelector('button')!)).toBe(b);
    expect(barFor(a)).toBe(barA);
    expect(barFor(b)).toBe(barB);
    expect([phoneFor(a), phoneFor(b)]).toEqual(['0020 10 1234 5678', '']);
    expect(chatFor(a)).toEqual({ number: '201012345678', name: 'مخزن الشرق', url: 'https://wa.me/201012345678' });
    expect(chatFor(b).url).toBe('https://wa.me/');
  });

  it.each([
    [{ 'data-no': '12', 'data-party': 'مخزن الشرق' }, 'فاتورة-12', 'فاتورة 12 - مخزن الشرق'],
    [{ 'data-party': 'مخزن الشرق' }, 'فاتورة-12', 'فاتورة 12 - مخزن الشرق'],
    [{}, 'فاتورة-12', 'Invoice-12'],
    [{}, '', 'فاتورة'],
  ])('names a sheet marked %j with bar name %j as %j', (attrs, name, want) => {
    const sheet = el('div', 'qv-sheet', attrs);
    document.body.append(el('div', 'qv-card', {}, [sheet, bar(name, '')]));
    expect(fileNameFor(sheet)).toBe(want);
  });

  it.each([
    ['مخزن الشرق', 'كشف-حساب-مخزن الشرق', 'مخزن الشرق'],
    ['', 'كشف-مرتبات-2026-03-01', 'كشف-مرتبات-2026-03-01'],
    ['', '', 'كشف حساب'],
  ])('names a statement after the statement document (%j), else its bar (%j)', (customer, name, want) => {
    (window as unknown as { __qv99: unknown }).__qv99 = { docName: () => customer };
    const stmt = el('div', 'qv-stcap qv-stx');
    document.body.append(el('div', 'qv-card', {}, [stmt, bar(name, '')]));
    expect(fileNameFor(stmt)).toBe(want);
  });
});
