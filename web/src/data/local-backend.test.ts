import { describe, expect, it, vi } from 'vitest';
import {
  createLocalBackend,
  fnvDoubleHex,
  hashPassword,
  NO_NETWORK,
  OWNER_ACCESS,
  OWNER_NAME,
  OWNER_REFRESH,
  pwHash,
  readConfig,
  routeRequest,
  SESSION_MS,
  tokenEmail,
  USER_MESSAGES,
  verifyPassword,
  type BackendEnv,
} from './local-backend';
import { mergeDocs } from './merge';
import { forgetBody, stateBody } from './state-body';
import { BACKEND_URL } from './backend-config';

/** Browser storage with the engines' behaviour at the quota: setItem throws and keeps the old value. */
class QuotaStorage implements Storage {
  map = new Map<string, string>();
  constructor(private limit = Infinity) {}
  get length() {
    return this.map.size;
  }
  key(i: number) {
    return [...this.map.keys()][i] ?? null;
  }
  getItem(k: string) {
    return this.map.has(k) ? this.map.get(k)! : null;
  }
  setItem(k: string, v: string) {
    let used = 0;
    for (const [key, val] of this.map) if (key !== k) used += key.length + val.length;
    if (used + k.length + v.length > this.limit) throw new DOMException('full', 'QuotaExceededError');
    this.map.set(k, String(v));
  }
  removeItem(k: string) {
    this.map.delete(k);
  }
  clear() {
    this.map.clear();
  }
}

const PAGE = 'http://127.0.0.1:47831/';
const DATA = 'qv-off-alhilmareg-data';
const USERS = 'qv-off-alhilmareg-users';
const api = (path: string) => BACKEND_URL + path;
const NOW = Date.UTC(2025, 4, 6, 9, 30);
const OWNER_PW = 'owner-pass-1';

interface SetupOptions {
  storage?: QuotaStorage;
  config?: unknown;
  init?: string | null;
  online?: boolean;
  server?: typeof fetch;
  fetchSync?: BackendEnv['fetchSync'];
}

function setup(opts: SetupOptions = {}) {
  const storage = opts.storage ?? new QuotaStorage();
  const pushed: string[] = [];
  const native = vi.fn(opts.server ?? (async () => new Response('page file')));
  const env: BackendEnv = {
    config: readConfig(opts.config ?? { site: 'alhilmareg', fid: 2, name: 'الزلفار', localOnly: true }),
    storage,
    nativeFetch: native as unknown as typeof fetch,
    pageHref: () => PAGE,
    now: () => NOW,
    random: () => 0.5,
    online: () => opts.online ?? false,
    initText: () => opts.init ?? null,
    pushText: () => (text: string) => pushed.push(text),
    merge: () => mergeDocs,
    fetchSync: opts.fetchSync,
  };
  const backend = createLocalBackend(env);
  backend.start();
  const call = async (path: string, init?: RequestInit) => {
    const r = await backend.fetch(api(path), init);
    return { status: r.status, body: await r.json() };
  };
  const rpc = (name: string, params: unknown) =>
    call('/rest/v1/rpc/' + name, { method: 'POST', body: JSON.stringify(params) });
  const write = (data: unknown, v = 1) =>
    call('/rest/v1/app_state?id=eq.2&version=eq.' + v, { method: 'PATCH', body: JSON.stringify({ data, version: v + 1 }) });
  const read = () => call('/rest/v1/app_state?id=eq.2&select=data,version');
  return { backend, storage, pushed, native, call, rpc, write, read };
}

describe('configuration', () => {
  it.each([
    [undefined, { site: 'site', fid: 1, name: 'البرنامج', localOnly: false }],
    [{ site: 'alhilmareg', fid: 2, name: 'الزلفار', localOnly: true }, { site: 'alhilmareg', fid: 2, name: 'الزلفار', localOnly: true }],
    [{ localOnly: 'true', seed: 'first.json' }, { site: 'site', fid: 1, name: 'البرنامج', localOnly: false, seed: 'first.json' }],
    [JSON.parse('{"__proto__":{"localOnly":true,"site":"x"}}'), { site: 'site', fid: 1, name: 'البرنامج', localOnly: false }],
  ])('%j reads as %j', (raw, cfg) => {
    expect(readConfig(raw)).toEqual(cfg);
  });
});

describe('routeRequest', () => {
  const local = { localOnly: true, onlineFirst: false, online: true };
  it.each([
    [api('/rest/v1/rpc/list_users'), 'rpc', '/rest/v1/rpc/list_users'],
    [api('/auth/v1/token?grant_type=password'), 'token', '/auth/v1/token?grant_type=password'],
    [api('/auth/v1/user'), 'user', '/auth/v1/user'],
    [api('/rest/v1/app_roles?select=role,factory_id'), 'roles', '/rest/v1/app_roles?select=role,factory_id'],
    [api('/rest/v1/factories?select=id,name&order=id'), 'factories', '/rest/v1/factories?select=id,name&order=id'],
    [api('/rest/v1/app_state?id=eq.2&select=version'), 'state', '/rest/v1/app_state?id=eq.2&select=version'],
    [api('/rest/v1/rpc/x?app_state'), 'rpc', '/rest/v1/rpc/x?app_state'],
    [api('/storage/v1/object'), 'empty', '/storage/v1/object'],
    ['https://example.com/x.json', 'refuse', ''],
    ['http://qv-backend.invalid.example.com/rest/v1/app_state', 'refuse', ''],
    ['version.json', 'browser', ''],
    ['/assets/app.js', 'browser', ''],
    [PAGE + 'version.json', 'browser', ''],
    ['data:text/plain,hi', 'browser', ''],
    ['blob:http://127.0.0.1:47831/1234', 'browser', ''],
  ])('%s → %s', (address, kind, path) => {
    expect(routeRequest(address, PAGE, local)).toEqual({ kind, path });
  });

  it.each([
    [{ localOnly: false, onlineFirst: false, online: true }, 'https://example.com/x', 'browser'],
    [{ localOnly: false, onlineFirst: true, online: true }, api('/rest/v1/app_state'), 'network'],
    [{ localOnly: false, onlineFirst: true, online: false }, api('/rest/v1/app_state'), 'state'],
  ])('in mode %j %s → %s', (mode, address, kind) => {
    expect(routeRequest(address, PAGE, mode).kind).toBe(kind);
  });
});

describe('local backend start and app_state', () => {
  it('a first start makes the owner session, reads version 1 and the first save answers 2', async () => {
    const t = setup();
    expect(JSON.parse(t.storage.getItem('qv-session-v1')!)).toEqual({
      access: OWNER_ACCESS,
      refresh: OWNER_REFRESH,
      exp: NOW + SESSION_MS,
    });
    expect(await t.read()).toEqual({ status: 200, body: [{ data: {}, version: 1 }] });
    const saved = await t.write({ customers: [{ id: 1, name: 'أحمد' }], next: 2 });
    expect(saved.body).toEqual([{ id: 2, version: 2 }]);
    expect(JSON.parse(t.storage.getItem(DATA)!)).toEqual({ customers: [{ id: 1, name: 'أحمد' }], next: 2 });
    expect(t.backend.status()).toEqual({ pending: 1, version: 2 });
    expect((await t.read()).body[0].data.customers[0].name).toBe('أحمد');
    expect(t.backend.log).toEqual([
      'GET /rest/v1/app_state?id=eq.2&select=data,version',
      'PATCH /rest/v1/app_state?id=eq.2&version=eq.1',
      'GET /rest/v1/app_state?id=eq.2&select=data,version',
    ]);
  });

  it('keeps a session that has a refresh token', () => {
    const storage = new QuotaStorage();
    storage.setItem('qv-session-v1', JSON.stringify({ access: 'a.b.c', refresh: 'r', exp: 5 }));
    setup({ storage });
    expect(JSON.parse(storage.getItem('qv-session-v1')!).refresh).toBe('r');
  });

  it('accepts every write: version 5 named while 9 is stored answers 10', async () => {
    const storage = new QuotaStorage();
    storage.setItem('qv-off-alhilmareg-ver', '9');
    const t = setup({ storage });
    expect((await t.write({ next: 1 }, 5)).body).toEqual([{ id: 2, version: 10 }]);
  });

  it.each([
    ['not JSON', 'garbage{'],
    ['no data', JSON.stringify({ version: 4 })],
    ['null data', JSON.stringify({ data: null, version: 4 })],
    ['a list as data', JSON.stringify({ data: [1], version: 4 })],
  ])('a body with %s stores nothing and answers the current version', async (_what, body) => {
    const t = setup();
    await t.write({ next: 7 });
    const r = await t.call('/rest/v1/app_state?id=eq.2&version=eq.2', { method: 'PATCH', body });
    expect(r.body).toEqual([{ id: 2, version: 2 }]);
    expect(JSON.parse(t.storage.getItem(DATA)!)).toEqual({ next: 7 });
  });

  it('answers a version-only read without the document', async () => {
    const t = setup();
    await t.write({ next: 3, big: 'x'.repeat(1000) });
    expect((await t.call('/rest/v1/app_state?id=eq.2&select=version')).body).toEqual([{ version: 2 }]);
  });

  it('refuses other hosts and passes page files to the browser', async () => {
    const t = setup();
    await expect(t.backend.fetch('https://example.com/update.json')).rejects.toThrow(NO_NETWORK);
    const r = await t.backend.fetch('version.json');
    expect(await r.text()).toBe('page file');
    expect(t.native).toHaveBeenCalledTimes(1);
    expect(t.backend.log).toEqual([]);
  });

  it.each([
    ['/rest/v1/factories?select=id,name&order=id', [{ id: 2, name: 'الزلفار' }]],
    ['/rest/v1/app_roles?select=role,factory_id', [{ role: 'owner', factory_id: 2 }]],
    ['/rest/v1/unknown', []],
    ['/auth/v1/user', { id: '00000000-0000-0000-0000-000000000000', aud: 'authenticated', role: 'authenticated', email: 'owner@zelvar.local' }],
  ])('GET %s answers %j', async (path, body) => {
    expect(await setup().call(path)).toEqual({ status: 200, body });
  });

  it('keeps hostile keys of a stored document as data', async () => {
    const t = setup();
    const hostile = '{"data":{"__proto__":{"polluted":true},"constructor":{"prototype":{"polluted":true}},"next":2},"version":2}';
    await t.call('/rest/v1/app_state?id=eq.2&version=eq.1', { method: 'PATCH', body: hostile });
    const text = await (await t.backend.fetch(api('/rest/v1/app_state?id=eq.2&select=data,version'))).text();
    expect(text).toBe('[{"data":{"__proto__":{"polluted":true},"constructor":{"prototype":{"polluted":true}},"next":2},"version":2}]');
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    const r = await t.rpc('create_user', JSON.parse('{"__proto__":{"p_name":"sneaky","p_password":"12345678"}}'));
    expect(r.body).toEqual({ message: USER_MESSAGES.badName });
  });
});

describe("the page's own document writes", () => {
  const doc = { customers: [{ id: 1, name: 'مصنع الشرق' }], users: [{ id: 'u1', name: 'hany', role: 'adder', factory_id: null, pw: pwHash('secret12') }], next: 2 };
  const patch = (t: ReturnType<typeof setup>, body: string) =>
    t.call('/rest/v1/app_state?id=eq.2&version=eq.1', { method: 'PATCH', body });

  it('stores the text of a body the page made without parsing it, and reads the document from it later', async () => {
    const t = setup({ storage: new QuotaStorage(300) });
    const body = stateBody(doc, 2);
    const parse = vi.spyOn(JSON, 'parse');
    try {
      await t.backend.fetch(api('/rest/v1/app_state?id=eq.2&version=eq.1'), { method: 'PATCH', body });
      expect(parse).not.toHaveBeenCalled();
    } finally {
      parse.mockRestore();
      forgetBody(body);
    }
    // Over the quota: the very text goes to the host, and the accounts still come out of it.
    expect(t.pushed).toEqual([JSON.stringify(doc)]);
    expect(t.backend.status()).toEqual({ pending: 1, version: 2 });
    expect((await t.read()).body).toEqual([{ data: doc, version: 2 }]);
    expect((await t.rpc('list_users', {})).body).toEqual([{ id: 'u1', name: 'hany', role: 'adder', factory_id: null }]);
  });

  it('answers the next read with its version at once and parses the document only when it is taken', async () => {
    const t = setup();
    const body = stateBody(doc, 2);
    await patch(t, body);
    forgetBody(body);
    const r = await t.backend.fetch(api('/rest/v1/app_state?id=eq.2&select=data,version'));
    const parse = vi.spyOn(JSON, 'parse');
    try {
      const rows = (await r.json()) as { data: unknown; version: number }[];
      expect(rows[0].version).toBe(2);
      expect(parse).not.toHaveBeenCalled();
      expect(rows[0].data).toEqual(doc);
    } finally {
      parse.mockRestore();
    }
    expect(JSON.parse(await r.text())).toEqual([{ data: doc, version: 2 }]);
  });

  it('reads a stored text once in full, then like its own writes; a damaged one reads as its row always did', async () => {
    const readRows = async (t: ReturnType<typeof setup>) =>
      (await t.backend.fetch(api('/rest/v1/app_state?id=eq.2&select=data,version'))).json() as Promise<{ data: unknown; version: number }[]>;
    const stored = (text: string) => {
      const storage = new QuotaStorage();
      storage.setItem(DATA, text);
      return setup({ storage });
    };
    const t = stored(JSON.stringify(doc));
    expect(await readRows(t)).toEqual([{ data: doc, version: 1 }]);
    const parse = vi.spyOn(JSON, 'parse');
    try {
      const rows = await readRows(t);
      expect([rows[0].version, parse.mock.calls.length]).toEqual([1, 0]);
    } finally {
      parse.mockRestore();
    }
    await expect(readRows(stored('{"next":'))).rejects.toThrow(SyntaxError);
    // Not a document alone, yet a row with a repeated key once spliced in: answered as before.
    expect(await readRows(stored('{"a":1},"version":7,"x":{"y":2}'))).toEqual([{ data: { a: 1 }, version: 1, x: { y: 2 } }]);
  });

  it.each([
    ['spaced', (b: string) => b.replace('{"data":', '{ "data": '), true],
    ['with another field', (b: string) => b.replace('{"data":', '{"x":1,"data":'), true],
    ['with a list for data', () => '{"data":[1],"version":2}', false],
    ['cut short', (b: string) => b.slice(0, -2), false],
  ])('takes a body that is not the one made (%s) the long way', async (_what, change, stored) => {
    const t = setup();
    const made = stateBody(doc, 2);
    try {
      expect((await patch(t, change(made))).body).toEqual([{ id: 2, version: stored ? 2 : 1 }]);
    } finally {
      forgetBody(made);
    }
    expect(t.storage.getItem(DATA)).toBe(stored ? JSON.stringify(doc) : null);
  });
});

describe('documents the storage refuses', () => {
  const big = { customers: [{ id: 1, name: 'ع'.repeat(500) }], next: 2 };
  const bigText = JSON.stringify(big);

  it('removes the stale copy, keeps the document and hands every write to the host', async () => {
    const storage = new QuotaStorage(400);
    storage.setItem(DATA, '{"next":1}');
    const t = setup({ storage });
    expect((await t.write(big)).body).toEqual([{ id: 2, version: 2 }]);
    expect(storage.getItem(DATA)).toBeNull();
    expect(t.pushed).toEqual([bigText]);
    expect((await t.read()).body).toEqual([{ data: big, version: 2 }]);
    expect(t.backend.badgeState().quota).toBe(true);
    expect(t.backend.status()).toEqual({ pending: 1, version: 2 });

    const bigger = { ...big, next: 3 };
    await t.write(bigger, 2);
    expect(t.pushed).toEqual([bigText, JSON.stringify(bigger)]);

    // Once the document fits again the storage (and the host's mirror of it) takes over.
    await t.write({ next: 4 }, 3);
    expect(storage.getItem(DATA)).toBe('{"next":4}');
    expect(t.pushed).toHaveLength(2);
    expect(t.backend.badgeState().quota).toBe(false);
  });

  it.each([
    ['fits', Infinity, bigText, false],
    ['too big', 400, null, true],
  ])('starts from the state file when the storage is empty (%s)', async (_what, limit, kept, quota) => {
    const storage = new QuotaStorage(limit);
    const t = setup({ storage, init: bigText });
    expect((await t.read()).body).toEqual([{ data: big, version: 1 }]);
    expect(storage.getItem(DATA)).toBe(kept);
    expect(t.backend.badgeState().quota).toBe(quota);
    expect(t.pushed).toEqual([]);
  });

  it('prefers the browser copy over the state file', async () => {
    const storage = new QuotaStorage();
    storage.setItem(DATA, '{"next":9}');
    const t = setup({ storage, init: bigText });
    expect((await t.read()).body[0].data).toEqual({ next: 9 });
  });
});

describe('local users', () => {
  it.each([
    [{ p_name: 'ab', p_password: '12345678' }, USER_MESSAGES.badName],
    [{ p_name: 'ali k', p_password: '12345678' }, USER_MESSAGES.badName],
    [{ p_name: 'علي', p_password: '12345678' }, USER_MESSAGES.badName],
    [{ p_name: 'Ali.K', p_password: '1234567' }, USER_MESSAGES.weak],
    [{ p_name: 'Ali.K' }, USER_MESSAGES.weak],
    [{ p_name: 'ALI.K', p_password: '12345678' }, USER_MESSAGES.exists],
  ])('create_user %j → %s', async (params, message) => {
    const t = setup();
    expect((await t.rpc('create_user', { p_name: 'ali.k', p_password: 'abcdefgh', p_owner_password: OWNER_PW })).body).toEqual({ ok: true });
    expect(await t.rpc('create_user', params)).toEqual({ status: 400, body: { message } });
  });

  it('creates, lists, deletes and changes passwords, mirroring the list into the document', async () => {
    const t = setup();
    await t.write({ next: 5 });
    await t.rpc('create_user', { p_name: ' sara_1 ', p_password: 'abcdefgh', p_role: 'viewer', p_factory: '2', p_owner_password: OWNER_PW });
    await t.rpc('create_user', { p_name: 'omar', p_password: 'abcdefgh', p_role: 'owner', p_factory: '' });
    const list = (await t.rpc('list_users', {})).body;
    expect(list).toEqual([
      { id: expect.stringMatching(/^u[0-9a-z]+i{4}$/), name: 'sara_1', role: 'viewer', factory_id: 2 },
      { id: expect.any(String), name: 'omar', role: 'accountant', factory_id: null },
    ]);
    // The clock and the random source are fixed here: two accounts made in one moment.
    expect(list[0].id).not.toBe(list[1].id);
    const doc = JSON.parse(t.storage.getItem(DATA)!);
    expect(doc.next).toBe(5);
    expect(doc.users.map((u: { name: string; created: string }) => [u.name, u.created])).toEqual([
      [OWNER_NAME, '2025-05-06'],
      ['sara_1', '2025-05-06'],
      ['omar', '2025-05-06'],
    ]);
    expect(t.backend.status()).toEqual({ pending: 3, version: 4 });

    expect((await t.rpc('set_user_password', { p_id: 'nobody', p_password: 'abcdefgh' })).body).toEqual({ message: USER_MESSAGES.noUser });
    expect((await t.rpc('set_user_password', { p_id: list[1].id, p_password: 'short' })).body).toEqual({ message: USER_MESSAGES.weak });
    expect((await t.rpc('set_user_password', { p_id: list[1].id, p_password: 'new-pass-1' })).body).toEqual({ ok: true });

    const before = t.storage.getItem(USERS);
    expect((await t.rpc('delete_user', { p_id: 'u-unknown' })).body).toEqual({ ok: true });
    expect(t.storage.getItem(USERS)).toBe(before);
    expect(t.backend.status()).toEqual({ pending: 5, version: 6 });

    await t.rpc('delete_user', { p_id: list[0].id });
    expect((await t.rpc('list_users', {})).body.map((u: { name: string }) => u.name)).toEqual(['omar']);
    expect((await t.rpc('log_action', { p_text: 'x' })).body).toEqual([]);
  });

  it('takes the accounts from the document when the users key is empty', async () => {
    const storage = new QuotaStorage();
    storage.setItem(DATA, JSON.stringify({ users: [{ id: 'u1', name: 'hany', role: 'adder', factory_id: null, pw: pwHash('secret12') }] }));
    const t = setup({ storage });
    expect((await t.rpc('list_users', {})).body).toEqual([{ id: 'u1', name: 'hany', role: 'adder', factory_id: null }]);
    expect(JSON.parse(storage.getItem(USERS)!)[0].name).toBe('hany');
  });
});

describe('sign-in', () => {
  const signIn = (t: ReturnType<typeof setup>, email: string, password: string) =>
    t.call('/auth/v1/token?grant_type=password', { method: 'POST', body: JSON.stringify({ email, password }) });
  const roles = (t: ReturnType<typeof setup>, token: string) =>
    t.call('/rest/v1/app_roles?select=role,factory_id', { headers: { Authorization: 'Bearer ' + token } });

  it('signs a local user in and answers roles for its token', async () => {
    const t = setup();
    await t.rpc('create_user', { p_name: 'Mona', p_password: 'abcdefgh', p_role: 'adder', p_owner_password: OWNER_PW });
    await t.rpc('create_user', { p_name: 'karim', p_password: 'abcdefgh', p_factory: 4 });
    const s = await signIn(t, 'MONA@zelvar.local', 'abcdefgh');
    expect(s.status).toBe(200);
    expect(s.body.expires_in).toBe(31536000);
    expect(tokenEmail(s.body.access_token)).toBe('Mona@zelvar.local');
    expect((await roles(t, s.body.access_token)).body).toEqual([{ role: 'adder', factory_id: 2 }]);
    const k = await signIn(t, 'karim', 'abcdefgh');
    expect((await roles(t, k.body.access_token)).body).toEqual([{ role: 'accountant', factory_id: 4 }]);

    const again = await t.call('/auth/v1/token?grant_type=refresh_token', {
      method: 'POST',
      body: JSON.stringify({ refresh_token: s.body.refresh_token }),
    });
    expect(tokenEmail(again.body.access_token)).toBe('Mona@zelvar.local');

    // A removed account keeps neither its role nor a way back in.
    const id = (await t.rpc('list_users', {})).body[0].id;
    await t.rpc('delete_user', { p_id: id });
    expect((await roles(t, s.body.access_token)).body).toEqual([]);
    const refused = await t.call('/auth/v1/token?grant_type=refresh_token', {
      method: 'POST',
      body: JSON.stringify({ refresh_token: s.body.refresh_token }),
    });
    expect(refused).toEqual({ status: 400, body: {} });
  });

  it.each([
    ['mona', 'wrongpass'],
    ['nobody', 'abcdefgh'],
    ['', ''],
  ])('refuses %s / %s with 400 and an empty object', async (email, password) => {
    const t = setup();
    await t.rpc('create_user', { p_name: 'mona', p_password: 'abcdefgh', p_owner_password: OWNER_PW });
    expect(await signIn(t, email, password)).toEqual({ status: 400, body: {} });
  });

  it('stores new passwords with PBKDF2 and upgrades an old hash at the next sign-in', async () => {
    const storage = new QuotaStorage();
    storage.setItem(USERS, JSON.stringify([{ id: 'u1', name: 'hany', role: 'viewer', factory_id: null, pw: pwHash('secret12'), created: '2024-01-01' }]));
    const t = setup({ storage });
    expect((await signIn(t, 'hany', 'secret13')).status).toBe(400);
    expect(JSON.parse(storage.getItem(USERS)!)[0].pw).toBe(pwHash('secret12'));

    expect((await signIn(t, 'hany', 'secret12')).status).toBe(200);
    const pw: string = JSON.parse(storage.getItem(USERS)!)[0].pw;
    const [kind, iter, salt, hash] = pw.split('$');
    expect([kind, iter]).toEqual(['pbkdf2-sha256', '210000']);
    expect(atob(salt)).toHaveLength(16);
    expect(atob(hash)).toHaveLength(32);
    expect(JSON.parse(storage.getItem(DATA)!).users[0].pw).toBe(pw);
    expect((await signIn(t, 'hany', 'secret12')).status).toBe(200);
    expect((await signIn(t, 'hany', 'secret13')).status).toBe(400);
  });
});

describe("the owner's seat", () => {
  const SESSION = 'qv-session-v1';
  const signIn = (t: ReturnType<typeof setup>, email: string, password: string) =>
    t.call('/auth/v1/token?grant_type=password', { method: 'POST', body: JSON.stringify({ email, password }) });
  const as = (token: string) => ({ headers: { Authorization: 'Bearer ' + token } });
  const rolesOf = (t: ReturnType<typeof setup>, token: string) => t.call('/rest/v1/app_roles?select=role,factory_id', as(token));
  const refresh = (t: ReturnType<typeof setup>, token: string) =>
    t.call('/auth/v1/token?grant_type=refresh_token', { method: 'POST', body: JSON.stringify({ refresh_token: token }) });
  const rpcAs = (t: ReturnType<typeof setup>, token: string, name: string, params: unknown) =>
    t.call('/rest/v1/rpc/' + name, { method: 'POST', body: JSON.stringify(params), ...as(token) });

  it('opens as the owner until the first account, which needs the owner password; then only that password makes the owner', async () => {
    const t = setup();
    expect(JSON.parse(t.storage.getItem(SESSION)!).access).toBe(OWNER_ACCESS);
    expect((await rolesOf(t, OWNER_ACCESS)).body).toEqual([{ role: 'owner', factory_id: 2 }]);
    expect((await t.rpc('owner_has_password', {})).body).toEqual({ ok: true, set: false });

    expect((await t.rpc('create_user', { p_name: 'mona', p_password: 'abcdefgh' })).body).toEqual({ message: USER_MESSAGES.ownerPassword });
    expect((await t.rpc('create_user', { p_name: 'mona', p_password: 'abcdefgh', p_owner_password: 'short' })).body).toEqual({
      message: USER_MESSAGES.ownerPassword,
    });
    expect((await t.rpc('list_users', {})).body).toEqual([]);
    expect((await t.rpc('create_user', { p_name: 'mona', p_password: 'abcdefgh', p_role: 'viewer', p_owner_password: OWNER_PW })).body).toEqual({ ok: true });
    expect((await t.rpc('list_users', {})).body.map((u: { name: string }) => u.name)).toEqual(['mona']);
    const stored = JSON.parse(t.storage.getItem(USERS)!).find((u: { id: string }) => u.id === 'owner');
    expect(stored).toMatchObject({ name: OWNER_NAME, role: 'owner', factory_id: null });
    expect(stored.pw).toMatch(/^pbkdf2-sha256\$210000\$/);

    // The owner who set it stays the owner on this page; after a reload the pre-made session
    // is nobody: not by its token, not by its refresh, and it is not made again.
    expect((await rolesOf(t, OWNER_ACCESS)).body).toEqual([{ role: 'owner', factory_id: 2 }]);
    const reloaded = setup({ storage: t.storage });
    expect((await rolesOf(reloaded, OWNER_ACCESS)).body).toEqual([]);
    expect(await refresh(reloaded, OWNER_REFRESH)).toEqual({ status: 400, body: {} });
    reloaded.storage.removeItem(SESSION);
    expect(setup({ storage: t.storage }).storage.getItem(SESSION)).toBeNull();

    expect((await signIn(reloaded, OWNER_NAME, 'wrong-pass')).status).toBe(400);
    const owner = await signIn(reloaded, OWNER_NAME, OWNER_PW);
    expect(owner.status).toBe(200);
    expect((await rolesOf(reloaded, owner.body.access_token)).body).toEqual([{ role: 'owner', factory_id: 2 }]);
    expect((await rolesOf(reloaded, (await refresh(reloaded, owner.body.refresh_token)).body.access_token)).body).toEqual([
      { role: 'owner', factory_id: 2 },
    ]);
  });

  it('lets only the owner manage accounts, and keeps the owner account out of the list', async () => {
    const first = setup();
    await first.rpc('create_user', { p_name: 'mona', p_password: 'abcdefgh', p_role: 'viewer', p_owner_password: OWNER_PW });
    const t = setup({ storage: first.storage });
    const viewer = (await signIn(t, 'mona', 'abcdefgh')).body.access_token;
    const owner = (await signIn(t, OWNER_NAME, OWNER_PW)).body.access_token;
    const refused = { status: 400, body: { message: USER_MESSAGES.notOwner } };
    for (const token of [viewer, OWNER_ACCESS]) {
      expect(await rpcAs(t, token, 'set_owner_password', { p_password: 'taken-over-1' })).toEqual(refused);
      expect(await rpcAs(t, token, 'create_user', { p_name: 'boss', p_password: 'abcdefgh' })).toEqual(refused);
      expect(await rpcAs(t, token, 'delete_user', { p_id: 'owner' })).toEqual(refused);
    }
    expect((await rpcAs(t, owner, 'delete_user', { p_id: 'owner' })).body).toEqual({ ok: true });
    expect((await rpcAs(t, owner, 'set_user_password', { p_id: 'owner', p_password: 'abcdefgh' })).body).toEqual({ message: USER_MESSAGES.noUser });
    expect((await rpcAs(t, owner, 'set_owner_password', { p_password: 'new-owner-2' })).body).toEqual({ ok: true });
    expect((await signIn(t, OWNER_NAME, OWNER_PW)).status).toBe(400);
    expect((await signIn(t, OWNER_NAME, 'new-owner-2')).status).toBe(200);
    expect((await rpcAs(t, owner, 'list_users', {})).body.map((u: { name: string }) => u.name)).toEqual(['mona']);
  });
});

describe('passwords', () => {
  it.each([
    ['abc', '1a47e90c'],
    ['', '811c9dc5'],
  ])('the double-precision hash of %j is %s', (text, hex) => {
    expect(fnvDoubleHex(text)).toBe(hex);
  });

  it('prefixes the password and reads a missing one as empty', () => {
    expect(pwHash('abc')).toBe(fnvDoubleHex('vostr:abc'));
    expect(pwHash(undefined)).toBe(fnvDoubleHex('vostr:'));
  });

  it('verifies both stored forms', async () => {
    const stored = await hashPassword('kalimat-sirr', 1000);
    expect(stored).not.toBe(await hashPassword('kalimat-sirr', 1000));
    expect(await verifyPassword('kalimat-sirr', stored)).toEqual({ ok: true, upgrade: true });
    expect(await verifyPassword('kalimat-sir', stored)).toEqual({ ok: false, upgrade: false });
    expect(await verifyPassword('abc', pwHash('abc'))).toEqual({ ok: true, upgrade: true });
    expect(await verifyPassword('abc', 'pbkdf2-sha256$999999999$AAAA$AAAA')).toEqual({ ok: false, upgrade: false });
    expect(await verifyPassword('abc', undefined)).toEqual({ ok: false, upgrade: false });
  });
});

describe('online modes', () => {
  const online = { site: 'alhilmareg', fid: 2 };

  it('online-first reads through the network until the document is on the device', async () => {
    const server = (async () => new Response('[{"data":{"next":30},"version":12}]')) as typeof fetch;
    const t = setup({ config: online, online: true, server });
    expect(t.storage.getItem('qv-session-v1')).toBeNull();
    expect(t.backend.memory().onlineFirst).toBe(true);
    expect((await t.read()).body).toEqual([{ data: { next: 30 }, version: 12 }]);
    expect(t.storage.getItem(DATA)).toBe('{"next":30}');
    expect(t.storage.getItem('qv-off-alhilmareg-base')).toBe('{"next":30}');
    expect(t.backend.memory().onlineFirst).toBe(false);
    expect(t.native).toHaveBeenCalledTimes(1);
    expect((await t.write({ next: 31 }, 12)).body).toEqual([{ id: 2, version: 13 }]);
    expect(t.native).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['takes data from a row', 200, '{"data":{"next":4}}', '{"next":4}'],
    ['takes a bare document', 0, '{"next":5}', '{"next":5}'],
    ['ignores a failed fetch', 404, '{"next":6}', null],
    ['ignores a text that is not JSON', 200, 'oops', null],
  ])('the first-run document %s', (_what, status, text, stored) => {
    const t = setup({ config: { ...online, seed: 'first.json' }, fetchSync: () => ({ status, text }) });
    expect(t.storage.getItem(DATA)).toBe(stored);
    expect(t.backend.memory().onlineFirst).toBe(false);
    expect(JSON.parse(t.storage.getItem('qv-session-v1')!).access).toBe(OWNER_ACCESS);
  });

  it('merges with the server, writes with its version and keeps one note per record', async () => {
    let server = { data: { customers: [{ id: 1, name: 'server' }], next: 50 } as Record<string, unknown>, version: 7 };
    const writes: string[] = [];
    const fakeServer = (async (input: RequestInfo | URL, init?: RequestInit) => {
      const url = String(input);
      if (init?.method === 'PATCH') {
        writes.push(url);
        const body = JSON.parse(String(init.body));
        if (!url.endsWith('version=eq.' + server.version)) return new Response('[]');
        server = { data: body.data, version: body.version };
        return new Response(JSON.stringify([{ version: server.version }]));
      }
      return new Response(JSON.stringify([server]));
    }) as typeof fetch;
    const storage = new QuotaStorage();
    storage.setItem(DATA, JSON.stringify({ customers: [{ id: 1, name: 'base' }], next: 40 }));
    storage.setItem('qv-off-alhilmareg-base', JSON.stringify({ customers: [{ id: 1, name: 'base' }], next: 40 }));
    const t = setup({ storage, online: true, server: fakeServer, config: online });
    await t.write({ customers: [{ id: 1, name: 'local' }, { id: 41, name: 'new' }], next: 42 }, 1);

    const read = await t.read();
    expect(read.body).toEqual([{ data: { customers: [{ id: 1, name: 'local' }, { id: 41, name: 'new' }], next: 50 }, version: 8 }]);
    expect(writes).toEqual([BACKEND_URL + '/rest/v1/app_state?id=eq.2&version=eq.7']);
    expect(t.backend.status()).toEqual({ pending: 0, version: 8 });
    expect(t.backend.badgeState().conflicts).toEqual([{ coll: 'customers', id: 1, label: 'local', at: '2025-05-06' }]);
    expect(JSON.parse(storage.getItem('qv-off-alhilmareg-base')!)).toEqual(server.data);
  });
});
