import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { invoiceLabel, nextInvoiceNo } from './invoice';
import type { Invoice } from '../data/records';
import { setTabFirst, setTabName, setTabShown, shownTabs } from './invoiceTabs';

const doc = (over: Partial<FactoryDoc> = {}): FactoryDoc => ({ ...normalizeDoc({}), ...over });

describe('invoice tab settings', () => {
  it('shows n until switched off and f, s once switched on', () => {
    expect(shownTabs(doc())).toEqual(['n']);
    const d = setTabShown('n', false)(setTabShown('f', true)(doc()));
    expect([shownTabs(d), d.stabs]).toEqual([['f'], { f: true, n: false }]);
  });

  it.each<[string, (d: FactoryDoc) => FactoryDoc, Partial<FactoryDoc>]>([
    ['a name is trimmed', (d) => setTabName('f', '  فوم  ')(d), { stn: { s: 'اسفنج', f: 'فوم' } }],
    ['an empty name removes the entry', (d) => setTabName('s', '  ')(d), { stn: undefined }],
    ['a first number keeps its digits', (d) => setTabFirst('n', '٥٠٠٠')(d), { invSt: { n: 5000 } }],
    ['0 returns to the usual numbering', (d) => setTabFirst('f', '0')(d), {}],
  ])('%s', (_name, change, expected) => {
    const out = change(doc({ stn: { s: 'اسفنج' } }));
    expect({ stn: out.stn, invSt: out.invSt }).toEqual({ stn: { s: 'اسفنج' }, invSt: undefined, ...expected });
    expect('stn' in out).toBe(out.stn !== undefined);
  });

  it('writes nothing when the value is unchanged', () => {
    const d = doc({ stn: { n: 'فاتورة' }, invSt: { n: 3000 } });
    expect([setTabName('n', ' فاتورة')(d), setTabFirst('n', '3000')(d), setTabFirst('s', '')(d)].every((x) => x === d)).toBe(true);
  });

  it('never touches saved invoices: renaming and renumbering only change labels and what comes next', () => {
    const invoices: Invoice[] = [{ id: 1, no: 2010, custId: 1, date: '2026-01-01', lines: [] }];
    const d = setTabFirst('n', '100')(setTabName('n', 'فاتورة بيع')(doc({ invoices })));
    expect(d.invoices).toBe(invoices);
    expect([invoiceLabel(d, invoices[0]), nextInvoiceNo(d, 'n')]).toEqual(['فاتورة بيع', 2011]);
  });
});
