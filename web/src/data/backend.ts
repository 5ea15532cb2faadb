// The backend client: token sign-in, the three tables and the remote procedures, all through
// fetch. In the desktop program the local backend answers these requests inside the page.
import { BACKEND_KEY, BACKEND_URL } from './backend-config';
import { forgetBody, stateBodySoon } from './state-body';

export interface TokenAnswer {
  access_token: string;
  refresh_token: string;
  expires_in: number;
}

export interface RoleRow {
  role: string;
  factory_id: number | null;
}

export interface FactoryRow {
  id: number;
  name: string;
}

export interface StateRow {
  data: unknown;
  version: number;
}

export interface Backend {
  signIn(email: string, password: string): Promise<TokenAnswer>;
  refresh(refreshToken: string): Promise<TokenAnswer>;
  roles(token: string): Promise<RoleRow[]>;
  /** Never fails for a refused answer: the list is then empty. */
  factories(token: string): Promise<FactoryRow[]>;
  readDoc(token: string, fid: number): Promise<StateRow>;
  /** The written version, or null when `version` was not current (a conflict). */
  writeDoc(token: string, fid: number, data: unknown, version: number): Promise<number | null>;
  rpc(token: string, name: string, params?: Record<string, unknown>): Promise<unknown>;
}

export interface BackendOptions {
  url?: string;
  key?: string;
  /** Looked up at call time by default: the local backend replaces the page's fetch. */
  fetch?: typeof fetch;
}

// json() rather than text() and a parse: an answer made inside the page may offer its value.
async function body(res: Response): Promise<unknown> {
  try {
    return await res.json();
  } catch {
    return null;
  }
}

function field(v: unknown, k: string): unknown {
  return v && typeof v === 'object' ? (v as Record<string, unknown>)[k] : undefined;
}

function text(v: unknown): string {
  return typeof v === 'string' && v ? v : '';
}

export function createBackend(opts: BackendOptions = {}): Backend {
  const base = (opts.url ?? BACKEND_URL).replace(/\/+$/, '');
  const key = opts.key ?? BACKEND_KEY;
  const doFetch = (input: string, init: RequestInit) => (opts.fetch ?? globalThis.fetch)(input, init);

  function headers(token: string, extra?: Record<string, string>): Record<string, string> {
    return { apikey: key, Authorization: 'Bearer ' + (token || key), 'Content-Type': 'application/json', ...extra };
  }

  async function token(query: string, payload: Record<string, string>): Promise<TokenAnswer> {
    const res = await doFetch(`${base}/auth/v1/token?${query}`, {
      method: 'POST',
      headers: headers(''),
      body: JSON.stringify(payload),
    });
    const ans = await body(res);
    const access = text(field(ans, 'access_token'));
    if (!res.ok || !access) {
      throw new Error(text(field(ans, 'error_description')) || text(field(ans, 'msg')) || 'تعذر تسجيل الدخول');
    }
    const expires = Number(field(ans, 'expires_in'));
    return {
      access_token: access,
      refresh_token: text(field(ans, 'refresh_token')),
      expires_in: Number.isFinite(expires) ? expires : 3600,
    };
  }

  async function get(token: string, path: string): Promise<{ ok: boolean; rows: unknown[] }> {
    const res = await doFetch(`${base}${path}`, { method: 'GET', headers: headers(token) });
    const ans = await body(res);
    return { ok: res.ok, rows: Array.isArray(ans) ? ans : [] };
  }

  return {
    signIn: (email, password) => token('grant_type=password', { email, password }),
    refresh: (refreshToken) => token('grant_type=refresh_token', { refresh_token: refreshToken }),

    async roles(tok) {
      const { ok, rows } = await get(tok, '/rest/v1/app_roles?select=role,factory_id');
      if (!ok) throw new Error('تعذر تحميل الصلاحيات');
      return rows.map((r) => {
        const fid = field(r, 'factory_id');
        return { role: text(field(r, 'role')), factory_id: fid === null || fid === undefined || fid === '' ? null : Number(fid) };
      });
    },

    async factories(tok) {
      const { ok, rows } = await get(tok, '/rest/v1/factories?select=id,name&order=id');
      if (!ok) return [];
      return rows
        .map((r) => ({ id: Number(field(r, 'id')), name: text(field(r, 'name')) }))
        .filter((f) => Number.isFinite(f.id));
    },

    async readDoc(tok, fid) {
      const { ok, rows } = await get(tok, `/rest/v1/app_state?id=eq.${fid}&select=data,version`);
      if (!ok) throw new Error('تعذر تحميل البيانات');
      if (!rows.length) throw new Error('لا يوجد سجل بيانات على السيرفر');
      const row = rows[0];
      const v = Number(field(row, 'version'));
      // The document is taken only when asked for: a load that finds the version it holds never
      // needs it, and a local answer makes it on demand.
      return {
        get data() {
          return field(row, 'data');
        },
        version: Number.isFinite(v) ? v : 0,
      };
    },

    async writeDoc(tok, fid, data, version) {
      const payload = await stateBodySoon(data, version + 1);
      let res: Response;
      try {
        res = await doFetch(`${base}/rest/v1/app_state?id=eq.${fid}&version=eq.${version}`, {
          method: 'PATCH',
          headers: headers(tok, { Prefer: 'return=representation' }),
          body: payload,
        });
      } finally {
        forgetBody(payload);
      }
      if (!res.ok) throw new Error('تعذر الحفظ');
      const ans = await body(res);
      if (!Array.isArray(ans) || ans.length === 0) return null;
      const v = Number(field(ans[0], 'version'));
      return Number.isFinite(v) ? v : version + 1;
    },

    async rpc(tok, name, params = {}) {
      const res = await doFetch(`${base}/rest/v1/rpc/${encodeURIComponent(name)}`, {
        method: 'POST',
        headers: headers(tok),
        body: JSON.stringify(params),
      });
      const ans = await body(res);
      if (!res.ok) throw new Error(text(field(ans, 'message')) || 'error');
      return ans;
    },
  };
}
