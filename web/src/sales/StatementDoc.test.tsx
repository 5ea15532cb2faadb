// @vitest-environment jsdom
import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import type { StatementLine } from './statement';
import { movementRowElement, MovementRow, widestLines } from './StatementDoc';

const line = (over: Partial<StatementLine>): StatementLine => ({
  date: '2026-03-01',
  key: 1,
  text: 'فاتورة 12',
  desc: 'فاتورة',
  no: '12',
  debit: 1200,
  credit: 0,
  balance: 1200,
  entry: { src: 'invoice' } as StatementLine['entry'],
  ...over,
});

describe('the rows of a long statement', () => {
  it.each([
    ['an invoice line, even row', line({}), 0],
    ['a payment on an odd row', line({ desc: 'دفعة على فاتورة 12', no: '', debit: 0, credit: 50.5, balance: 1149.5 }), 7],
    ['the carried balance', line({ desc: 'رصيد سابق', no: '', debit: 0, credit: 0, balance: -3, entry: undefined }), 3],
    ['hostile text', line({ desc: '<img src=x onerror=alert(1)>', no: '"&' }), 2],
  ])('are drawn for print and export exactly as on screen: %s', (_what, l, index) => {
    const screen = document.createElement('table');
    screen.innerHTML = renderToStaticMarkup(createElement('tbody', null, createElement(MovementRow, { line: l, index })));
    const printed = document.createElement('table');
    printed.appendChild(document.createElement('tbody')).appendChild(movementRowElement(l, index));
    expect(printed.innerHTML).toBe(screen.innerHTML);
    // texts stay texts
    expect(printed.querySelector('img')).toBeNull();
  });

  it('measures the widest texts on the lines a stable sort from the widest would pick', () => {
    const lines = Array.from({ length: 300 }, (_, i) =>
      line({ key: i, desc: 'ب'.repeat((i * 7) % 23), no: String((i * 13) % 1000), debit: (i * 37) % 500, credit: i % 3 ? 0 : i * 1.5, balance: i * 11 - 900 }),
    );
    const digits = (x: number) => (x < 0 ? 1 : 0) + String(Math.round(Math.abs(x) * 100)).length;
    const keys: ((l: StatementLine) => number)[] = [(l) => l.desc.length, (l) => l.no.length, (l) => digits(l.debit), (l) => digits(l.credit), (l) => digits(l.balance)];
    for (const keep of [1, 10, 40]) {
      const expected = new Set<StatementLine>();
      for (const key of keys) [...lines].sort((a, b) => key(b) - key(a)).slice(0, keep).forEach((l) => expected.add(l));
      expect(new Set(widestLines(lines, keep))).toEqual(expected);
    }
    expect(widestLines(lines.slice(0, 5), 40)).toHaveLength(5);
  });
});
