import { describe, expect, it } from 'vitest';
import { TextResponse } from './text-response';

const TEXT = '[{"data":{"customers":[{"id":1,"name":"مصنع الشرق — فوم"}],"next":2},"version":7}]';
const INIT = { status: 201, headers: { 'Content-Type': 'application/json' } };

describe('an answer that keeps its text', () => {
  it('reads the same as a Response built from the same text, however it is read', async () => {
    const plain = () => new Response(TEXT, INIT);
    const kept = () => new TextResponse(TEXT, INIT);
    const reads: [string, (r: Response) => Promise<unknown>][] = [
      ['text', (r) => r.text()],
      ['json', (r) => r.json()],
      ['arrayBuffer', async (r) => [...new Uint8Array(await r.arrayBuffer())]],
      ['blob', async (r) => (await r.blob()).text()],
      ['stream', (r) => new Response(r.body).text()],
      ['clone', (r) => r.clone().text()],
    ];
    for (const [name, read] of reads) {
      expect([name, await read(kept())]).toEqual([name, await read(plain())]);
    }
    const r = kept();
    expect([r.status, r.ok, r.headers.get('content-type')]).toEqual([201, true, 'application/json']);
    expect(r.clone().status).toBe(201);
    expect(await r.text()).toBe(TEXT);
  });

  it('hands back the very string it was given, and a bad text fails json() as a Response does', async () => {
    const big = TEXT.repeat(3);
    expect((await new TextResponse(big).text()) === big).toBe(true);
    await expect(new TextResponse('{nope').json()).rejects.toThrow(SyntaxError);
    expect(new TextResponse('', { status: 400 }).ok).toBe(false);
  });

  it('answers json() with the value it was given, clones included, and bytes with its text', async () => {
    const value = { made: 'on demand' };
    const r = new TextResponse('{"made":"from text"}', {}, () => value);
    expect(await r.json()).toBe(value);
    expect(await r.clone().json()).toBe(value);
    expect(await new Response(r.body).text()).toBe('{"made":"from text"}');
  });
});
