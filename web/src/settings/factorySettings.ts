// The changes the factory settings make to the document, and how they read it back. Pure.
import type { Change } from '../data/screen';
import type { Brand, FactoryDoc } from '../data/types';
import type { TabKey } from '../data/brand';

const text = (x: unknown): string => (typeof x === 'string' ? x : '');

export type SheetTemplate = '' | 'tobrin' | 'velka';

export interface BrandForm {
  name: string;
  sub: string;
  template: SheetTemplate;
  logo: string;
  logo2: string;
}

export function brandForm(doc: FactoryDoc, display: { name: string; sub: string; logo: string }): BrandForm {
  const t = text(doc.brand?.template);
  return {
    name: display.name,
    sub: display.sub,
    template: t === 'tobrin' || t === 'velka' ? t : '',
    logo: text(doc.brand?.logo) || display.logo,
    logo2: text(doc.brand?.logo2),
  };
}

/** "حفظ بيانات المصنع": the form's members over the stored `brand`, empty ones left out. */
export function saveBrand(form: BrandForm): Change {
  return (doc) => {
    const brand: Brand = { ...(doc.brand ?? {}) };
    const put = (k: 'name' | 'sub' | 'logo' | 'logo2' | 'template', v: string) => {
      if (v) brand[k] = v;
      else delete brand[k];
    };
    put('name', form.name.trim());
    put('sub', form.sub.trim());
    put('logo', form.logo);
    put('logo2', form.logo2);
    put('template', form.template);
    return { ...doc, brand };
  };
}

/** A tab's own logo, or its removal; an emptied map goes. */
export function setTabLogo(tab: TabKey, data: string): Change {
  return (doc) => {
    const old = doc.brand?.logos;
    const logos: Record<string, unknown> = old && typeof old === 'object' && !Array.isArray(old) ? { ...(old as Record<string, unknown>) } : {};
    if (data) logos[tab] = data;
    else delete logos[tab];
    const brand: Brand = { ...(doc.brand ?? {}) };
    if (Object.keys(logos).length) brand.logos = logos;
    else delete brand.logos;
    return { ...doc, brand };
  };
}

export type PictureKey = 'loginBg' | 'loginBgM' | 'loginLogo';

export function setPicture(key: PictureKey, data: string): Change {
  return (doc) => {
    const out = { ...doc };
    if (data) out[key] = data;
    else delete out[key];
    return out;
  };
}

export function setEntry(patch: { img?: string; skip?: boolean; mute?: boolean }): Change {
  return (doc) => {
    const entry: Record<string, unknown> = { ...(doc.entry ?? {}) };
    for (const [k, v] of Object.entries(patch)) {
      if (v === '' || v === false || v === undefined) delete entry[k];
      else entry[k] = v;
    }
    return { ...doc, entry: entry as FactoryDoc['entry'] };
  };
}

export const SOCIAL_KEYS = ['x', 'ig', 'fb', 'wa'] as const;
export type SocialKey = (typeof SOCIAL_KEYS)[number];

export function setSocial(key: SocialKey, value: string): Change {
  return (doc) => {
    const soc: Record<string, string> = { ...(doc.soc && typeof doc.soc === 'object' ? doc.soc : {}) };
    if (value) soc[key] = value;
    else delete soc[key];
    return { ...doc, soc };
  };
}

// ---- ticker ----------------------------------------------------------------------------------

export interface Ticker {
  on: boolean;
  txt: string;
  fs: number;
  dur: number;
  dir: 'ltr' | 'rtl';
  bg: string;
  fg: string;
}

const clamp = (x: unknown, lo: number, hi: number, d: number) => {
  const n = typeof x === 'number' ? x : typeof x === 'string' && x.trim() !== '' ? Number(x) : NaN;
  return Number.isFinite(n) ? Math.min(hi, Math.max(lo, Math.round(n))) : d;
};
const colour = (x: unknown) => (typeof x === 'string' && /^#[0-9a-fA-F]{6}$/.test(x) ? x : '');

export const TICKER_MAX_CHARS = 1000;

export function readTicker(doc: Pick<FactoryDoc, 'tick'> | null | undefined): Ticker {
  const t = doc?.tick && typeof doc.tick === 'object' ? doc.tick : {};
  return {
    on: t.on === true,
    txt: text(t.txt).slice(0, TICKER_MAX_CHARS),
    fs: clamp(t.fs, 11, 26, 15),
    dur: clamp(t.dur, 5, 45, 18),
    dir: t.dir === 'rtl' ? 'rtl' : 'ltr',
    bg: colour(t.bg),
    fg: colour(t.fg),
  };
}

/** The text the bar runs: white space runs collapsed and trimmed. */
export function tickerText(t: Ticker): string {
  return t.txt.replace(/\s+/g, ' ').trim();
}

/** The bar shows while it is on and has a text. */
export function tickerShows(t: Ticker): boolean {
  return t.on && tickerText(t) !== '';
}

export function setTicker(patch: Partial<Ticker>): Change {
  return (doc) => {
    const cur = readTicker(doc);
    const next = { ...cur, ...patch, txt: (patch.txt ?? cur.txt).slice(0, TICKER_MAX_CHARS) };
    const tick: Record<string, unknown> = { on: next.on, txt: next.txt, fs: next.fs, dur: next.dur, dir: next.dir };
    if (next.bg) tick.bg = next.bg;
    if (next.fg) tick.fg = next.fg;
    return { ...doc, tick };
  };
}
