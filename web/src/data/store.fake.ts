// An in-memory backend speaking the REST contract, and a store wired to it, for the tests.
import { createBackend } from './backend';
import { createStore, SESSION_KEY, type KeyValue } from './store';
import { TextResponse } from './text-response';

const BASE = 'https://backend.test';
export const OWNER_TOKEN = 'local-owner-token';

export function b64url(text: string): string {
  return Buffer.from(text, 'utf8').toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}
export function userToken(name: string): string {
  return 'h.' + b64url(JSON.stringify({ email: name + '@zelvar.local' })) + '.s';
}

export class Mem implements KeyValue {
  map = new Map<string, string>();
  getItem(k: string) {
    return this.map.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.map.set(k, v);
  }
  removeItem(k: string) {
    this.map.delete(k);
  }
}

export interface Call {
  at: number;
  method: string;
  path: string;
  body: Record<string, unknown>;
}

/** An in-memory backend speaking the REST contract, with knobs for conflicts and outages. */
export function fakeServer(doc: Record<string, unknown> = { customers: [], next: 1 }, offerRows = false) {
  const srv = {
    doc: doc as Record<string, unknown>,
    version: 1,
    calls: [] as Call[],
    down: false,
    /** PATCHes still to answer as conflicts; each one also lets "another device" write first. */
    conflicts: 0,
    otherWrite: (d: Record<string, unknown>) => ({ ...d, other: ((d.other as number) ?? 0) + 1 }),
    roles: new Map<string, { role: string; factory_id: number | null }>([[OWNER_TOKEN, { role: 'owner', factory_id: 2 }]]),
    users: new Map<string, string>(),
    /** How often a reader took the document out of a row offered with its value (offerRows). */
    dataTaken: 0,
  };
  const json = (v: unknown, status = 200) => new Response(JSON.stringify(v), { status });
  const fetch = async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = new URL(String(input));
    const method = init.method ?? 'GET';
    let body: Record<string, unknown> = {};
    try {
      body = JSON.parse(String(init.body ?? '{}'));
    } catch {
      body = {};
    }
    srv.calls.push({ at: Date.now(), method, path: url.pathname + url.search, body });
    if (srv.down) throw new TypeError('Failed to fetch');
    const auth = String((init.headers as Record<string, string>).Authorization ?? '').replace('Bearer ', '');
    const p = url.pathname;
    if (p === '/auth/v1/token') {
      if (url.search.includes('refresh_token')) return json({ access_token: body.refresh_token, refresh_token: body.refresh_token, expires_in: 3600 });
      const name = String(body.email).split('@')[0];
      if (srv.users.get(name) !== body.password) return json({ error_description: 'Invalid login credentials' }, 400);
      const tok = userToken(name);
      return json({ access_token: tok, refresh_token: tok, expires_in: 3600 });
    }
    if (p === '/rest/v1/app_roles') {
      const row = srv.roles.get(auth);
      return json(row ? [row] : []);
    }
    if (p === '/rest/v1/factories') return json([{ id: 2, name: 'الزلفار' }]);
    if (p.startsWith('/rest/v1/rpc/')) return json([]);
    if (p === '/rest/v1/app_state') {
      if (method === 'GET') {
        const row = { data: srv.doc, version: srv.version };
        if (!offerRows) return json([row]);
        // As the local backend answers: the value beside the text, the document made on demand.
        return new TextResponse(JSON.stringify([row]), {}, () => [
          {
            get data() {
              srv.dataTaken++;
              return structuredClone(row.data);
            },
            version: row.version,
          },
        ]);
      }
      if (srv.conflicts > 0) {
        srv.conflicts--;
        srv.doc = srv.otherWrite(srv.doc);
        srv.version++;
        return json([]);
      }
      const cond = Number(/version=eq\.(\d+)/.exec(url.search)?.[1]);
      if (cond !== srv.version) return json([]);
      srv.doc = body.data as Record<string, unknown>;
      srv.version = body.version as number;
      return json([{ version: srv.version }]);
    }
    return json([]);
  };
  return { srv, fetch };
}

export function setup(opts: { token?: string; doc?: Record<string, unknown>; visible?: () => boolean; offerRows?: boolean } = {}) {
  const { srv, fetch } = fakeServer(opts.doc, opts.offerRows);
  const local = new Mem();
  local.setItem(SESSION_KEY, JSON.stringify({ access: opts.token ?? OWNER_TOKEN, refresh: opts.token ?? OWNER_TOKEN, exp: 0 }));
  const win: Record<string, unknown> & { addEventListener: () => void } = { addEventListener: () => undefined };
  const store = createStore({
    backend: createBackend({ url: BASE, key: 'k', fetch: fetch as typeof globalThis.fetch }),
    local,
    session: new Mem(),
    hostname: '127.0.0.1',
    hostRules: [{ prefix: '127', fid: 4 }],
    emailDomain: 'zelvar.local',
    now: () => Date.now(),
    visible: opts.visible ?? (() => true),
    online: () => true,
    win,
    doc: null,
  });
  return { srv, store, local, win };
}

