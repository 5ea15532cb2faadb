// Puts the factory's sign-in pictures and links where the sign-in screen finds them before any
// document is loaded (device mirrors), and the backgrounds into one style element.
import { safePicture } from '../data/brand';
import type { FactoryDoc } from '../data/types';
import { SOCIAL_KEYS } from './factorySettings';

export const MIRROR_KEYS = { soc: 'qv-soc', bg: 'qv-lgbg', bgM: 'qv-lgbg-m', logo: 'qv-login-logo' } as const;
const STYLE_ID = 'qv-lgbgcss';

interface StorageLike {
  getItem(k: string): string | null;
  setItem(k: string, v: string): void;
  removeItem(k: string): void;
}

/** The non-empty links, trimmed, as the sign-in screen reads them. */
export function socialMirror(doc: Pick<FactoryDoc, 'soc'>): string {
  const out: Record<string, string> = {};
  const soc = doc.soc && typeof doc.soc === 'object' ? (doc.soc as Record<string, unknown>) : {};
  for (const k of SOCIAL_KEYS) {
    const v = soc[k];
    if (typeof v === 'string' && v.trim()) out[k] = v.trim();
  }
  return JSON.stringify(out);
}

/** Mirrors written only when they change and removed when the document has none. */
export function writeMirrors(doc: FactoryDoc, storage: StorageLike): void {
  const put = (key: string, value: string) => {
    try {
      if (!value) {
        if (storage.getItem(key) !== null) storage.removeItem(key);
      } else if (storage.getItem(key) !== value) storage.setItem(key, value);
    } catch {
      // a full storage only costs the sign-in screen its pictures
    }
  };
  put(MIRROR_KEYS.soc, socialMirror(doc));
  put(MIRROR_KEYS.bg, safePicture(doc.loginBg));
  put(MIRROR_KEYS.bgM, safePicture(doc.loginBgM));
  put(MIRROR_KEYS.logo, safePicture(doc.loginLogo));
}

/** The style rules of the sign-in backgrounds, or '' with neither picture. */
export function signInBackgroundCss(wide: string, narrow: string): string {
  const w = safePicture(wide);
  const n = safePicture(narrow);
  if (!w && !n) return '';
  const rule = (url: string) => `.qv-signin { background: #4a1226 url("${url}") center / cover no-repeat fixed; }`;
  let css = w ? rule(w) : '';
  if (n) css += `\n@media (max-width: 760px) { ${rule(n)} }`;
  return css;
}

export function applySignInBackgrounds(wide: string, narrow: string, doc: Document = document): void {
  const css = signInBackgroundCss(wide, narrow);
  let el = doc.getElementById(STYLE_ID);
  if (!css) {
    el?.remove();
    return;
  }
  if (!el) {
    el = doc.createElement('style');
    el.id = STYLE_ID;
    doc.head.appendChild(el);
  }
  if (el.textContent !== css) el.textContent = css;
}

/** The document hook: mirrors, then the backgrounds. */
export function applySignInLook(doc: FactoryDoc): void {
  try {
    writeMirrors(doc, localStorage);
  } catch {
    // no storage: the pictures still apply on this page
  }
  applySignInBackgrounds(String(doc.loginBg ?? ''), String(doc.loginBgM ?? ''));
}

/** At start, before any document: the backgrounds from the device mirrors. */
export function applyMirroredBackgrounds(): void {
  try {
    applySignInBackgrounds(localStorage.getItem(MIRROR_KEYS.bg) ?? '', localStorage.getItem(MIRROR_KEYS.bgM) ?? '');
  } catch {
    // no storage, no pictures
  }
}
