// The sign-in form, shown while nobody is signed in.
import { useState, type ReactNode } from 'react';
import { useStore, useStoreApi } from '../ui/useStore';

export const PRODUCT_LOGO = 'icons/icon-128.png';

function readLocal(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/**
 * A stored social link as an address that may be opened: web addresses only (a bare host gets
 * https), so a link text can never run script in the page.
 */
export function safeLink(v: unknown): string | null {
  if (typeof v !== 'string') return null;
  const t = v.trim();
  if (!t || /\s/.test(t)) return null;
  if (/^https?:\/\/[^/]/i.test(t)) return t;
  if (/^[a-z]+:/i.test(t) || t.startsWith('//')) return null;
  return /^[\w-]+(\.[\w-]+)+([/?#].*)?$/i.test(t) ? 'https://' + t : null;
}

const stroke = { fill: 'none', stroke: 'currentColor', strokeWidth: 1.8, strokeLinecap: 'round', strokeLinejoin: 'round' } as const;

const ICONS: [key: string | null, name: string, glyph: ReactNode][] = [
  [
    'wa',
    'WhatsApp',
    <>
      <path {...stroke} d="M4.5 19.5l1.2-3.6A8 8 0 1 1 8.6 18.6z" />
      <path {...stroke} d="M9.2 8.6c.3 2.6 2.2 4.9 5 5.6l.9-1.2 1.6.8c-.3 1.1-1.2 1.7-2.3 1.6-3.3-.4-6.4-3.5-6.6-6.6-.1-1.1.5-2 1.6-2.3l.8 1.6z" />
    </>,
  ],
  ['fb', 'Facebook', <path key="f" {...stroke} d="M14.5 5.5h-1.8a2.7 2.7 0 0 0-2.7 2.7V20M7.5 11.5h6.5" />],
  [
    'ig',
    'Instagram',
    <>
      <rect {...stroke} x="4.5" y="4.5" width="15" height="15" rx="4.2" />
      <circle {...stroke} cx="12" cy="12" r="3.4" />
      <circle cx="16.4" cy="7.6" r="1" fill="currentColor" />
    </>,
  ],
  [
    null,
    'Threads',
    <path key="t" {...stroke} d="M15.6 11.2c-.4-2.2-1.9-3.3-3.8-3.3-2.3 0-3.8 1.7-3.8 4.1 0 2.6 1.7 4.2 4 4.2 2.1 0 3.4-1.3 3.4-3 0-1.6-1.3-2.5-3.1-2.5-1.6 0-2.6.8-2.6 1.9 0 1 .9 1.7 2 1.7 2.5 0 3.9-1.8 3.9-4.6 0-3.3-2.4-5.4-5.6-5.4C6.6 4.3 4.3 7.5 4.3 12s2.4 7.7 7.6 7.7c2.7 0 4.7-1 5.9-2.8" />,
  ],
  ['x', 'X', <path key="x" {...stroke} d="M5 5l14 14M19 5L5 19" />],
];

function SocialRow() {
  let links: Record<string, unknown> = {};
  try {
    const v: unknown = JSON.parse(readLocal('qv-soc') ?? '{}');
    if (v && typeof v === 'object') links = v as Record<string, unknown>;
  } catch {
    links = {};
  }
  return (
    <div className="qv-social">
      {ICONS.map(([key, name, glyph]) => {
        const href = key ? safeLink(links[key]) : null;
        const icon = (
          <svg viewBox="0 0 24 24" width="22" height="22" aria-hidden="true">
            {glyph}
          </svg>
        );
        return href ? (
          <a key={name} className="qv-soc-icon" href={href} target="_blank" rel="noopener noreferrer" aria-label={name} title={name}>
            {icon}
          </a>
        ) : (
          <button key={name} type="button" className="qv-soc-icon qv-soc-off" aria-label={name} title={name}>
            {icon}
          </button>
        );
      })}
    </div>
  );
}

export function SignIn() {
  const store = useStoreApi();
  const st = useStore();
  const [name, setName] = useState('');
  const [pw, setPw] = useState('');
  const signing = st.status === 'loading';
  const custom = readLocal('qv-login-logo');
  const customLogo = custom && custom.startsWith('data:image/') ? custom : null;
  const canSend = !signing && name !== '' && pw !== '';
  const send = () => {
    if (canSend) void store.login(name, pw);
  };

  return (
    <form
      className="qv-signin"
      onSubmit={(e) => {
        e.preventDefault();
        send();
      }}
    >
      <div className="qv-logo-tile">
        <img src={customLogo ?? PRODUCT_LOGO} alt="" className={customLogo ? 'qv-logo-custom' : 'qv-logo-product'} />
        {!customLogo && <span className="qv-wordmark">ELZELVAR</span>}
      </div>
      <label className="qv-field">
        الإيميل أو اسم المستخدم
        <input dir="ltr" autoCapitalize="none" autoCorrect="off" autoComplete="username" spellCheck={false} value={name} onChange={(e) => setName(e.target.value)} />
      </label>
      <label className="qv-field">
        كلمة السر
        <input dir="ltr" type="password" autoComplete="current-password" value={pw} onChange={(e) => setPw(e.target.value)} />
      </label>
      {st.msg && (
        <div className="qv-msg qv-msg-bad" role="alert">
          {st.msg}
        </div>
      )}
      <button type="submit" className="qv-btn qv-primary qv-wide" disabled={!canSend}>
        {signing ? 'جاري الدخول...' : 'دخول'}
      </button>
      <SocialRow />
    </form>
  );
}
