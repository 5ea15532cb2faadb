// The application store: sign-in, the current factory's document, and the save loop that writes
// queued changes with compare-and-swap. Screens read its state and change the document only
// through `up`.
import { createBackend, type Backend, type FactoryRow } from './backend';
import { LOGIN_DOMAIN } from './backend-config';
import { normalizeDoc } from './document';
import { addOnly, correctionOnly, diffRecords, pricesAllowed, protectedUnchanged, userKey } from './permissions';
import type { Change, UpResult } from './screen';
import { changeKind, revertStep, UNDO_DEPTH, type ChangeKind, type UndoStep } from './undo';
import type { FactoryDoc } from './types';

export type Status = 'out' | 'loading' | 'ready';

export interface StoreState {
  status: Status;
  data: FactoryDoc | null;
  msg: string;
  syncing: boolean;
  role: string;
  fid: number;
  factories: FactoryRow[];
  switching: boolean;
  user: string;
  factoryName: string;
  /** The changes of this page that can be taken back, and the last one worth offering at once. */
  undo: UndoState;
}

export interface UndoState {
  count: number;
  /** What the last change was when it deserves an offer to take it back (delete, import, section change). */
  offer: ChangeKind;
  /** Grows with every change, so a screen can tell one offer from the next. */
  seq: number;
}

export interface Session {
  access: string;
  refresh: string;
  /** Milliseconds since 1970. */
  exp: number;
}

export interface KeyValue {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** A host-name prefix that names a hosted factory. */
export interface HostRule {
  prefix: string;
  fid: number;
}

interface Listenable {
  addEventListener(type: string, fn: (e: Event) => void): void;
}

export interface StoreEnv {
  backend: Backend;
  local: KeyValue | null;
  session: KeyValue | null;
  hostname: string;
  hostRules: readonly HostRule[];
  emailDomain: string;
  now(): number;
  visible(): boolean;
  online(): boolean;
  /** Where the page globals go and the unload guard listens (the window). */
  win: (Listenable & Record<string, unknown>) | null;
  /** Where visibility changes are heard (the document). */
  doc: Listenable | null;
}

/** Deployment settings of the hosted edition; none of them matches this program's loopback address. */
export const DEPLOYMENT = {
  emailDomain: LOGIN_DOMAIN,
  hostRules: [] as HostRule[],
};

export const SESSION_KEY = 'qv-session-v1';
const FID_KEY = 'qv-fid';
const LOGIN_SENT_KEY = 'qv-login-sent';

export const SAVE_DELAY = 1500;
/**
 * However often changes come, the oldest queued one is saved at most this long after it: with the
 * bootstrap's 600 ms quiet and the host's write an edit is on disk within 3 s.
 */
export const SAVE_MAX_WAIT = 2300;
export const POLL_EVERY = 15000;
export const PRESENCE_EVERY = 60000;
const MAX_CONFLICTS = 7;
const MAX_LOG_LINES = 6;

export const MSG = {
  noSession: 'غير مسجل',
  conflict: 'تعارض في الحفظ، حدّث الصفحة',
  retrying: 'تعذر الاتصال بالسيرفر — هيتم إعادة المحاولة تلقائيًا',
  notSaved: 'تعذر الاتصال بالسيرفر — التعديل لم يُحفظ، جرّب تاني',
  saveError: 'خطأ في الحفظ',
  offline: 'لا يوجد اتصال، حاول مرة أخرى',
  noAccess: 'هذا المستخدم ليس له صلاحية دخول',
  noSiteAccess: 'هذا المستخدم ليس له صلاحية دخول على هذا الموقع',
  factoryError: 'تعذر تحميل المصنع',
  refusedSettings: 'غير مسموح: تعديل الأسعار/الخصومات/الصلاحيات للمدير أو بصلاحية',
  refusedAddOnly: 'غير مسموح: هذا المستخدم يضيف فقط. التعديل والحذف للمدير',
  nothingToUndo: 'مفيش تعديل نرجع فيه',
  viewerUndo: 'غير مسموح: المشاهدة بس، من غير تعديل ولا تراجع',
} as const;

const NETWORK_ERROR = /fetch|Failed|network|Load failed|aborted|NetworkError|timeout/i;
const CONNECTION_MESSAGES: readonly string[] = [MSG.offline, MSG.retrying, MSG.notSaved];

function errorText(e: unknown): string {
  if (e instanceof Error) return e.message;
  return typeof e === 'string' ? e : '';
}

/** The labels of the collections whose changes are stamped and logged. */
export const AUDIT_LABELS: Readonly<Record<string, string>> = {
  customers: 'عميل',
  suppliers: 'مورد',
  types: 'صنف',
  invoices: 'فاتورة',
  receipts: 'دفعة عميل',
  purchases: 'فاتورة مورد',
  payouts: 'دفعة مورد',
  cashbook: 'حركة خزنة',
  employees: 'عامل',
  attendance: 'حضور',
  vehicles: 'سيارة',
};

type Rec = Record<string, unknown>;

function isObj(v: unknown): v is Rec {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function present(v: unknown): boolean {
  return v !== undefined && v !== null && v !== '';
}

function describe(r: Rec): string {
  if (present(r.name)) return String(r.name);
  if (present(r.no)) return '#' + String(r.no);
  if (r.amount !== undefined && r.amount !== null) return String(r.amount);
  return String(r.id);
}

function deepEqual(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const bb = b as unknown[];
    return a.length === bb.length && a.every((x, i) => deepEqual(x, bb[i]));
  }
  const ka = Object.keys(a as Rec).filter((k) => (a as Rec)[k] !== undefined);
  const kb = Object.keys(b as Rec).filter((k) => (b as Rec)[k] !== undefined);
  return ka.length === kb.length && ka.every((k) => deepEqual((a as Rec)[k], (b as Rec)[k]));
}

function sameIgnoringStamps(a: Rec, b: Rec): boolean {
  const strip = (r: Rec) => {
    const { by: _by, eby: _eby, ...rest } = r;
    return rest;
  };
  return deepEqual(strip(a), strip(b));
}

/**
 * Stamps the records a change added (`by`) or edited (`eby`) with the user's name and writes one
 * log line per added, edited or removed record. Only collections whose array changed identity are
 * visited, so a change to one record of a large document costs one pass over one collection.
 */
export function stampChange(before: FactoryDoc, after: FactoryDoc, user: string): { doc: FactoryDoc; lines: string[] } {
  let doc = after;
  const lines: string[] = [];
  for (const [key, label] of Object.entries(AUDIT_LABELS)) {
    const list = after[key];
    const oldList = before[key];
    if (list === oldList || !Array.isArray(list)) continue;
    const { changed, removed } = diffRecords(oldList, list);
    let copy: unknown[] | null = null;
    for (const { was, rec: r, at } of changed) {
      let stamped: Rec;
      if (!was) {
        stamped = { ...r, by: user };
        lines.push('أضاف ' + label + ' ' + describe(r));
      } else if (sameIgnoringStamps(was, r)) {
        continue;
      } else {
        const by = r.by ?? was.by;
        stamped = { ...r, eby: user };
        if (by !== undefined) stamped.by = by;
        lines.push('عدّل ' + label + ' ' + describe(r));
      }
      copy ??= list.slice();
      copy[at] = stamped;
    }
    for (const r of removed) lines.push('حذف ' + label + ' ' + describe(r));
    if (copy) doc = { ...doc, [key]: copy };
  }
  return { doc, lines };
}

/** The user name carried in an access token (its middle part's `email` up to the at sign). */
export function tokenUser(access: string | undefined): string {
  const parts = String(access ?? '').split('.');
  if (parts.length !== 3) return '';
  try {
    const b64 = parts[1].replace(/-/g, '+').replace(/_/g, '/');
    const bin = atob(b64 + '='.repeat((4 - (b64.length % 4)) % 4));
    const bytes = Uint8Array.from(bin, (c) => c.charCodeAt(0));
    const claims: unknown = JSON.parse(new TextDecoder().decode(bytes));
    const email = isObj(claims) ? claims.email : undefined;
    return typeof email === 'string' ? email.split('@')[0] : '';
  } catch {
    return '';
  }
}

const LOOPBACK = /^(localhost|127(\.\d+){3}|\[?::1\]?|0\.0\.0\.0)$/i;

/** The factory a page's host name names (0 for none). The loopback address never names one. */
export function hostFactory(hostname: string, rules: readonly HostRule[]): number {
  const host = String(hostname ?? '').toLowerCase();
  if (!host || LOOPBACK.test(host)) return 0;
  for (const r of rules) if (r.prefix && host.startsWith(r.prefix.toLowerCase())) return r.fid;
  return 0;
}

/** The e-mail address a sign-in name stands for. */
export function signInEmail(name: string, domain: string): string {
  const t = String(name ?? '').trim();
  return t.includes('@') ? t : t.toLowerCase() + '@' + domain;
}

interface Queued {
  fn: Change;
  /** The document `fn` was last applied to, and its result: reused while the base is unchanged. */
  from: FactoryDoc | null;
  to: FactoryDoc | null;
}

export interface Store {
  getState(): StoreState;
  subscribe(fn: () => void): () => void;
  start(): void;
  login(name: string, password: string): Promise<void>;
  /** Signs out once every queued change is written; answers false (and stays signed in) otherwise. */
  logout(): Promise<boolean>;
  up(change: Change, skipStamps?: boolean): UpResult;
  /** Takes back this page's last change (of up to 20), through up. */
  undo(): UpResult;
  switchFactory(id: number): Promise<void>;
  refresh(): Promise<void>;
  /** Writes the queue now; answers whether it is empty afterwards. */
  flush(): Promise<boolean>;
  listPresence(): Promise<unknown[]>;
  listActivity(): Promise<unknown[]>;
  listUsers(): Promise<unknown[]>;
  /** The first account needs the owner's password too (ownerPassword), unless the owner has one. */
  addUser(name: string, password: string, role: string, factory: number | null, ownerPassword?: string): Promise<unknown>;
  delUser(id: string): Promise<unknown>;
  setUserPw(id: string, password: string): Promise<unknown>;
  /** Whether the owner signs in with a password (no longer enters by itself). */
  ownerHasPassword(): Promise<boolean>;
  setOwnerPw(password: string): Promise<unknown>;
  /** Stops the store's timers (tests, page teardown). */
  stop(): void;
}

export function createStore(env: StoreEnv): Store {
  const { backend } = env;
  let state: StoreState = {
    status: 'out',
    data: null,
    msg: '',
    syncing: false,
    role: '',
    fid: 1,
    factories: [],
    switching: false,
    user: '',
    factoryName: '',
    undo: { count: 0, offer: null, seq: 0 },
  };
  const listeners = new Set<() => void>();
  let session: Session | null = null;
  let refreshing: Promise<void> | null = null;
  let version = 0;
  let loadedFid: number | null = null;
  let base: FactoryDoc | null = null;
  let queue: Queued[] = [];
  let loopRun: Promise<void> | null = null;
  let lastLoopFailed = false;
  let conflicts = 0;
  let retries = 0;
  let role = '';
  let saveTimer: ReturnType<typeof setTimeout> | null = null;
  let saveDueBy = 0; // when the oldest unsaved change must be written (0: none queued)
  let pollTimer: ReturnType<typeof setInterval> | null = null;
  let presenceTimer: ReturnType<typeof setInterval> | null = null;
  let guardInstalled = false;
  // This page's own changes, newest last; never kept across a reload.
  let undoList: UndoStep[] = [];
  let undoing = false;
  let listening = false;

  function set(patch: Partial<StoreState>) {
    const next = { ...state, ...patch };
    next.user = next.status === 'ready' ? tokenUser(session?.access) : '';
    next.factoryName = next.factories.find((f) => f.id === next.fid)?.name ?? '';
    state = next;
    for (const fn of [...listeners]) fn();
  }

  function publishGlobal(name: string, value: unknown) {
    if (env.win) env.win[name] = value;
  }

  function read(kv: KeyValue | null, key: string): string | null {
    try {
      return kv ? kv.getItem(key) : null;
    } catch {
      return null;
    }
  }
  function write(kv: KeyValue | null, key: string, value: string | null) {
    try {
      if (!kv) return;
      if (value === null) kv.removeItem(key);
      else kv.setItem(key, value);
    } catch {
      // A full or locked storage only loses a convenience copy.
    }
  }

  function readSession(): Session | null {
    try {
      const s: unknown = JSON.parse(read(env.local, SESSION_KEY) ?? 'null');
      if (!isObj(s) || typeof s.access !== 'string' || typeof s.refresh !== 'string') return null;
      return { access: s.access, refresh: s.refresh, exp: Number(s.exp) || 0 };
    } catch {
      return null;
    }
  }
  function storeSession() {
    write(env.local, SESSION_KEY, session ? JSON.stringify(session) : null);
  }

  function takeTokens(t: { access_token: string; refresh_token: string; expires_in: number }) {
    session = {
      access: t.access_token,
      refresh: t.refresh_token || session?.refresh || '',
      exp: env.now() + (t.expires_in - 60) * 1000,
    };
    storeSession();
  }

  async function accessToken(): Promise<string> {
    if (!session) throw new Error(MSG.noSession);
    if (env.now() > session.exp) {
      // One refresh at a time: the save loop, presence and the change log may ask together.
      refreshing ??= backend
        .refresh(session.refresh)
        .then(takeTokens)
        .finally(() => {
          refreshing = null;
        });
      await refreshing;
    }
    if (!session) throw new Error(MSG.noSession);
    return session.access;
  }

  /** The base document with every queued change applied, reusing results while inputs are the same. */
  function optimistic(): FactoryDoc | null {
    let cur = base;
    if (!cur) return null;
    for (const q of queue) {
      if (q.from !== cur || !q.to) {
        q.from = cur;
        q.to = q.fn(cur);
      }
      cur = q.to;
    }
    return cur;
  }

  function publishView() {
    const view = optimistic();
    if (view !== state.data) set({ data: view });
  }

  async function loadRoles(tok: string) {
    const rows = await backend.roles(tok);
    if (!rows.length) throw new Error(MSG.noAccess);
    const facts = await backend.factories(tok);
    const named = hostFactory(env.hostname, env.hostRules);
    let offered = facts.filter((f) => f.id === 1 || f.id === 2 || (f.id === 4 && named === 4));
    if (named) offered = offered.filter((f) => f.id === named);
    const row = rows[0];
    if (named && !rows.some((r) => r.role === 'owner' || r.factory_id === named)) throw new Error(MSG.noSiteAccess);
    let fid: number;
    if (row.role === 'owner') {
      const stored = Number(read(env.local, FID_KEY));
      fid = offered.some((f) => f.id === stored) ? stored : (offered[0]?.id ?? 1);
    } else {
      fid = row.factory_id ?? offered[0]?.id ?? 1;
    }
    role = row.role;
    set({ role, fid, factories: offered });
  }

  async function load(): Promise<void> {
    const tok = await accessToken();
    if (!role) await loadRoles(tok);
    const fid = state.fid;
    const row = await backend.readDoc(tok, fid);
    if (loadedFid === fid && base && row.version <= version) return;
    loadedFid = fid;
    version = row.version;
    base = normalizeDoc(row.data);
    publishView();
  }

  function clearSaveTimer() {
    if (saveTimer !== null) clearTimeout(saveTimer);
    saveTimer = null;
    publishGlobal('__qvT', null);
  }

  function scheduleSave(ms: number) {
    clearSaveTimer();
    saveTimer = setTimeout(() => {
      saveTimer = null;
      saveDueBy = 0;
      publishGlobal('__qvT', null);
      void saveLoop();
    }, ms);
    publishGlobal('__qvT', saveTimer);
  }

  function setRetries(n: number) {
    retries = n;
    publishGlobal('__qvR', n);
  }

  function saveLoop(): Promise<void> {
    if (loopRun) return loopRun;
    loopRun = runSave().finally(() => {
      loopRun = null;
      // A change made while the loop was finishing still needs its timer.
      if (queue.length && saveTimer === null) scheduleSave(SAVE_DELAY);
    });
    return loopRun;
  }

  async function runSave(): Promise<void> {
    set({ syncing: true });
    lastLoopFailed = false;
    try {
      await load();
      publishView();
      while (queue.length) {
        const tok = await accessToken();
        optimistic();
        const q = queue[0];
        const result = q.to as FactoryDoc;
        const written = await backend.writeDoc(tok, loadedFid ?? state.fid, result, version);
        if (written !== null) {
          version = written;
          base = result;
          queue.shift();
          conflicts = 0;
          setRetries(0);
          publishView();
          if (state.msg) set({ msg: '' });
        } else {
          conflicts++;
          if (conflicts >= MAX_CONFLICTS) throw new Error(MSG.conflict);
          await load();
        }
      }
    } catch (e) {
      lastLoopFailed = true;
      conflicts = 0;
      const text = errorText(e);
      const network = NETWORK_ERROR.test(text);
      if (network && retries + 1 < 6) {
        setRetries(retries + 1);
        set({ msg: MSG.retrying });
        scheduleSave(3000 * retries);
      } else {
        setRetries(0);
        set({ msg: network ? MSG.notSaved : text || MSG.saveError });
        queue = [];
        clearSaveTimer();
        // The screens must not keep showing what was not saved.
        publishView();
        const known = version;
        version = 0;
        try {
          await load();
        } catch {
          version = known;
        }
      }
    } finally {
      set({ syncing: false });
    }
  }

  async function flush(): Promise<boolean> {
    for (;;) {
      if (loopRun) {
        await loopRun;
        continue;
      }
      if (!queue.length) return true;
      clearSaveTimer();
      await saveLoop();
      if (queue.length && lastLoopFailed) return false;
    }
  }

  function installGuard() {
    if (guardInstalled || !env.win) return;
    guardInstalled = true;
    env.win.addEventListener('beforeunload', (e: Event) => {
      if (!queue.length) return;
      e.preventDefault();
      (e as BeforeUnloadEvent).returnValue = '';
    });
  }

  function sendLog(lines: string[]) {
    for (const line of lines.slice(0, MAX_LOG_LINES)) {
      call('log_action', { p_text: line }).catch(() => undefined);
    }
  }

  function up(change: Change, skipStamps?: boolean): UpResult {
    const cur = state.data;
    // A viewer changes nothing; during a factory switch the document shown is about to go.
    if (!cur || !role || role === 'viewer' || state.switching) return { ok: false, msg: '' };
    const signed = tokenUser(session?.access);
    const u = skipStamps ? '' : signed;
    let result: FactoryDoc;
    let lines: string[] = [];
    try {
      result = change(cur);
    } catch (e) {
      const msg = errorText(e) || MSG.saveError;
      set({ msg });
      return { ok: false, msg };
    }
    let fn = change;
    if (u) {
      try {
        const stamped = stampChange(cur, result, u);
        result = stamped.doc;
        lines = stamped.lines;
        fn = (d) => {
          const plain = change(d);
          try {
            return stampChange(d, plain, u).doc;
          } catch {
            return plain;
          }
        };
      } catch {
        // Unstampable: the change goes in as it is.
      }
    }
    if (role !== 'owner') {
      let allowed: boolean;
      try {
        const k = userKey(signed);
        allowed = protectedUnchanged(cur, result) && pricesAllowed(cur, result, cur.upr?.[k] === true, cur.udis?.[k] === true);
        // The start-up corrections run for the accountant whatever his price and discount flags.
        if (!allowed && skipStamps && role === 'accountant') allowed = correctionOnly(cur, result);
      } catch {
        allowed = false;
      }
      if (!allowed) {
        set({ msg: MSG.refusedSettings });
        return { ok: false, msg: MSG.refusedSettings };
      }
      if (role === 'adder') {
        let only: boolean;
        try {
          only = addOnly(cur, result);
        } catch {
          only = false;
        }
        if (!only) {
          set({ msg: MSG.refusedAddOnly });
          return { ok: false, msg: MSG.refusedAddOnly };
        }
      }
    }
    queue.push({ fn, from: cur, to: result });
    if (undoing) {
      set({ data: result });
    } else if (!skipStamps) {
      undoList = [...undoList, { before: cur, after: result }].slice(-UNDO_DEPTH);
      set({ data: result, undo: { count: undoList.length, offer: changeKind(cur, result), seq: state.undo.seq + 1 } });
    } else {
      set({ data: result });
    }
    if (u) sendLog(lines);
    installGuard();
    const now = env.now();
    if (saveDueBy === 0) saveDueBy = now + SAVE_MAX_WAIT;
    scheduleSave(Math.max(0, Math.min(SAVE_DELAY, saveDueBy - now)));
    return { ok: true };
  }

  /** Takes back this page's last change, as a new change through up: saved, checked and stamped. */
  function undo(): UpResult {
    if (role === 'viewer') return { ok: false, msg: MSG.viewerUndo };
    const step = undoList[undoList.length - 1];
    if (!step) return { ok: false, msg: MSG.nothingToUndo };
    undoing = true;
    let res: UpResult;
    try {
      res = up(revertStep(step));
    } finally {
      undoing = false;
    }
    if (res.ok) {
      undoList = undoList.slice(0, -1);
      set({ undo: { count: undoList.length, offer: null, seq: state.undo.seq + 1 } });
    }
    return res;
  }

  function forgetUndo() {
    undoList = [];
    set({ undo: { count: 0, offer: null, seq: state.undo.seq + 1 } });
  }

  async function call(name: string, params: Record<string, unknown> = {}): Promise<unknown> {
    const tok = await accessToken();
    return backend.rpc(tok, name, params);
  }
  const asList = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

  function poll() {
    if (state.status !== 'ready' || loopRun || queue.length || state.switching || !env.visible()) return;
    load().catch(() => undefined);
  }

  function presence(login: boolean) {
    if (!session || state.status !== 'ready') return;
    call('touch_presence', { p_login: login }).catch(() => undefined);
  }

  function listen() {
    if (listening) return;
    listening = true;
    env.doc?.addEventListener('visibilitychange', () => {
      poll();
      if (env.visible()) presence(false);
    });
  }

  function becomeReady() {
    set({ status: 'ready' });
    listen();
    if (pollTimer === null) pollTimer = setInterval(poll, POLL_EVERY);
    if (presenceTimer === null) {
      presenceTimer = setInterval(() => {
        if (env.visible()) presence(false);
      }, PRESENCE_EVERY);
    }
    const first = !read(env.session, LOGIN_SENT_KEY);
    if (first) write(env.session, LOGIN_SENT_KEY, '1');
    presence(first);
  }

  function stopTimers() {
    if (pollTimer !== null) clearInterval(pollTimer);
    if (presenceTimer !== null) clearInterval(presenceTimer);
    pollTimer = presenceTimer = null;
  }

  function forget() {
    stopTimers();
    clearSaveTimer();
    queue = [];
    base = null;
    loadedFid = null;
    version = 0;
    role = '';
  }

  const store: Store = {
    getState: () => state,
    subscribe(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },

    start() {
      publishGlobal('QV_SET', up);
      publishGlobal('QV_DATA', () => state.data);
      publishGlobal('__qvFlush', flush);
      publishGlobal('__qvR', 0);
      const stored = readSession();
      if (!stored || !stored.refresh) return;
      // exp 0: the first call refreshes the stored tokens.
      session = { ...stored, exp: 0 };
      set({ status: 'loading' });
      load().then(becomeReady, (e: unknown) => {
        const text = errorText(e);
        if (!env.online() || /fetch|network/i.test(text)) {
          set({ status: 'out', msg: MSG.offline });
        } else {
          session = null;
          storeSession();
          forget();
          set({ status: 'out', role: '', data: null });
        }
      });
    },

    async login(name, password) {
      forget();
      set({ status: 'loading', msg: '', role: '', data: null });
      try {
        takeTokens(await backend.signIn(signInEmail(name, env.emailDomain), password));
        await load();
        becomeReady();
      } catch (e) {
        session = null;
        storeSession();
        forget();
        set({ status: 'out', msg: errorText(e) || 'تعذر تسجيل الدخول', role: '', data: null });
      }
    },

    async logout() {
      // Queued changes are written before the session goes; they would be lost with it.
      if (!(await flush())) return false;
      write(env.session, LOGIN_SENT_KEY, null);
      session = null;
      storeSession();
      forget();
      set({ status: 'out', role: '', data: null, syncing: false });
      return true;
    },

    up,
    undo,

    async switchFactory(id) {
      if (role !== 'owner') return;
      // The steps belong to the factory being left.
      forgetUndo();
      set({ switching: true });
      // The queue belongs to the factory being left: write it first rather than drop it.
      if (!(await flush())) {
        set({ switching: false });
        return;
      }
      queue = [];
      write(env.local, FID_KEY, String(id));
      set({ fid: id });
      try {
        await load();
        set({ msg: '' });
      } catch (e) {
        set({ msg: errorText(e) || MSG.factoryError });
      }
      set({ switching: false });
    },

    async refresh() {
      try {
        await load();
        if (CONNECTION_MESSAGES.includes(state.msg)) set({ msg: '' });
      } catch {
        await new Promise((r) => setTimeout(r, 1500));
        try {
          await load();
          set({ msg: '' });
        } catch (e) {
          set({ msg: errorText(e) });
        }
      }
    },

    flush,
    listPresence: async () => asList(await call('list_presence')),
    listActivity: async () => asList(await call('list_activity', { p_limit: 300 })),
    listUsers: async () => asList(await call('list_users')),
    addUser: (name, password, r, factory, ownerPassword) =>
      call('create_user', {
        p_name: name,
        p_password: password,
        p_role: r,
        p_factory: factory,
        ...(ownerPassword === undefined ? {} : { p_owner_password: ownerPassword }),
      }),
    delUser: (id) => call('delete_user', { p_id: id }),
    setUserPw: (id, password) => call('set_user_password', { p_id: id, p_password: password }),
    ownerHasPassword: async () => {
      const r = await call('owner_has_password');
      return Boolean(r && typeof r === 'object' && (r as { set?: unknown }).set === true);
    },
    setOwnerPw: (password) => call('set_owner_password', { p_password: password }),
    stop() {
      stopTimers();
      clearSaveTimer();
    },
  };
  return store;
}

function storageOf(get: () => Storage): KeyValue | null {
  try {
    return get();
  } catch {
    return null;
  }
}

/** The store's surroundings in the page. */
export function browserEnv(): StoreEnv {
  return {
    backend: createBackend(),
    local: storageOf(() => window.localStorage),
    session: storageOf(() => window.sessionStorage),
    hostname: location.hostname,
    hostRules: DEPLOYMENT.hostRules,
    emailDomain: DEPLOYMENT.emailDomain,
    now: () => Date.now(),
    visible: () => document.visibilityState !== 'hidden',
    online: () => navigator.onLine !== false,
    win: window as unknown as Listenable & Record<string, unknown>,
    doc: document,
  };
}

let appStore: Store | null = null;

/** The page's one store, made and started on first use. */
export function getAppStore(): Store {
  if (!appStore) {
    appStore = createStore(browserEnv());
    appStore.start();
  }
  return appStore;
}
