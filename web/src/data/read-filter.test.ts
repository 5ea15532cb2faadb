import { describe, expect, it, vi } from 'vitest';
import { createReadFilter, newSyncStats } from './read-filter';
import { TextResponse } from './text-response';

const BASE = 'https://qv-backend.invalid/rest/v1/app_state?';

function server() {
  let version = 3;
  const calls: string[] = [];
  const inner = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input);
    calls.push((init?.method ?? 'GET') + ' ' + url.replace(BASE, ''));
    if (init?.method === 'PATCH') {
      version++;
      return new Response('[]');
    }
    if (url.endsWith('select=version')) return new Response(JSON.stringify([{ version }]));
    return new Response(JSON.stringify([{ data: { v: version }, version }]));
  });
  return { inner: inner as unknown as typeof fetch, calls, bump: () => version++ };
}

function setup() {
  const s = server();
  let hidden = false;
  const stats = newSyncStats();
  const cache = new Map();
  const f = createReadFilter(s.inner, { hidden: () => hidden, stats, cache });
  const full = async () => (await f(BASE + 'id=eq.2&select=data,version', { headers: { apikey: 'k' } })).json();
  return { ...s, f, stats, cache, full, hide: (h: boolean) => (hidden = h) };
}

describe('version-first read filter', () => {
  it('downloads once, then answers unchanged versions from the cache', async () => {
    const t = setup();
    expect(await t.full()).toEqual([{ data: { v: 3 }, version: 3 }]);
    expect(await t.full()).toEqual([{ data: { v: 3 }, version: 3 }]);
    expect(t.calls).toEqual(['GET id=eq.2&select=version', 'GET id=eq.2&select=data,version', 'GET id=eq.2&select=version']);
    t.bump();
    expect(await t.full()).toEqual([{ data: { v: 4 }, version: 4 }]);
    expect(t.stats).toMatchObject({ versionChecks: 3, dataDownloads: 2, cacheHits: 1, pausedWhenHidden: 0 });
  });

  it('answers a hidden page from the cache without any request', async () => {
    const t = setup();
    t.hide(true);
    await t.full(); // nothing cached yet: asks as usual
    const before = t.calls.length;
    const r = await t.f(BASE + 'id=eq.2&select=data,version');
    expect([r.status, r.statusText, r.headers.get('Content-Type')]).toEqual([200, 'OK', 'application/json; charset=utf-8']);
    expect(await r.json()).toEqual([{ data: { v: 3 }, version: 3 }]);
    expect(t.calls.length).toBe(before);
    expect(t.stats.pausedWhenHidden).toBe(1);
    expect(t.stats.bytesFromCache).toBe(JSON.stringify([{ data: { v: 3 }, version: 3 }]).length);
  });

  it('clears the cache on a write and lets other requests pass', async () => {
    const t = setup();
    await t.full();
    await t.f(BASE + 'id=eq.2&version=eq.3', { method: 'PATCH', body: '{}' });
    expect(t.cache.size).toBe(0);
    await t.f(BASE + 'id=eq.2&select=version');
    await t.f(BASE + 'select=data,version');
    await t.f('https://qv-backend.invalid/rest/v1/app_roles?select=role');
    expect(t.calls.slice(3)).toEqual(['GET id=eq.2&select=version', 'GET select=data,version', 'GET https://qv-backend.invalid/rest/v1/app_roles?select=role']);
  });

  it('falls back to the plain request when the version read fails', async () => {
    const inner = vi.fn(async (input: RequestInfo | URL) =>
      String(input).endsWith('select=version') ? new Response('no', { status: 500 }) : new Response('[{"data":{},"version":1}]'),
    ) as unknown as typeof fetch;
    const cache = new Map();
    const f = createReadFilter(inner, { hidden: () => false, stats: newSyncStats(), cache });
    expect(await (await f(BASE + 'id=eq.2&select=data,version')).json()).toEqual([{ data: {}, version: 1 }]);
    expect(cache.size).toBe(0);
  });

  it('passes on the value a local answer offers, fresh and from the cache', async () => {
    const text = '[{"data":{"v":1},"version":1}]';
    const value = vi.fn(() => [{ data: 'offered', version: 1 }]);
    const inner = vi.fn(async (input: RequestInfo | URL) =>
      String(input).endsWith('select=version') ? new Response('[{"version":1}]') : new TextResponse(text, {}, value),
    ) as unknown as typeof fetch;
    const f = createReadFilter(inner, { hidden: () => false, stats: newSyncStats(), cache: new Map() });
    for (let i = 0; i < 2; i++) {
      const r = await f(BASE + 'id=eq.2&select=data,version');
      expect([await r.json(), await r.text()]).toEqual([[{ data: 'offered', version: 1 }], text]);
    }
    expect(inner).toHaveBeenCalledTimes(3);
    expect(value).toHaveBeenCalledTimes(2);
  });
});
