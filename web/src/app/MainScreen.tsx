// The frame around all work: sign-in, the entry splash, the header, the notices and the tabs.
import { isSizedSection, SectionSizesButton } from '../settings/SectionSizesButton';
import { currentSize } from '../settings/fontApply';
import { factoryDisplay, PRODUCT_NAME, PRODUCT_SUB } from '../data/brand';
import { Suspense, useEffect, useMemo, useState } from 'react';
import { MessageLine } from '../ui/MessageLine';
import { todayText } from '../data/document';
import { EntrySplash } from './EntrySplash';
import { moneyText } from '../data/money';
import { interfaceSize, permFlags, setPerm, visibleTabs } from '../data/permissions';
import type { Up } from '../data/screen';
import { PRODUCT_LOGO, SignIn } from './SignIn';
import { DEPLOYMENT, hostFactory, SESSION_KEY, type Store } from '../data/store';
import { useStore, useStoreApi } from '../ui/useStore';
import { DOC_HOOKS, FRAME_SLOTS, PANEL_TABS, TAB_SCREENS, type FrameProps } from './tabs';

/** The summary opens by itself only once per page load. */
let openedOnStart = false;
const NO_PANELS: typeof PANEL_TABS = [];
/** This device asked the summary not to open by itself ("qv-dash-auto" = "0"). */
function summaryStaysClosed(): boolean {
  try {
    return localStorage.getItem('qv-dash-auto') === '0';
  } catch {
    return false;
  }
}
import { UndoBar } from './UndoBar';
import { onOpenTab } from '../ui/openTab';
import type { FactoryDoc } from '../data/types';

export const IDLE_LIMIT = 60 * 60 * 1000;
const IDLE_CHECK = 30 * 1000;

const pad = (n: number) => String(n).padStart(2, '0');

/** The build label: the name part of the main script file ("index-" … ".js"), else "dev". */
export function buildLabel(scriptSources: readonly string[]): string {
  for (const src of scriptSources) {
    const m = /(?:^|\/)index-([^/]+?)\.js(?:[?#]|$)/.exec(src);
    if (m) return m[1];
  }
  return 'dev';
}

/** Factories 1 and 2, and 4 where the host name names it, share one layout group. */
export function inFactoryGroup(fid: number, hostname: string): boolean {
  return fid === 1 || fid === 2 || (fid === 4 && hostFactory(hostname, DEPLOYMENT.hostRules) === 4);
}

function useClock(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const t = setInterval(() => setNow(new Date()), 20000);
    return () => clearInterval(t);
  }, []);
  return now;
}

const ACTIVITY_EVENTS = ['pointerdown', 'pointermove', 'mousedown', 'mousemove', 'touchstart', 'keydown', 'wheel', 'scroll', 'input', 'change', 'click', 'focus'];

/**
 * Signs the page out after an hour without input: the queue is written first, then the session
 * goes and the page reloads (in this program the reload lands on a fresh owner session).
 */
export function installIdleSignOut(store: Store): () => void {
  let last = Date.now();
  let leaving = false;
  const touch = () => {
    last = Date.now();
  };
  const hasSession = () => {
    try {
      const s: unknown = JSON.parse(localStorage.getItem(SESSION_KEY) ?? 'null');
      return !!s && typeof s === 'object' && !!(s as { refresh?: unknown }).refresh;
    } catch {
      return false;
    }
  };
  const check = async () => {
    if (leaving || !hasSession() || Date.now() - last < IDLE_LIMIT) return;
    leaving = true;
    // An unsaved change would be lost with the session; try again at the next check instead.
    if (!(await store.flush())) {
      leaving = false;
      return;
    }
    try {
      localStorage.removeItem(SESSION_KEY);
      localStorage.removeItem('qv-login-sent');
      sessionStorage.removeItem('qv-login-sent');
    } catch {
      // Storage gone: the reload still ends the page's session.
    }
    location.replace(location.pathname + location.search);
  };
  const onVisible = () => {
    if (document.visibilityState !== 'visible') return;
    if (Date.now() - last >= IDLE_LIMIT) void check();
    else touch();
  };
  for (const ev of ACTIVITY_EVENTS) window.addEventListener(ev, touch, { capture: true, passive: true });
  document.addEventListener('visibilitychange', onVisible);
  const timer = setInterval(() => void check(), IDLE_CHECK);
  return () => {
    for (const ev of ACTIVITY_EVENTS) window.removeEventListener(ev, touch, { capture: true });
    document.removeEventListener('visibilitychange', onVisible);
    clearInterval(timer);
  };
}

function ProductHeader() {
  return (
    <header className="qv-head qv-product">
      <img src={PRODUCT_LOGO} alt="" className="qv-head-logo" />
      <div>
        <h1 className="qv-brand">{PRODUCT_NAME}</h1>
        <div className="qv-sub">{PRODUCT_SUB}</div>
      </div>
    </header>
  );
}

type Rec = Record<string, unknown>;

function unseen(list: unknown, extra: (r: Rec) => boolean = () => true): Rec[] {
  return Array.isArray(list) ? list.filter((r): r is Rec => !!r && typeof r === 'object' && !r.seen && extra(r)) : [];
}

const isAutoDiscount = (r: Rec) => r.auto === true && !r.void;

function Notices({ doc, up }: { doc: FactoryDoc; up: Up }) {
  const fixes = useMemo(() => unseen(doc.fixes), [doc.fixes]);
  const discounts = useMemo(() => unseen(doc.mdisc, isAutoDiscount), [doc.mdisc]);
  const names = useMemo(() => {
    const m = new Map<string, string>();
    if (discounts.length) for (const c of doc.customers) m.set(String(c.id), String(c.name ?? ''));
    return m;
  }, [discounts, doc.customers]);
  const markSeen = (key: 'fixes' | 'mdisc', pick: (r: Rec) => boolean) =>
    up((d) => {
      const list: unknown = d[key];
      if (!Array.isArray(list)) return d;
      return { ...d, [key]: (list as Rec[]).map((r) => (r && typeof r === 'object' && !r.seen && pick(r) ? { ...r, seen: true } : r)) };
    });
  return (
    <>
      {fixes.length > 0 && (
        <div className="qv-notice">
          <div className="qv-notice-title">تم تصحيح مبلغ فاتورة نقدي في الخزنة (بعد الخصم):</div>
          {fixes.map((f, i) => (
            <div key={String(f.id ?? i)} className="qv-notice-line">
              {'فاتورة ' + String(f.no ?? '') + ': من ' + moneyText(f.from as number) + ' إلى ' + moneyText(f.to as number)}
            </div>
          ))}
          <button type="button" className="qv-link" onClick={() => markSeen('fixes', () => true)}>
            تم
          </button>
        </div>
      )}
      {discounts.length > 0 && (
        <div className="qv-notice">
          <div className="qv-notice-title">تم تطبيق الخصم الشهري:</div>
          {discounts.map((m, i) => (
            <div key={String(m.id ?? i)} className="qv-notice-line">
              {[names.get(String(m.custId)) ?? '', String(m.month ?? ''), String(m.pct ?? '') + '% = ' + moneyText(m.amount as number) + ' ج.م'].join(' · ')}
            </div>
          ))}
          <button type="button" className="qv-link" onClick={() => markSeen('mdisc', isAutoDiscount)}>
            تم
          </button>
        </div>
      )}
    </>
  );
}

function SignOutButton() {
  const store = useStoreApi();
  const [asking, setAsking] = useState(false);
  return (
    <span className="qv-out">
      <button type="button" className="qv-tool" onClick={() => setAsking(true)}>
        خروج
      </button>
      {asking && (
        <span className="qv-confirm" role="dialog" aria-label="هل تريد الخروج؟">
          <span>هل تريد الخروج؟</span>
          <button
            type="button"
            className="qv-btn qv-primary"
            onClick={() => {
              setAsking(false);
              void store.logout();
            }}
          >
            تأكيد
          </button>
          <button type="button" className="qv-btn" onClick={() => setAsking(false)} autoFocus>
            إلغاء
          </button>
        </span>
      )}
    </span>
  );
}

function Slot({ name, props }: { name: keyof typeof FRAME_SLOTS; props: FrameProps }) {
  const C = FRAME_SLOTS[name];
  return C ? <C {...props} /> : null;
}

function Working({ store, doc }: { store: Store; doc: FactoryDoc }) {
  const st = useStore();
  const now = useClock();
  const group = inFactoryGroup(st.fid, location.hostname);
  const tabs = useMemo(() => visibleTabs(st.role, st.user, doc).filter((t) => TAB_SCREENS[t]), [st.role, st.user, doc]);
  const [picked, setPicked] = useState('');
  useEffect(() => onOpenTab((t) => setPicked(t)), []);
  const tab = tabs.includes(picked) ? picked : tabs[0];
  const panels = st.role === 'owner' && group ? PANEL_TABS : NO_PANELS;
  const [panel, setPanel] = useState<string | null>(null);
  // The summary opens by itself once per page load, after the main screen's first frame.
  useEffect(() => {
    const first = panels.find((p) => p.opensOnStart);
    if (!first || openedOnStart || summaryStaysClosed()) return;
    openedOnStart = true;
    const t = setTimeout(() => setPanel(first.label), 0);
    return () => clearTimeout(t);
  }, [panels]);
  const Panel = panels.find((p) => p.label === panel)?.Panel;
  const Screen = tab ? TAB_SCREENS[tab] : undefined;
  const up = store.up;
  const frame: FrameProps = { doc, up, role: st.role, user: st.user };
  const { name, sub, logo } = factoryDisplay(doc);
  // Notices are for those the corrections run for; a role not yet loaded sees none either.
  const quiet = st.role !== 'owner' && st.role !== 'accountant';
  const build = useMemo(() => buildLabel(Array.from(document.scripts, (s) => s.src)), []);

  return (
    <div className="qv-main">
      {group ? (
        <header className="qv-head qv-factory-head">
          {st.factories.length > 1 && (
            <select
              className="qv-factory-pick"
              aria-label="المصنع"
              value={String(st.fid)}
              disabled={st.switching}
              onChange={(e) => {
                setPicked('');
                void store.switchFactory(Number(e.target.value));
              }}
            >
              {st.factories.map((f) => (
                <option key={f.id} value={String(f.id)}>
                  {f.name || f.id}
                </option>
              ))}
            </select>
          )}
          <Slot name="ticker" props={frame} />
          <div className="qv-toprow" id="qv-toprow">
            <div className="qv-title">
              <h1 className="qv-brand">{name}</h1>
              {sub && <div className="qv-sub">{sub}</div>}
            </div>
            <div className="qv-meta">
              {st.user && <span className="qv-who">👤 <bdi>{st.user}</bdi></span>}
              <span className="qv-clock" dir="ltr">
                {pad(now.getHours()) + ':' + pad(now.getMinutes())}
              </span>
              <span className="qv-date" dir="ltr">
                {pad(now.getDate()) + '/' + pad(now.getMonth() + 1) + '/' + now.getFullYear()}
              </span>
              {st.syncing && <span className="qv-faint">جاري الحفظ...</span>}
            </div>
            <div className="qv-tools">
              <Slot name="palette" props={frame} />
              <Slot name="paperSwitch" props={frame} />
              <Slot name="languageButton" props={frame} />
              <SignOutButton />
            </div>
          </div>
        </header>
      ) : (
        <header className="qv-head qv-brand-head">
          {logo && <img src={logo} alt="" className="qv-head-logo" />}
          <div>
            <h1 className="qv-brand">{name}</h1>
            {sub && <div className="qv-sub">{sub}</div>}
            <div className="qv-sub">{[st.user, st.syncing ? 'جاري الحفظ...' : 'متزامن ✓'].filter(Boolean).join(' · ')}</div>
          </div>
        </header>
      )}
      <div id="qv-update-slot" />
      {!quiet && <Notices doc={doc} up={up} />}
      <Slot name="backup" props={frame} />
      {!st.switching && <Slot name="aging" props={frame} />}
      {st.msg && (
        <div className="qv-store-msg">
          <MessageLine note={{ text: st.msg, ok: false }} />
        </div>
      )}
      <UndoBar />
      <nav className="qv-tabs" role="tablist">
        {panels.map((p) => (
          <button key={p.label} type="button" role="tab" aria-selected={panel === p.label} className={panel === p.label ? 'qv-tab qv-on' : 'qv-tab'} onClick={() => setPanel(panel === p.label ? null : p.label)}>
            {p.label}
          </button>
        ))}
        {tabs.map((t) => (
          <button
            key={t}
            type="button"
            role="tab"
            aria-selected={!Panel && t === tab}
            className={!Panel && t === tab ? 'qv-tab qv-on' : 'qv-tab'}
            onClick={() => {
              setPanel(null);
              setPicked(t);
            }}
          >
            {t}
          </button>
        ))}
      </nav>
      <div className="qv-panel-wrap">
      {Panel && (
        <div className="qv-panel-over" role="region">
          <Suspense fallback={<div className="qv-loading">…</div>}>
            <Panel {...frame} />
          </Suspense>
        </div>
      )}
      <main className={(st.role === 'viewer' ? 'app-shell qv-panel qv-ro' : 'app-shell qv-panel') + (Panel ? ' qv-panel-hidden' : '')} data-section={tab} role="tabpanel">
        {st.role === 'owner' && tab && isSizedSection(tab) && <SectionSizesButton key={tab} doc={doc} up={up} section={tab} />}
        {st.switching ? (
          <div className="qv-loading">جاري تحميل المصنع...</div>
        ) : (
          Screen && (
            <Suspense fallback={<div className="qv-loading">…</div>}>
              <Screen key={st.fid + ':' + tab} doc={doc} up={up} />
            </Suspense>
          )
        )}
      </main>
      </div>
      {!group && (
        <div className="qv-foot-out">
          <SignOutButton />
        </div>
      )}
      <div className="qv-build">{build}</div>
    </div>
  );
}

/** Applies what the loaded document and the signed-in user decide about the page. */
function useDocumentEffects(doc: FactoryDoc | null, role: string, user: string, fid: number, switching: boolean, up: Up) {
  useEffect(() => {
    const on = inFactoryGroup(fid, location.hostname);
    document.body.classList.toggle('qv-f12', on);
    if (!on) {
      document.documentElement.style.removeProperty('--qv-ac');
      document.documentElement.style.removeProperty('--qv-bg');
    }
  }, [fid]);

  useEffect(() => {
    if (!doc) return;
    const title = doc.brand?.name;
    if (title) document.title = title;
    for (const hook of DOC_HOOKS.appearance) {
      try {
        hook(doc, { role, user });
      } catch {
        // One failing look setting must not take the screen down.
      }
    }
    // The owner's size is this device's own setting; others get the size the owner gave them.
    const size = role === 'owner' ? currentSize() : interfaceSize(role, user, doc);
    document.documentElement.dataset.qvOwner = role === 'owner' ? '1' : '';
    if (document.documentElement.dataset.qvSize !== size) {
      document.documentElement.dataset.qvSize = size;
      window.dispatchEvent(new Event('qv-size'));
    }
  }, [doc, role, user]);

  useEffect(() => {
    if (!doc || switching || (role !== 'owner' && role !== 'accountant') || !DOC_HOOKS.corrections.length) return;
    const now = new Date();
    const today = todayText(now);
    // One moment for the whole run: a replay after a save conflict writes the same repair time.
    const at = now.toISOString();
    const run = (d: FactoryDoc) => DOC_HOOKS.corrections.reduce((x, fix) => fix(x, today, at), d);
    let changed = false;
    try {
      changed = run(doc) !== doc;
    } catch {
      changed = false;
    }
    if (changed) up(run, true);
  }, [doc, role, switching, up]);
}

export function MainScreen() {
  const store = useStoreApi();
  const st = useStore();
  const [entered, setEntered] = useState(false);
  const [sawForm, setSawForm] = useState(st.status === 'out');
  if (st.status === 'out' && !sawForm) setSawForm(true);
  useDocumentEffects(st.data, st.role, st.user, st.fid, st.switching, store.up);
  // Screens read the page-wide flags while rendering, so they are set before the tabs render.
  setPerm(permFlags(st.role, st.user, st.data));

  if (st.status !== 'ready' || !st.data) {
    return (
      <div className="qv-out-screen">
        <ProductHeader />
        {/* While a stored session loads there is nothing to type into yet. */}
        {sawForm ? <SignIn /> : <div className="qv-loading">جاري التحميل...</div>}
      </div>
    );
  }
  const entry = st.data.entry;
  return (
    <>
      <Working store={store} doc={st.data} />
      {!entered && entry?.skip !== true && <EntrySplash img={entry?.img} mute={entry?.mute === true} onEnter={() => setEntered(true)} />}
    </>
  );
}
