import { beforeEach, describe, expect, it } from 'vitest';
import { forgetBody, forgetTexts, madeDataText, stateBody, stateBodySoon } from './state-body';

beforeEach(() => forgetTexts());

describe('the body of a document write', () => {
  it.each([
    ['a document', { customers: [{ id: 1, name: 'أحمد' }], next: 2 }, 3],
    ['hostile keys', JSON.parse('{"__proto__":{"x":1},"constructor":{"prototype":{}}}'), 4],
    ['an empty document', {}, 1],
    ['a list', [1, 2], 2],
    ['nothing', undefined, 2],
    ['a text', 'doc', 2],
    ['a version that is not a number', { next: 1 }, NaN],
  ])('is JSON.stringify({ data, version }) for %s', async (_what, data, version) => {
    expect(stateBody(data, version)).toBe(JSON.stringify({ data, version }));
    forgetTexts();
    expect(await stateBodySoon(data, version)).toBe(JSON.stringify({ data, version }));
  });

  it('hands the document text only for the very body made, until it is let go', () => {
    const data = { next: 2, customers: [{ id: 1, name: 'ع' }] };
    const body = stateBody(data, 5);
    expect(madeDataText(body)).toBe(JSON.stringify(data));
    expect(madeDataText(body + ' ')).toBeNull();
    expect(madeDataText(JSON.stringify({ data: { next: 3 }, version: 5 }))).toBeNull();
    // A list is no document: nothing is remembered for it.
    expect(madeDataText(stateBody([1], 6))).toBeNull();
    const other = stateBody({ next: 9 }, 7);
    expect(madeDataText(body)).toBeNull();
    forgetBody(body);
    expect(madeDataText(other)).toBe('{"next":9}');
    forgetBody(other);
    expect(madeDataText(other)).toBeNull();
  });
});
