// The owner's users screen: accounts through the store's procedures, per-user settings through up.
import { useCallback, useEffect, useRef, useState } from 'react';
import { availableThemes } from './themes';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { TwoPressDelete } from '../ui/TwoPressDelete';
import { WhyButton } from '../ui/WhyButton';
import {
  EXTRA_TABS,
  hideableTabsFor,
  setUserEntry,
  setUserSize,
  setUserTab,
  userKey,
} from '../data/permissions';
import type { ScreenProps } from '../data/screen';
import { useStore, useStoreApi } from '../ui/useStore';
import type { FactoryDoc } from '../data/types';

export const ROLE_CHOICES = [
  ['accountant', 'محاسب (يضيف ويعدل)'],
  ['adder', 'محاسب (إضافة فقط، بدون تعديل أو حذف)'],
  ['viewer', 'مشاهدة فقط'],
] as const;

const ROLE_LABELS: Record<string, string> = {
  accountant: 'محاسب',
  adder: 'محاسب (إضافة فقط)',
  viewer: 'مشاهدة فقط',
};

interface UserRow {
  id: string;
  name: string;
  role: string;
  factory_id: number | null;
}
interface PresenceRow {
  name: string;
  last_login?: string | null;
  last_seen?: string | null;
}
interface ActivityRow {
  name: string;
  ts?: string;
  text?: string;
}

/** Why a new account cannot be created yet; ownerPassword is null when the owner has one already. */
export function createBlocker(name: string, password: string, ownerPassword: string | null): string | null {
  if (name.trim().length < 3) return 'اكتب اسم المستخدم الأول (3 حروف على الأقل)';
  if (password.length < 8) return 'كلمة السر لازم 8 حروف أو أرقام على الأقل';
  if (ownerPassword !== null && ownerPassword.length < 8) return 'اكتب كلمة سر المالك الأول (8 على الأقل)';
  return null;
}

/** The owner-facing text for a procedure's error message. */
export function userError(message: string): string {
  const m = String(message ?? '');
  if (m.includes('bad name')) return 'الاسم لازم حروف إنجليزي وأرقام (3 على الأقل) من غير مسافات';
  if (m.includes('weak')) return 'كلمة السر لازم 8 حروف أو أرقام على الأقل';
  if (m.includes('exists')) return 'الاسم ده موجود بالفعل';
  if (m.includes('owner password')) return 'اكتب كلمة سر للمالك (8 على الأقل) قبل أول مستخدم';
  if (m.includes('not allowed')) return 'المالك بس هو اللي يدير المستخدمين';
  return 'تعذر التنفيذ: ' + m;
}

const pad = (n: number) => String(n).padStart(2, '0');

/** DD/MM HH:MM in local time; empty for a missing or unreadable time. */
export function shortTime(iso: string | null | undefined): string {
  if (!iso) return '';
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  return `${pad(d.getDate())}/${pad(d.getMonth() + 1)} ${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/** Online when last seen less than three minutes ago. */
export function isOnline(lastSeen: string | null | undefined, now: number): boolean {
  const t = lastSeen ? new Date(lastSeen).getTime() : NaN;
  return Number.isFinite(t) && now - t < 3 * 60 * 1000;
}

const textOf = (e: unknown) => (e instanceof Error ? e.message : String(e ?? ''));

function rows<T>(list: unknown[], keep: (r: Record<string, unknown>) => T | null): T[] {
  const out: T[] = [];
  for (const r of list) {
    if (r && typeof r === 'object') {
      const x = keep(r as Record<string, unknown>);
      if (x) out.push(x);
    }
  }
  return out;
}

export function UsersScreen({ doc, up }: ScreenProps) {
  const store = useStoreApi();
  const st = useStore();
  const [users, setUsers] = useState<UserRow[] | null>(null);
  const [listNote, setListNote] = useState<Note | null>(null);
  const [presence, setPresence] = useState<PresenceRow[]>([]);
  const [activity, setActivity] = useState<ActivityRow[]>([]);
  const [now, setNow] = useState(() => Date.now());
  // Unknown (null) until the backend answers; then whether the owner signs in with a password.
  const [ownerPw, setOwnerPw] = useState<boolean | null>(null);
  const loadOwner = useCallback(async () => {
    setOwnerPw(await store.ownerHasPassword().catch(() => null));
  }, [store]);
  useEffect(() => {
    void loadOwner();
  }, [loadOwner]);

  const loadUsers = useCallback(async () => {
    try {
      const list = await store.listUsers();
      setUsers(
        rows(list, (r) =>
          r.id === undefined || r.id === null
            ? null
            : {
                id: String(r.id),
                name: String(r.name ?? ''),
                role: String(r.role ?? ''),
                factory_id: r.factory_id === null || r.factory_id === undefined ? null : Number(r.factory_id),
              },
        ),
      );
    } catch (e) {
      setListNote(badNote(userError(textOf(e))));
    }
  }, [store]);

  useEffect(() => {
    void loadUsers();
  }, [loadUsers]);

  useEffect(() => {
    let live = true;
    const tick = async () => {
      setNow(Date.now());
      const [p, a] = await Promise.all([store.listPresence().catch(() => []), store.listActivity().catch(() => [])]);
      if (!live) return;
      setPresence(rows(p, (r) => (typeof r.name === 'string' ? (r as unknown as PresenceRow) : null)));
      setActivity(rows(a, (r) => (typeof r.name === 'string' ? (r as unknown as ActivityRow) : null)));
    };
    void tick();
    const t = setInterval(() => void tick(), 30000);
    return () => {
      live = false;
      clearInterval(t);
    };
  }, [store]);

  const factoryLabel = (id: number | null) => {
    if (id === null) return 'كل المصانع';
    return st.factories.find((f) => f.id === id)?.name || String(id);
  };

  return (
    <section className="qv-users">
      <p className="qv-note">
        المحاسب بيشتغل (يضيف ويعدل) في مصنعه بس. المشاهدة بيشوف مصنعه بس من غير أي تعديل. ومحدش فيهم بيشوف أي مصنع تاني، والسيرفر نفسه هو اللي بيمنع.
      </p>
      <AddUserCard
        needsOwner={ownerPw === false}
        onCreated={async () => {
          await Promise.all([loadUsers(), loadOwner()]);
        }}
      />
      {(ownerPw === true || (ownerPw === false && users !== null && users.length > 0)) && (
        <OwnerPasswordCard has={ownerPw} onSaved={loadOwner} />
      )}
      <MessageLine note={listNote} />
      {users && users.length === 0 && <p className="qv-empty">لا يوجد مستخدمون.</p>}
      <div className="qv-user-list">
        {users?.map((u) => (
          <UserCard
            key={u.id}
            user={u}
            doc={doc}
            up={up}
            factory={factoryLabel(u.factory_id)}
            presence={presence.find((p) => userKey(p.name) === userKey(u.name))}
            activity={activity.filter((a) => userKey(a.name) === userKey(u.name)).slice(0, 6)}
            now={now}
            onDeleted={loadUsers}
          />
        ))}
      </div>
    </section>
  );
}

/** A password field: masked, never offered to the browser's password memory. */
function SecretInput({ value, onChange }: { value: string; onChange: (v: string) => void }) {
  return <input dir="ltr" type="password" autoComplete="new-password" spellCheck={false} value={value} onChange={(e) => onChange(e.target.value)} />;
}

function OwnerPasswordCard({ has, onSaved }: { has: boolean; onSaved: () => Promise<void> }) {
  const store = useStoreApi();
  const [pw, setPw] = useState('');
  const [note, setNote] = useState<Note | null>(null);
  async function save() {
    if (pw.length < 8) return;
    try {
      await store.setOwnerPw(pw);
      setPw('');
      setNote(okNote('تم حفظ كلمة سر المالك ✓'));
      await onSaved();
    } catch (e) {
      setNote(badNote(userError(textOf(e))));
    }
  }
  return (
    <div className="qv-card">
      <h3>كلمة سر المالك</h3>
      <p className="qv-note">
        {has
          ? 'المالك بيدخل باسم «المالك» وكلمة السر دي.'
          : 'فيه مستخدمين والمالك لسه بيدخل من غير كلمة سر: أي حد يقدر يدخل مالك. حط كلمة سر للمالك.'}
      </p>
      <div className="qv-row">
        <label>
          كلمة سر جديدة للمالك (8 على الأقل)
          <SecretInput value={pw} onChange={setPw} />
        </label>
        <button type="button" className="qv-btn" disabled={pw.length < 8} onClick={() => void save()}>
          حفظ كلمة سر المالك
        </button>
      </div>
      <MessageLine note={note} />
    </div>
  );
}

function AddUserCard({ needsOwner, onCreated }: { needsOwner: boolean; onCreated: () => Promise<void> }) {
  const store = useStoreApi();
  const st = useStore();
  const [factory, setFactory] = useState(String(st.fid));
  const [role, setRole] = useState('accountant');
  const [name, setName] = useState('');
  const [pw, setPw] = useState('');
  const [ownerPw, setOwnerPw] = useState('');
  const [note, setNote] = useState<Note | null>(null);
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const ready = name.trim().length >= 3 && pw.length >= 8 && (!needsOwner || ownerPw.length >= 8);

  async function create() {
    // A second press while the first runs would create the user twice.
    if (running.current || !ready) return;
    running.current = true;
    setBusy(true);
    setNote(null);
    try {
      await store.addUser(name.trim(), pw, role, factory === '' ? null : Number(factory), needsOwner ? ownerPw : undefined);
      setName('');
      setPw('');
      setOwnerPw('');
      setNote(okNote('تم إنشاء المستخدم ✓ اعطه الاسم وكلمة السر'));
      await onCreated();
    } catch (e) {
      setNote(badNote(userError(textOf(e))));
    } finally {
      running.current = false;
      setBusy(false);
    }
  }

  return (
    <div className="qv-card">
      <h3>إضافة مستخدم</h3>
      <div className="qv-form-grid">
        <label>
          المصنع
          <select value={factory} onChange={(e) => setFactory(e.target.value)}>
            {st.factories.map((f) => (
              <option key={f.id} value={String(f.id)}>
                {f.name || f.id}
              </option>
            ))}
            {!st.factories.some((f) => String(f.id) === factory) && <option value={factory}>{factory}</option>}
          </select>
        </label>
        <label>
          النوع
          <select value={role} onChange={(e) => setRole(e.target.value)}>
            {ROLE_CHOICES.map(([k, label]) => (
              <option key={k} value={k}>
                {label}
              </option>
            ))}
          </select>
        </label>
        <label>
          اسم المستخدم (حروف إنجليزي وأرقام)
          <input dir="ltr" autoCapitalize="off" autoComplete="off" spellCheck={false} value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <label>
          كلمة السر (8 على الأقل)
          <SecretInput value={pw} onChange={setPw} />
        </label>
        {needsOwner && (
          <label>
            كلمة سر المالك (8 على الأقل)
            <SecretInput value={ownerPw} onChange={setOwnerPw} />
          </label>
        )}
        <WhyButton className="qv-btn qv-primary" why={busy ? 'جاري الإنشاء...' : createBlocker(name, pw, needsOwner ? ownerPw : null)} onClick={() => void create()}>
          إنشاء
        </WhyButton>
      </div>
      {needsOwner && (
        <p className="qv-note">
          أول مستخدم بيقفل دخول المالك من غير كلمة سر: من بعده المالك بيدخل باسم «المالك» وكلمة السر دي.
        </p>
      )}
      <MessageLine note={note} />
    </div>
  );
}

interface UserCardProps extends ScreenProps {
  user: UserRow;
  factory: string;
  presence: PresenceRow | undefined;
  activity: ActivityRow[];
  now: number;
  onDeleted: () => Promise<void>;
}

const SIZES = [
  ['s', 'صغير'],
  ['m', 'وسط'],
  ['l', 'كبير'],
] as const;

function UserCard({ user, doc, up, factory, presence, activity, now, onDeleted }: UserCardProps) {
  const store = useStoreApi();
  const [pw, setPw] = useState('');
  const [note, setNote] = useState<Note | null>(null);
  const k = userKey(user.name);
  const change = (fn: (d: FactoryDoc) => FactoryDoc) => {
    const res = up(fn);
    setNote(res.ok ? null : badNote(res.msg));
  };
  const size = doc.usz?.[k] === 's' || doc.usz?.[k] === 'l' ? doc.usz[k] : 'm';
  const opened = doc.uopen?.[k] ?? [];
  const hidden = doc.utabs?.[k] ?? [];
  const theme = doc.uth?.[k];
  const themes = availableThemes(doc);

  async function changePw() {
    try {
      await store.setUserPw(user.id, pw);
      setPw('');
      setNote(okNote('تم تغيير كلمة السر ✓'));
    } catch (e) {
      setNote(badNote(userError(textOf(e))));
    }
  }
  async function remove() {
    try {
      await store.delUser(user.id);
      await onDeleted();
    } catch (e) {
      setNote(badNote(userError(textOf(e))));
    }
  }

  const seen = presence?.last_seen;
  return (
    <div className="qv-card qv-user">
      <div className="qv-user-head">
        <bdi dir="ltr" className="qv-user-name">
          {user.name}
        </bdi>
        <span className="qv-faint">
          {(ROLE_LABELS[user.role] ?? user.role) + ' · ' + factory}
        </span>
        <span className="qv-presence">{isOnline(seen, now) ? '🟢 متصل الآن' : '⚪ غير متصل'}</span>
      </div>
      <div className="qv-faint">
        {'آخر دخول: ' + (shortTime(presence?.last_login) || 'لم يدخل بعد') + ' · آخر ظهور: ' + (shortTime(seen) || '-')}
      </div>
      <ul className="qv-activity">
        {activity.length === 0 ? (
          <li className="qv-faint">لا توجد حركات مسجلة</li>
        ) : (
          activity.map((a, i) => <li key={i}>{shortTime(a.ts) + ' · ' + String(a.text ?? '')}</li>)
        )}
      </ul>

      <div className="qv-row">
        <span>ستايل هذا المستخدم (يظهر له هو بس، وهو مش بيقدر يغيره):</span>
        <button type="button" className={theme ? 'qv-btn' : 'qv-btn qv-on'} onClick={() => change((d) => setUserEntry(d, 'uth', user.name, undefined))}>
          الافتراضي
        </button>
        {themes.map((t) => (
          <button
            key={t.key}
            type="button"
            className={theme === t.key ? 'qv-swatch qv-on' : 'qv-swatch'}
            title={t.name}
            aria-label={t.name}
            style={{ background: t.dark, boxShadow: `inset 0 0 0 6px ${t.light}` }}
            onClick={() => change((d) => setUserEntry(d, 'uth', user.name, t.key))}
          />
        ))}
      </div>

      <div className="qv-row">
        <span>حجم الشاشة له:</span>
        {SIZES.map(([code, label]) => (
          <button key={code} type="button" className={size === code ? 'qv-btn qv-on' : 'qv-btn'} onClick={() => change((d) => setUserSize(d, user.name, code))}>
            {label + (size === code ? ' ✓' : '')}
          </button>
        ))}
      </div>
      <label className="qv-check">
        <input type="checkbox" checked={doc.upr?.[k] === true} onChange={(e) => change((d) => setUserEntry(d, 'upr', user.name, e.target.checked))} />
        يعدّل الأسعار (الأصناف وأسعار الفواتير وأسعار العملاء)
      </label>
      <label className="qv-check">
        <input type="checkbox" checked={doc.udis?.[k] === true} onChange={(e) => change((d) => setUserEntry(d, 'udis', user.name, e.target.checked))} />
        يعدّل الخصومات (خصم الفاتورة وخصم الصنف وخصم العميل)
      </label>
      <fieldset className="qv-boxes">
        <legend>صلاحيات إضافية (مقفولة له إلا لو علّمتها):</legend>
        {EXTRA_TABS.map((t) => (
          <label key={t} className="qv-check">
            <input type="checkbox" checked={opened.includes(t)} onChange={(e) => change((d) => setUserTab(d, 'uopen', user.name, t, e.target.checked))} />
            {t}
          </label>
        ))}
      </fieldset>
      <fieldset className="qv-boxes">
        <legend>التبويبات اللي بتظهر له:</legend>
        {hideableTabsFor(user.role).map((t) => (
          <label key={t} className="qv-check">
            <input type="checkbox" checked={!hidden.includes(t)} onChange={(e) => change((d) => setUserTab(d, 'utabs', user.name, t, !e.target.checked))} />
            {t}
          </label>
        ))}
      </fieldset>

      <div className="qv-row">
        <label>
          كلمة سر جديدة
          <SecretInput value={pw} onChange={setPw} />
        </label>
        <button type="button" className="qv-btn" disabled={pw.length < 8} onClick={() => void changePw()}>
          تغيير كلمة السر
        </button>
        <span className="qv-grow" />
        <TwoPressDelete onConfirm={() => void remove()} />
      </div>
      <MessageLine note={note} />
    </div>
  );
}
