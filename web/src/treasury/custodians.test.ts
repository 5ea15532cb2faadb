import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import { custodians, DEFAULT_CUSTODIANS } from '../data/payment-methods';
import type { FactoryDoc } from '../data/types';
import { addCustodian, deleteCustodian, DUPLICATE_NAME, NAME_IN_USE, renameCustodian, type CustodianEdit } from './custodians';
import { NO_OPENINGS, openingValue, parseOpenings, renameOpenings, serializeOpenings, setOpening } from './openings';

const DOC: FactoryDoc = {
  ...normalizeDoc({}),
  invoices: [{ id: 1, no: 1, custId: 1, date: '2026-01-01', lines: [], down: 10, who: 'سامح' }],
  receipts: [{ id: 2, invId: 1, amount: 5, date: '2026-01-02', who: 'سامح' }, { id: 3, invId: 1, amount: 5, date: '2026-01-02', who: 'ناجي' }],
  purchases: [{ id: 4, who: 'سامح' }],
  payouts: [{ id: 5, who: 'سامح' }],
  cashbook: [{ id: 6, who: 'سامح' }, { id: 7 }],
};

const apply = (edit: CustodianEdit, doc = DOC) => {
  if (!edit || !('change' in edit)) throw new Error('no change: ' + JSON.stringify(edit));
  return edit.change(doc);
};

describe('custodian list', () => {
  it('reads a damaged list clean', () => {
    expect(custodians({ ...DOC, whos: [' ', 'علي', 7, 'علي', null, 'سامح'] as unknown as string[] })).toEqual(['علي', 'سامح']);
    expect(custodians({ ...DOC, whos: [] })).toBe(DEFAULT_CUSTODIANS);
    expect(custodians({ ...DOC, whos: 'x' as unknown as string[] })).toBe(DEFAULT_CUSTODIANS);
  });

  it('renames in the whole list and in every money record, touching only collections that hold it', () => {
    const out = apply(renameCustodian(DOC, 'سامح', '  سامح الكبير '));
    expect(out.whos).toEqual(['سامح الكبير', 'ناجي', 'رامي', 'أخرى']);
    for (const k of ['invoices', 'purchases', 'payouts'] as const) expect(out[k][0].who).toBe('سامح الكبير');
    expect(out.receipts.map((r) => r.who)).toEqual(['سامح الكبير', 'ناجي']);
    expect(out.cashbook).toEqual([{ id: 6, who: 'سامح الكبير' }, { id: 7 }]);
    expect(out.receipts[1]).toBe(DOC.receipts[1]);
    const second = apply(renameCustodian(out, 'ناجي', 'نجيب'), out);
    expect(second.invoices).toBe(out.invoices);
  });

  it.each<[string, CustodianEdit]>([
    ['blank', renameCustodian(DOC, 'سامح', '   ')],
    ['unchanged', renameCustodian(DOC, 'سامح', ' سامح ')],
    ['blank new name', addCustodian(DOC, ' ')],
    ['the last name', deleteCustodian({ ...DOC, whos: ['سامح'] }, 'سامح', NO_OPENINGS)],
  ])('does nothing for %s', (_, edit) => expect(edit).toBeNull());

  it.each<[string, CustodianEdit, string]>([
    ['a rename to a listed name', renameCustodian(DOC, 'سامح', 'ناجي'), DUPLICATE_NAME],
    ['a listed name added', addCustodian(DOC, ' رامي'), DUPLICATE_NAME],
    ['deleting a name money records hold', deleteCustodian(DOC, 'ناجي', NO_OPENINGS), NAME_IN_USE],
    ['deleting a name with an opening value here', deleteCustodian(DOC, 'رامي', parseOpenings('{"رامي":{"cheque":5}}')), NAME_IN_USE],
  ])('refuses %s', (_, edit, msg) => expect(edit).toEqual({ refused: msg }));

  it('adds and deletes, writing the whole list the first time', () => {
    expect(apply(addCustodian(DOC, ' علي ')).whos).toEqual([...DEFAULT_CUSTODIANS, 'علي']);
    expect(apply(deleteCustodian(DOC, 'رامي', NO_OPENINGS)).whos).toEqual(['سامح', 'ناجي', 'أخرى']);
  });
});

describe('opening balances', () => {
  it.each([
    ['1500', 1500],
    ['١٢٣٤', 1234],
    ['۱۲', 12],
    ['1,500.5', 1500.5],
    ['-', 0],
    ['1.', 1],
    ['-20', -20],
    ['abc', 0],
    ['1.2.3', 0],
    ['', 0],
  ])('box %j reads as %j', (typed, value) => expect(openingValue(typed)).toBe(value));

  it('stores names as plain keys, drops zeros and reads damage as empty', () => {
    let o = setOpening(NO_OPENINGS, '__proto__', 'cash', 10);
    o = setOpening(o, 'toString', 'kash', 5);
    o = setOpening(o, 'toString', 'cheque', 0);
    const text = serializeOpenings(o);
    expect(JSON.parse(text)).toEqual(JSON.parse('{"__proto__":{"cash":10},"toString":{"kash":5}}'));
    expect([...parseOpenings(text)]).toEqual([['__proto__', { cash: 10 }], ['toString', { kash: 5 }]]);
    expect(setOpening(o, '__proto__', 'cash', 0).has('__proto__')).toBe(false);
    for (const bad of ['{', '[1]', '"x"', 'null', '{"a":{"cash":"12"},"b":7}']) expect(parseOpenings(bad).size).toBe(0);
  });

  it('moves a renamed custodian\'s values with him', () => {
    const o = renameOpenings(parseOpenings('{"سامح":{"cash":100},"ناجي":{"kash":1}}'), 'سامح', 'سامح الكبير');
    expect([...o]).toEqual([['ناجي', { kash: 1 }], ['سامح الكبير', { cash: 100 }]]);
  });
});
