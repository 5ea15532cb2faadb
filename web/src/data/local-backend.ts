// The local backend: answers, inside the page, every request the application addresses to the
// hosted backend, from the browser's storage. Everything here takes its surroundings (storage,
// fetch, clock, the host's save bridge) as arguments; localonly.ts wires it to the window.
import { BACKEND_KEY, BACKEND_URL, LOGIN_DOMAIN } from './backend-config';
import type { MergeResult } from './merge';
import { madeDataText } from './state-body';
import { TextResponse } from './text-response';

export interface OfflineConfig {
  site: string;
  fid: number;
  name: string;
  localOnly: boolean;
  seed?: string;
}

type Obj = Record<string, unknown>;

function isObj(x: unknown): x is Obj {
  return typeof x === 'object' && x !== null && !Array.isArray(x);
}

// Own properties only: bodies and stored texts may carry "__proto__" or "constructor" keys.
function own(o: unknown, key: string): unknown {
  return isObj(o) && Object.hasOwn(o, key) ? o[key] : undefined;
}

function parse(text: string | null | undefined): unknown {
  if (!text) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export function readConfig(raw: unknown): OfflineConfig {
  const site = own(raw, 'site');
  const fid = Number(own(raw, 'fid'));
  const name = own(raw, 'name');
  const firstRun = own(raw, 'seed');
  const cfg: OfflineConfig = {
    site: typeof site === 'string' && site ? site : 'site',
    fid: own(raw, 'fid') !== undefined && Number.isFinite(fid) ? fid : 1,
    name: typeof name === 'string' && name ? name : 'البرنامج',
    localOnly: own(raw, 'localOnly') === true,
  };
  if (typeof firstRun === 'string' && firstRun) cfg.seed = firstRun;
  return cfg;
}

export interface StorageKeys {
  data: string;
  ver: string;
  base: string;
  pending: string;
  conflicts: string;
  users: string;
  session: string;
}

export function storageKeys(site: string): StorageKeys {
  const p = 'qv-off-' + site + '-';
  return {
    data: p + 'data',
    ver: p + 'ver',
    base: p + 'base',
    pending: p + 'pending',
    conflicts: p + 'conflicts',
    users: p + 'users',
    session: 'qv-session-v1',
  };
}

// ---------------------------------------------------------------- passwords

/**
 * The old password hash: an FNV-1a variant whose product is taken in double precision, so it
 * differs from the textbook hash; accounts stored with it must keep matching.
 */
export function fnvDoubleHex(text: string): string {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    const x = (h | 0) ^ text.charCodeAt(i);
    const p = x * 16777619;
    h = ((p % 4294967296) + 4294967296) % 4294967296;
  }
  return h.toString(16).padStart(8, '0');
}

export function pwHash(password?: string | null): string {
  return fnvDoubleHex('vostr:' + (password ?? ''));
}

export const PBKDF2_ITERATIONS = 210_000;
const PBKDF2_PREFIX = 'pbkdf2-sha256';
// A stored text naming an absurd count must not hang the page at sign-in.
const PBKDF2_MAX_ITERATIONS = 5_000_000;

function b64(bytes: Uint8Array): string {
  let s = '';
  for (let i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
  return btoa(s);
}

function unb64(text: string): Uint8Array {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

async function pbkdf2(password: string, salt: Uint8Array, iterations: number): Promise<Uint8Array> {
  const subtle = globalThis.crypto.subtle;
  const key = await subtle.importKey('raw', new TextEncoder().encode(password), 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: salt as BufferSource, iterations },
    key,
    256,
  );
  return new Uint8Array(bits);
}

/** The stored form of a new or changed password: "pbkdf2-sha256$ITER$SALT$HASH" (base64). */
export async function hashPassword(password: string, iterations = PBKDF2_ITERATIONS): Promise<string> {
  const salt = globalThis.crypto.getRandomValues(new Uint8Array(16));
  const hash = await pbkdf2(password, salt, iterations);
  return [PBKDF2_PREFIX, iterations, b64(salt), b64(hash)].join('$');
}

/** Checks a password against a stored `pw`; `upgrade` asks to store it again in the new form. */
export async function verifyPassword(password: string, stored: unknown): Promise<{ ok: boolean; upgrade: boolean }> {
  if (typeof stored !== 'string') return { ok: false, upgrade: false };
  const parts = stored.split('$');
  if (parts.length === 4 && parts[0] === PBKDF2_PREFIX) {
    const iterations = Number(parts[1]);
    if (!Number.isInteger(iterations) || iterations < 1 || iterations > PBKDF2_MAX_ITERATIONS) {
      return { ok: false, upgrade: false };
    }
    try {
      const hash = b64(await pbkdf2(password, unb64(parts[2]), iterations));
      const ok = hash === parts[3];
      return { ok, upgrade: ok && iterations < PBKDF2_ITERATIONS };
    } catch {
      return { ok: false, upgrade: false };
    }
  }
  const ok = /^[0-9a-f]{8}$/.test(stored) && pwHash(password) === stored;
  return { ok, upgrade: ok };
}

// ---------------------------------------------------------------- tokens

export const OWNER_ACCESS = 'qv-local-owner-access';
export const OWNER_REFRESH = 'qv-local-owner-refresh';
const USER_REFRESH_PREFIX = 'qv-local-refresh.';
export const SESSION_MS = 31536000000;
export const EXPIRES_IN = 31536000;

export const OWNER_IDENTITY = {
  id: '00000000-0000-0000-0000-000000000000',
  aud: 'authenticated',
  role: 'authenticated',
  email: 'owner@' + LOGIN_DOMAIN,
};

function b64url(text: string): string {
  return b64(new TextEncoder().encode(text)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function unb64url(part: string): string | null {
  try {
    const s = part.replace(/-/g, '+').replace(/_/g, '/');
    return new TextDecoder().decode(unb64(s + '='.repeat((4 - (s.length % 4)) % 4)));
  } catch {
    return null;
  }
}

/** An access token whose middle part carries the user's e-mail, as a hosted token would. */
export function makeAccessToken(email: string, sub: string, nowMs: number): string {
  const head = b64url(JSON.stringify({ alg: 'none', typ: 'JWT' }));
  const body = b64url(
    JSON.stringify({ email, sub, aud: 'authenticated', role: 'authenticated', iat: Math.floor(nowMs / 1000) }),
  );
  return head + '.' + body + '.' + b64url('local');
}

/** The e-mail named by a three-part access token, or null (the owner's placeholder has none). */
export function tokenEmail(token: string | null | undefined): string | null {
  if (!token) return null;
  const parts = token.split('.');
  if (parts.length !== 3) return null;
  const email = own(parse(unb64url(parts[1])), 'email');
  return typeof email === 'string' && email ? email : null;
}

function refreshEmail(token: unknown): string | null {
  if (typeof token !== 'string' || !token.startsWith(USER_REFRESH_PREFIX)) return null;
  const email = own(parse(unb64url(token.slice(USER_REFRESH_PREFIX.length))), 'email');
  return typeof email === 'string' && email ? email : null;
}

const nameOf = (email: string) => (email.includes('@') ? email.slice(0, email.indexOf('@')) : email);

// ---------------------------------------------------------------- users

export interface LocalUserRecord {
  id: string;
  name: string;
  role: string;
  factory_id: number | null;
  pw: string;
  created: string;
}

export const USER_MESSAGES = {
  badName: 'bad name: الاسم لازم حروف إنجليزي وأرقام (3 على الأقل) من غير مسافات',
  weak: 'weak password: كلمة السر لازم 8 حروف أو أرقام على الأقل',
  exists: 'exists: الاسم ده موجود بالفعل',
  noUser: 'no such user',
  ownerPassword: 'owner password: اكتب كلمة سر للمالك (8 على الأقل) قبل أول مستخدم',
  notOwner: 'not allowed: المالك بس هو اللي يدير المستخدمين',
};

/**
 * The owner's own account. Until it has a password the program opens as the owner by itself;
 * from then on only this name and password make anyone the owner.
 */
export const OWNER_NAME = 'المالك';
export const OWNER_ID = 'owner';

function usersFrom(value: unknown): LocalUserRecord[] {
  if (!Array.isArray(value)) return [];
  return value.filter((u): u is LocalUserRecord => isObj(u) && typeof own(u, 'name') === 'string');
}

const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

// ---------------------------------------------------------------- routing

export type RouteKind = 'network' | 'refuse' | 'browser' | 'rpc' | 'token' | 'user' | 'roles' | 'factories' | 'state' | 'empty';

export interface RouteDecision {
  kind: RouteKind;
  /** The address without the backend's base (backend requests only). */
  path: string;
}

const backendHost = new URL(BACKEND_URL).host;

/**
 * Where a request goes. `pageHref` resolves relative addresses; the page's own origin is the
 * local server, so absolute addresses to it count as the page's files, not as network.
 */
export function routeRequest(
  address: string,
  pageHref: string,
  mode: { localOnly: boolean; onlineFirst: boolean; online: boolean },
): RouteDecision {
  let url: URL | null = null;
  try {
    url = new URL(address, pageHref);
  } catch {
    url = null;
  }
  const isBackend = !!url && /^https?:$/.test(url.protocol) && url.host === backendHost;
  if (!isBackend) {
    const absolute = /^https?:/i.test(address);
    let sameOrigin = false;
    try {
      sameOrigin = !!url && url.origin === new URL(pageHref).origin;
    } catch {
      sameOrigin = false;
    }
    if (mode.localOnly && absolute && !sameOrigin) return { kind: 'refuse', path: '' };
    return { kind: 'browser', path: '' };
  }
  const path = address.startsWith(BACKEND_URL) ? address.slice(BACKEND_URL.length) : url!.pathname + url!.search;
  if (mode.onlineFirst && mode.online) return { kind: 'network', path };
  if (path.includes('/rest/v1/rpc/')) return { kind: 'rpc', path };
  if (path.includes('/auth/v1/token')) return { kind: 'token', path };
  if (path.includes('/auth/v1/user')) return { kind: 'user', path };
  if (path.includes('app_roles')) return { kind: 'roles', path };
  if (path.includes('/factories')) return { kind: 'factories', path };
  if (path.includes('app_state')) return { kind: 'state', path };
  return { kind: 'empty', path };
}

function queryParam(path: string, name: string): string | null {
  const q = path.indexOf('?');
  if (q < 0) return null;
  return new URLSearchParams(path.slice(q + 1)).get(name);
}

export const NO_NETWORK = 'local-only build: no network';

// ---------------------------------------------------------------- the backend

export interface BackendEnv {
  config: OfflineConfig;
  storage: Storage;
  /** The browser's own fetch, kept for the online modes. */
  nativeFetch: typeof fetch;
  pageHref: () => string;
  now: () => number;
  random: () => number;
  online: () => boolean;
  /** The state file's text handed over by the host at start (null when none). */
  initText: () => string | null;
  /** The host's save bridge for a document the browser storage refuses. */
  pushText: () => ((text: string) => unknown) | null;
  merge: () => ((b: unknown, l: unknown, s: unknown) => MergeResult) | undefined;
  /** Synchronous fetch of the first-run document address (online modes only). */
  fetchSync?: (url: string) => { status: number; text: string } | null;
  /** Called after every change the status bar shows. */
  onChange?: () => void;
}

export interface ConflictNote {
  coll: string;
  id: unknown;
  label: string;
  at: string;
}

export interface BadgeState {
  localOnly: boolean;
  hasDoc: boolean;
  pending: number;
  /** The storage refused the document: it goes to the program's file directly. */
  quota: boolean;
  conflicts: ConflictNote[];
}

type Answer = { status: number; text: string; value?: () => unknown };

const json = (value: unknown, status = 200): Answer => ({ status, text: JSON.stringify(value) });

function toResponse(a: Answer): Response {
  return new TextResponse(a.text, { status: a.status, headers: { 'Content-Type': 'application/json' } }, a.value);
}

function intFrom(text: string | null, fallback: number): number {
  const n = Number(text);
  return text !== null && text !== '' && Number.isFinite(n) ? Math.floor(n) : fallback;
}

// A stored document is a JSON object; anything else (a damaged value) reads as none.
function looksLikeDoc(text: string | null | undefined): text is string {
  if (!text) return false;
  const t = text.trimStart();
  return t.startsWith('{');
}

export function createLocalBackend(env: BackendEnv) {
  const cfg = env.config;
  const keys = storageKeys(cfg.site);
  const store = env.storage;
  const log: string[] = [];

  let docText: string | null = null;
  let docObj: unknown = undefined; // parsed lazily: most requests only need the text
  // The text is known to be a JSON object (this page wrote it or has parsed it), not merely a
  // stored text that starts like one.
  let docValid = false;
  let version = 1;
  let pending = 0;
  let onlineFirst = false;
  let quota = false;

  const get = (key: string): string | null => {
    try {
      return store.getItem(key);
    } catch {
      return null;
    }
  };
  const setSmall = (key: string, value: string) => {
    try {
      store.setItem(key, value);
    } catch {
      /* a small key that cannot be written is left as it was */
    }
  };
  const changed = () => env.onChange?.();

  function push(text: string) {
    const save = env.pushText();
    if (!save) return;
    try {
      Promise.resolve(save(text)).catch(() => undefined);
    } catch {
      /* the bridge reports its own failures */
    }
  }

  /**
   * Stores the document text under the data key. When the storage refuses it (quota), the key is
   * removed so that no stale, smaller copy survives to be preferred at the next start, and the
   * text goes straight to the host's state file.
   */
  function writeData(text: string, pushOnRefusal = true): boolean {
    try {
      store.setItem(keys.data, text);
      quota = false;
      return true;
    } catch {
      try {
        store.removeItem(keys.data);
      } catch {
        /* nothing more to do */
      }
      quota = true;
      if (pushOnRefusal) push(text);
      return false;
    }
  }

  function currentDoc(): Obj {
    if (docObj === undefined) {
      docObj = parse(docText);
      docValid = isObj(docObj);
      docObj ??= {};
    }
    return isObj(docObj) ? docObj : {};
  }

  function saveLocal(doc: unknown, bump: boolean, text?: string) {
    docObj = doc;
    docText = text ?? JSON.stringify(doc);
    docValid = true;
    if (bump) {
      version += 1;
      pending += 1;
      setSmall(keys.ver, String(version));
      setSmall(keys.pending, String(pending));
    }
    writeData(docText);
    changed();
  }

  function start() {
    const stored = get(keys.data);
    docText = looksLikeDoc(stored) ? stored : null;
    docValid = false;
    version = intFrom(get(keys.ver), 1);
    pending = intFrom(get(keys.pending), 0);

    if (docText === null) {
      // The host hands over the state file; when the storage cannot hold it we live on it.
      const init = env.initText();
      if (looksLikeDoc(init)) {
        docText = init;
        writeData(init, false);
      }
    }

    if (docText === null && cfg.seed && env.fetchSync) {
      try {
        const r = env.fetchSync(cfg.seed);
        if (r && (r.status === 200 || r.status === 0)) {
          const got = parse(r.text);
          const data = own(got, 'data') ?? got;
          if (isObj(data)) {
            docObj = data;
            docText = JSON.stringify(data);
            docValid = true;
            writeData(docText);
            setSmall(keys.base, docText);
          }
        }
      } catch {
        /* no first-run document: start empty */
      }
    }

    onlineFirst = !cfg.localOnly && !cfg.seed && docText === null;

    openOwner = !ownerLocked();
    if (!onlineFirst && openOwner) {
      const session = parse(get(keys.session));
      if (!isObj(session) || !own(session, 'refresh')) {
        setSmall(
          keys.session,
          JSON.stringify({ access: OWNER_ACCESS, refresh: OWNER_REFRESH, exp: env.now() + SESSION_MS }),
        );
      }
    }
  }

  // ------------------------------------------------------------ users

  function readUsers(): LocalUserRecord[] {
    const list = usersFrom(parse(get(keys.users)));
    if (list.length) return list;
    // Older data kept the accounts only inside the document.
    if (docText && (docObj !== undefined || docText.includes('"users"'))) {
      const fromDoc = usersFrom(own(currentDoc(), 'users'));
      if (fromDoc.length) {
        setSmall(keys.users, JSON.stringify(fromDoc));
        return fromDoc;
      }
    }
    return [];
  }

  // Whether this page opened as the owner without a password: the owner who sets the password
  // stays the owner until the page is reloaded.
  let openOwner = true;

  /** Whether the owner has set a password: then nobody is the owner without it. */
  function ownerLocked(): boolean {
    return readUsers().some((u) => u.role === 'owner' && String(u.id) === OWNER_ID && typeof u.pw === 'string' && u.pw !== '');
  }

  /** Whether a request's bearer is the owner: the owner's own sign-in, or the pre-made session while there is no password. */
  function isOwner(bearer: string | null): boolean {
    const email = tokenEmail(bearer);
    if (email) return findUser(email)?.role === 'owner';
    return openOwner || !ownerLocked();
  }

  async function ownerRecord(password: string): Promise<LocalUserRecord> {
    return { id: OWNER_ID, name: OWNER_NAME, role: 'owner', factory_id: null, pw: await hashPassword(password), created: utcDate() };
  }

  function commitUsers(list: LocalUserRecord[]) {
    setSmall(keys.users, JSON.stringify(list));
    saveLocal({ ...currentDoc(), users: list }, true);
  }

  function userId(): string {
    let tail = '';
    for (let i = 0; i < 4; i++) tail += Math.floor(env.random() * 36).toString(36);
    return 'u' + env.now().toString(36) + tail;
  }

  const utcDate = () => new Date(env.now()).toISOString().slice(0, 10);

  async function rpcLocal(name: string, params: unknown, bearer: string | null): Promise<Answer> {
    const fail = (message: string) => json({ message }, 400);
    const manages = ['create_user', 'delete_user', 'set_user_password', 'set_owner_password', 'owner_has_password'];
    if (manages.includes(name) && !isOwner(bearer)) return fail(USER_MESSAGES.notOwner);
    if (name === 'owner_has_password') return json({ ok: true, set: ownerLocked() });
    if (name === 'set_owner_password') {
      const password = own(params, 'p_password');
      if (typeof password !== 'string' || password.length < 8) return fail(USER_MESSAGES.weak);
      const owner = await ownerRecord(password);
      commitUsers([...readUsers().filter((u) => String(u.id) !== OWNER_ID), owner]);
      return json({ ok: true });
    }
    if (name === 'list_users') {
      return json(
        readUsers()
          .filter((u) => u.role !== 'owner')
          .map((u) => ({ id: u.id, name: u.name, role: u.role, factory_id: u.factory_id ?? null })),
      );
    }
    if (name === 'create_user') {
      const uname = String(own(params, 'p_name') ?? '').trim();
      const password = own(params, 'p_password');
      if (!/^[A-Za-z0-9._-]{3,}$/.test(uname)) return fail(USER_MESSAGES.badName);
      if (typeof password !== 'string' || password.length < 8) return fail(USER_MESSAGES.weak);
      if (readUsers().some((u) => sameName(u.name, uname))) return fail(USER_MESSAGES.exists);
      // The first account ends the owner's open door, so the owner's password comes with it.
      const ownerPw = own(params, 'p_owner_password');
      const needsOwner = !ownerLocked();
      if (needsOwner && (typeof ownerPw !== 'string' || ownerPw.length < 8)) return fail(USER_MESSAGES.ownerPassword);
      const owner = needsOwner ? await ownerRecord(ownerPw as string) : null;
      const pw = await hashPassword(password);
      const users = readUsers();
      if (users.some((u) => sameName(u.name, uname))) return fail(USER_MESSAGES.exists);
      if (owner) {
        const i = users.findIndex((u) => String(u.id) === OWNER_ID);
        if (i >= 0) users.splice(i, 1);
        users.push(owner);
      }
      const role = own(params, 'p_role');
      const factory = own(params, 'p_factory');
      const fnum = Number(factory);
      // Ids are time plus four random characters; a clash (two in one millisecond) must not let
      // one delete remove both accounts.
      let id = userId();
      for (let n = 1; users.some((u) => String(u.id) === id); n++) id = userId() + n.toString(36);
      users.push({
        id,
        name: uname,
        role: role === 'adder' || role === 'viewer' ? role : 'accountant',
        factory_id: factory === null || factory === undefined || factory === '' || !Number.isFinite(fnum) ? null : fnum,
        pw,
        created: utcDate(),
      });
      commitUsers(users);
      return json({ ok: true });
    }
    if (name === 'delete_user') {
      const id = String(own(params, 'p_id'));
      // The owner's account is not one of the users the screen lists and deletes.
      commitUsers(readUsers().filter((u) => String(u.id) !== id || String(u.id) === OWNER_ID));
      return json({ ok: true });
    }
    if (name === 'set_user_password') {
      const password = own(params, 'p_password');
      const id = String(own(params, 'p_id'));
      if (typeof password !== 'string' || password.length < 8) return fail(USER_MESSAGES.weak);
      if (id === OWNER_ID || !readUsers().some((u) => String(u.id) === id)) return fail(USER_MESSAGES.noUser);
      const pw = await hashPassword(password);
      const users = readUsers();
      const i = users.findIndex((u) => String(u.id) === id);
      if (i < 0) return fail(USER_MESSAGES.noUser);
      users[i] = { ...users[i], pw };
      commitUsers(users);
      return json({ ok: true });
    }
    // Presence, activity and the log have no local store in this edition.
    return json([]);
  }

  // ------------------------------------------------------------ sign-in

  function ownerSession() {
    return {
      access_token: OWNER_ACCESS,
      refresh_token: OWNER_REFRESH,
      token_type: 'bearer',
      expires_in: EXPIRES_IN,
      user: OWNER_IDENTITY,
    };
  }

  function userSession(u: LocalUserRecord, domain: string) {
    const email = u.name + '@' + domain;
    return {
      access_token: makeAccessToken(email, u.id, env.now()),
      refresh_token: USER_REFRESH_PREFIX + b64url(JSON.stringify({ email, sub: u.id })),
      token_type: 'bearer',
      expires_in: EXPIRES_IN,
      user: { id: u.id, aud: 'authenticated', role: 'authenticated', email },
    };
  }

  const findUser = (email: string) => {
    const name = nameOf(email);
    return readUsers().find((u) => sameName(u.name, name));
  };

  async function token(path: string, body: unknown): Promise<Answer> {
    const grant = queryParam(path, 'grant_type');
    if (grant === 'password') {
      const email = String(own(body, 'email') ?? '').trim();
      const password = own(body, 'password');
      const user = findUser(email);
      if (!user || typeof password !== 'string') return json({}, 400);
      const check = await verifyPassword(password, user.pw);
      if (!check.ok) return json({}, 400);
      if (check.upgrade) {
        const pw = await hashPassword(password);
        const users = readUsers();
        const i = users.findIndex((u) => u.id === user.id);
        if (i >= 0) {
          users[i] = { ...users[i], pw };
          commitUsers(users);
        }
      }
      const domain = email.includes('@') ? email.slice(email.indexOf('@') + 1) : LOGIN_DOMAIN;
      return json(userSession(user, domain || LOGIN_DOMAIN));
    }
    if (grant === 'refresh_token') {
      const rt = own(body, 'refresh_token');
      if (rt === OWNER_REFRESH) return isOwner(null) ? json(ownerSession()) : json({}, 400);
      const email = refreshEmail(rt);
      const user = email ? findUser(email) : undefined;
      if (email && user) return json(userSession(user, email.slice(email.indexOf('@') + 1) || LOGIN_DOMAIN));
      return json({}, 400);
    }
    return json({}, 400);
  }

  /** The roles row for a bearer token: a local user's own row, else the owner's. */
  function roles(path: string, bearer: string | null): Answer {
    const withEmail = (queryParam(path, 'select') ?? '').includes('email');
    const email = tokenEmail(bearer);
    if (email) {
      const u = findUser(email);
      // A token naming a removed account gets no role, never the owner's.
      if (!u) return json([]);
      const row: Obj = { role: u.role, factory_id: u.factory_id ?? cfg.fid };
      if (withEmail) row.email = email;
      return json([row]);
    }
    // The pre-made session is the owner only while the owner has no password.
    if (!isOwner(null)) return json([]);
    const row: Obj = { role: 'owner', factory_id: cfg.fid };
    if (withEmail) row.email = OWNER_IDENTITY.email;
    return json([row]);
  }

  // ------------------------------------------------------------ app_state

  function stateRowText(): string {
    return '[{"data":' + (docText ?? '{}') + ',"version":' + version + '}]';
  }

  function stateWrite(bodyText: string): Answer {
    // The page's own write carries the document's text: stored as it is, parsed only if needed.
    const made = madeDataText(bodyText);
    if (made !== null) {
      saveLocal(undefined, true, made);
      return json([{ id: cfg.fid, version }]);
    }
    const body = parse(bodyText);
    const data = own(body, 'data');
    // Only a document is stored: a body with a missing, empty or non-object `data` must not
    // replace the factory's data.
    if (isObj(data)) saveLocal(data, true);
    return json([{ id: cfg.fid, version }]);
  }

  async function stateRead(path: string): Promise<Answer> {
    const select = queryParam(path, 'select');
    if (!cfg.localOnly && env.online() && pending > 0 && docText !== null && env.merge()) {
      try {
        const row = await syncNow();
        if (select !== null && !select.includes('data')) return json([{ version: row.version }]);
        return json([row]);
      } catch {
        /* answer the local row */
      }
    }
    // A version-only read answers the version alone: it is asked precisely to avoid the
    // document's text.
    if (select !== null && !select.includes('data')) return json([{ version }]);
    return { status: 200, text: stateRowText(), value: rowValue(docText ?? '{}', version) };
  }

  // The row's value without a second parse: once the text is known to be a document, a reader
  // that only compares versions (the store after its own write, its poll) never pays for one.
  function rowValue(text: string, v: number): () => unknown {
    let known = docValid;
    return () => {
      if (known) {
        return [
          {
            get data(): unknown {
              return JSON.parse(text);
            },
            version: v,
          },
        ];
      }
      const data = parse(text);
      // A damaged stored text reads exactly as the row's text always did.
      if (!isObj(data)) return JSON.parse('[{"data":' + text + ',"version":' + v + '}]') as unknown;
      known = true;
      if (text === docText) docValid = true;
      return [{ data, version: v }];
    };
  }

  // ------------------------------------------------------------ online modes

  function conflicts(): ConflictNote[] {
    const list = parse(get(keys.conflicts));
    return Array.isArray(list) ? list.filter(isObj).map((n) => n as unknown as ConflictNote) : [];
  }

  function dismissConflict(coll: string, id: unknown) {
    const left = conflicts().filter((n) => !(n.coll === coll && String(n.id) === String(id)));
    setSmall(keys.conflicts, JSON.stringify(left));
    changed();
    return left;
  }

  function authHeaders(): Record<string, string> {
    const session = parse(get(keys.session));
    const access = own(session, 'access');
    return {
      apikey: BACKEND_KEY,
      Authorization: 'Bearer ' + (typeof access === 'string' && access ? access : BACKEND_KEY),
      'Content-Type': 'application/json',
    };
  }

  /** Reconnect sync: merge base, local and server, write back with the server's version. */
  async function syncNow(): Promise<{ data: unknown; version: number }> {
    const merge = env.merge();
    if (!merge) throw new Error('merge unavailable');
    const headers = authHeaders();
    const rowsUrl = BACKEND_URL + '/rest/v1/app_state?id=eq.' + cfg.fid;
    const r = await env.nativeFetch(rowsUrl + '&select=data,version', { headers });
    if (!r.ok) throw new Error('read ' + r.status);
    const rows: unknown = await r.json();
    const row = Array.isArray(rows) ? rows[0] : undefined;
    if (!isObj(row)) throw new Error('no row');
    const serverVersion = Number(own(row, 'version')) || 1;
    const serverDoc = own(row, 'data');
    const base = parse(get(keys.base)) ?? serverDoc;
    const result = merge(base, currentDoc(), serverDoc);
    const next = serverVersion + 1;
    const w = await env.nativeFetch(rowsUrl + '&version=eq.' + serverVersion, {
      method: 'PATCH',
      headers: { ...headers, Prefer: 'return=representation' },
      body: JSON.stringify({ data: result.doc, version: next }),
    });
    if (!w.ok) throw new Error('write ' + w.status);
    const written: unknown = await w.json();
    if (!Array.isArray(written) || written.length === 0) throw new Error('conflict');

    docObj = result.doc;
    docText = JSON.stringify(result.doc);
    docValid = true;
    writeData(docText);
    setSmall(keys.base, docText);
    version = next;
    pending = 0;
    setSmall(keys.ver, String(version));
    setSmall(keys.pending, '0');
    const notes = conflicts();
    const seen = new Set(notes.map((n) => n.coll + '\u0000' + String(n.id)));
    for (const c of result.conflicts) {
      const k = c.coll + '\u0000' + String(c.id);
      if (seen.has(k)) continue;
      seen.add(k);
      notes.push({ coll: c.coll, id: c.id, label: c.label, at: utcDate() });
    }
    setSmall(keys.conflicts, JSON.stringify(notes));
    changed();
    return { data: result.doc, version };
  }

  async function throughNetwork(input: RequestInfo | URL, init: RequestInit | undefined, path: string, method: string) {
    const res = await env.nativeFetch(input, init);
    if (method === 'GET' && path.includes('app_state') && res.ok) {
      try {
        const rows: unknown = await res.clone().json();
        const row = Array.isArray(rows) ? rows[0] : undefined;
        const data = own(row, 'data');
        if (isObj(data)) {
          docObj = data;
          docText = JSON.stringify(data);
          docValid = true;
          writeData(docText);
          setSmall(keys.base, docText);
          version = Number(own(row, 'version')) || 1;
          setSmall(keys.ver, String(version));
          if (pending === 0) onlineFirst = false;
          changed();
        }
      } catch {
        /* the answer is still the caller's */
      }
    }
    return res;
  }

  // ------------------------------------------------------------ the router

  function requestParts(input: RequestInfo | URL, init?: RequestInit) {
    const req = typeof Request !== 'undefined' && input instanceof Request ? input : null;
    const address = req ? req.url : String(input);
    const method = String(init?.method ?? req?.method ?? 'GET').toUpperCase();
    const headers = new Headers(init?.headers ?? req?.headers ?? undefined);
    return { req, address, method, headers };
  }

  async function readBody(req: Request | null, init?: RequestInit): Promise<string> {
    if (init?.body !== undefined && init.body !== null) return new Response(init.body).text();
    if (req) return req.clone().text();
    return '';
  }

  async function answerBackend(kind: RouteKind, path: string, method: string, bodyText: string | Promise<string>, bearer: string | null): Promise<Answer> {
    switch (kind) {
      case 'rpc': {
        const name = path.slice(path.indexOf('/rest/v1/rpc/') + '/rest/v1/rpc/'.length).split('?')[0];
        const body = parse(await bodyText);
        return rpcLocal(name, isObj(body) ? body : {}, bearer);
      }
      case 'token':
        return token(path, parse(await bodyText));
      case 'user':
        return json(OWNER_IDENTITY);
      case 'roles':
        return roles(path, bearer);
      case 'factories':
        return json([{ id: cfg.fid, name: cfg.name }]);
      case 'state':
        if (method === 'PATCH' || method === 'POST' || method === 'PUT') {
          // Stored before the answer is seen, in the order the writes were made.
          const text = typeof bodyText === 'string' ? bodyText : await bodyText;
          return stateWrite(text);
        }
        return stateRead(path);
      default:
        return json([]);
    }
  }

  function fetchRouter(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
    let parts: ReturnType<typeof requestParts>;
    try {
      parts = requestParts(input, init);
    } catch (e) {
      return Promise.reject(e);
    }
    const { req, address, method, headers } = parts;
    const decision = routeRequest(address, env.pageHref(), {
      localOnly: cfg.localOnly,
      onlineFirst,
      online: env.online(),
    });
    if (decision.kind === 'refuse') return Promise.reject(new TypeError(NO_NETWORK));
    if (decision.kind === 'browser') return env.nativeFetch(input, init);
    log.push(method + ' ' + decision.path);
    if (decision.kind === 'network') return throughNetwork(input, init, decision.path, method);
    const auth = headers.get('Authorization') ?? '';
    const bearer = auth.startsWith('Bearer ') ? auth.slice(7) : null;
    // A plain text body (what the application sends) is read at once, so a write is stored
    // synchronously inside this call.
    const body: string | Promise<string> =
      typeof init?.body === 'string' ? init.body : init?.body == null && !req ? '' : readBody(req, init);
    try {
      return answerBackend(decision.kind, decision.path, method, body, bearer).then(toResponse, () =>
        toResponse(json({ message: 'error' }, 400)),
      );
    } catch {
      return Promise.resolve(toResponse(json({ message: 'error' }, 400)));
    }
  }

  function badgeState(): BadgeState {
    return {
      localOnly: cfg.localOnly,
      hasDoc: docText !== null,
      pending,
      quota,
      conflicts: cfg.localOnly ? [] : conflicts(),
    };
  }

  function status() {
    return { pending: intFrom(get(keys.pending), 0), version: intFrom(get(keys.ver), 1) };
  }

  return {
    keys,
    log,
    start,
    fetch: fetchRouter,
    status,
    badgeState,
    syncNow,
    dismissConflict,
    /** Test and inspection access to the memory copy. */
    memory: () => ({ docText, version, pending, quota, onlineFirst }),
  };
}

export type LocalBackend = ReturnType<typeof createLocalBackend>;
