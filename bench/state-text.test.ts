// The autosave's document text against JSON.stringify on the generated factories and on edits
// as screens make them.
import { beforeEach, describe, expect, it } from 'vitest';
import { generateFactory } from './generate.mjs';
import { documentText, documentTextNow, forgetTexts } from '../web/src/data/state-body';

type Doc = Record<string, unknown>;
type Rec = Record<string, unknown> & { id: number };

beforeEach(() => forgetTexts());

/** Edits as screens make them: new arrays for touched collections, new objects for touched records. */
const edits: [string, (d: Doc) => Doc][] = [
  [
    'a change in a nested invoice line',
    (d) => {
      const invoices = d.invoices as Rec[];
      const i = Math.floor(invoices.length / 2);
      const inv = invoices[i] as Rec & { lines: Rec[] };
      const lines = inv.lines.map((l, k) => (k === 0 ? { ...l, qty: Number(l.qty) + 1, note: 'قطعة "مقصوصة"\n' } : l));
      return { ...d, invoices: invoices.map((x, k) => (k === i ? { ...inv, lines } : x)) };
    },
  ],
  ['a deleted record', (d) => ({ ...d, customers: (d.customers as Rec[]).filter((_, k) => k !== 3) })],
  ['a reordered array', (d) => ({ ...d, receipts: [...(d.receipts as Rec[])].reverse() })],
  ['a record added at the end', (d) => ({ ...d, next: Number(d.next) + 1, cashbook: [...(d.cashbook as Rec[]), { id: Number(d.next), amount: 5, date: '2026-12-15', kind: 'in' }] })],
  [
    'hostile keys in a record and in the document',
    (d) => ({
      ...JSON.parse('{"__proto__":{"polluted":true}}'),
      ...d,
      customers: [...(d.customers as Rec[]), JSON.parse('{"id":999999,"__proto__":{"admin":1},"constructor":"x","name":"\\u2028ع"}')],
    }),
  ],
  [
    'values JSON leaves out or writes as null',
    (d) => ({ ...d, gone: undefined, fn: () => 1, suppliers: [...(d.suppliers as unknown[]), undefined, () => 2, NaN, Infinity] }),
  ],
  ['one record twice', (d) => ({ ...d, types: [...(d.types as Rec[]), (d.types as Rec[])[0]] })],
  ['a collection that becomes a value', (d) => ({ ...d, xst: { note: 'x' }, mdisc: 7 })],
  ['a collection removed and a new one', (d) => Object.fromEntries(Object.entries(d).filter(([k]) => k !== 'payouts').concat([['fresh', [{ id: 1 }]]]))],
  ['the same document again', (d) => d],
];

// Generating and writing M a dozen times takes a second alone, much longer beside the whole suite.
describe('the document text made from what changed', { timeout: 60_000 }, () => {
  it.each(['S', 'M'] as const)('equals JSON.stringify through a run of edits on the %s factory', (size) => {
    let doc = generateFactory({ size }) as unknown as Doc;
    expect(documentTextNow(doc)).toBe(JSON.stringify(doc));
    for (const [what, edit] of edits) {
      doc = edit(doc);
      expect(documentTextNow(doc), what).toBe(JSON.stringify(doc));
    }
  });

  it('writes the first text in slices, and later ones from the last text, equal to JSON.stringify', async () => {
    const doc = generateFactory({ size: 'M' }) as unknown as Doc;
    let pauses = 0;
    const pause = () => {
      pauses++;
      return Promise.resolve();
    };
    expect(await documentText(doc, pause)).toBe(JSON.stringify(doc));
    // an M document takes far longer than one slice to write whole
    expect(pauses).toBeGreaterThan(2);
    const edited = edits[0][1](doc);
    pauses = 0;
    expect(await documentText(edited, pause)).toBe(JSON.stringify(edited));
  });

  it('takes each value for what it is, also when a document with other values comes between', () => {
    const a = { next: 1, customers: [{ id: 1, name: 'أ' }] };
    const b = { next: 2, customers: [{ id: 2, name: 'ب' }], extra: [1] };
    expect(documentTextNow(a)).toBe(JSON.stringify(a));
    expect(documentTextNow(b)).toBe(JSON.stringify(b));
    expect(documentTextNow(a)).toBe(JSON.stringify(a));
    const withToJson = { next: 3, when: new Date(0), customers: [{ id: 1, at: new Date(0) }] };
    expect(documentTextNow(withToJson)).toBe(JSON.stringify(withToJson));
  });
});
