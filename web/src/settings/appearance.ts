// The page's look beyond the palette: which theme a user gets, the colours and style sheet it
// brings, the factory's own themes, the tile mark, the window zoom. Pure.
import type { FactoryDoc } from '../data/types';
import { PALETTES, type Palette } from './palette';
import { availableThemes, BUILT_IN_THEMES, type ThemeChoice } from './themes';

export type Rgb = [number, number, number];

const HEX6 = /^#([0-9a-fA-F]{6})$/;

export function parseHex(x: unknown): Rgb | null {
  const m = typeof x === 'string' ? HEX6.exec(x.trim()) : null;
  if (!m) return null;
  const n = parseInt(m[1], 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

export function hex(c: Rgb): string {
  return '#' + c.map((v) => Math.max(0, Math.min(255, Math.round(v))).toString(16).padStart(2, '0')).join('');
}

/** Per channel a × (1 − t) + b × t, rounded. */
export function mix(a: Rgb, b: Rgb, t: number): Rgb {
  return [0, 1, 2].map((i) => Math.round(a[i] * (1 - t) + b[i] * t)) as Rgb;
}

const WHITE: Rgb = [255, 255, 255];
const BLACK: Rgb = [0, 0, 0];

export const luminance = (c: Rgb): number => 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
export const distance = (a: Rgb, b: Rgb): number => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]);

/** The base colours a dark colour gives the page, or null (remove them) when it is no #rrggbb. */
export function baseColours(dark: unknown): Record<'--th-d' | '--th-t' | '--th-m' | '--th-on', string> | null {
  const d = parseHex(dark);
  if (!d) return null;
  return { '--th-d': hex(d), '--th-t': hex(mix(d, WHITE, 0.93)), '--th-m': hex(mix(d, WHITE, 0.55)), '--th-on': '#f6f1e6' };
}

// ---- which theme ------------------------------------------------------------------------------

export const themeDeviceKey = (user: string): string => 'qv-theme:' + String(user ?? '').toLowerCase();

export interface ResolvedTheme {
  kind: 'theme';
  key: string;
  dark: string;
  light: string;
  /** the factory's own theme record, when it is one */
  own?: OwnTheme;
}

export interface OwnTheme {
  k: string;
  n: string;
  c: string;
  l: string;
  a: string;
  g?: [string, string, number];
}

export type Look = ResolvedTheme | { kind: 'palette'; palette: Palette } | { kind: 'factory' };

/** Only plain keys reach a selector or a storage key. */
export const validThemeKey = (k: unknown): k is string => typeof k === 'string' && /^[a-z0-9]+$/.test(k);

export function ownThemes(doc: Pick<FactoryDoc, 'cth'> | null | undefined): OwnTheme[] {
  const list = Array.isArray(doc?.cth) ? (doc.cth as unknown[]) : [];
  const out: OwnTheme[] = [];
  for (const t of list) {
    if (!t || typeof t !== 'object') continue;
    const r = t as Record<string, unknown>;
    const c = parseHex(r.c), l = parseHex(r.l);
    if (!validThemeKey(r.k) || !c || !l) continue;
    const a = parseHex(r.a) ?? ([184, 146, 74] as Rgb);
    const rec: OwnTheme = { k: r.k, n: typeof r.n === 'string' ? r.n.slice(0, 40) : r.k, c: hex(c), l: hex(l), a: hex(a) };
    const g = r.g;
    if (Array.isArray(g) && parseHex(g[0]) && parseHex(g[1]) && Number.isFinite(Number(g[2]))) rec.g = [hex(parseHex(g[0])!), hex(parseHex(g[1])!), Number(g[2])];
    out.push(rec);
  }
  return out;
}

const userKey = (u: string) => String(u ?? '').toLowerCase();

/**
 * The owner's own choice (device key, kept equal to `oth`), or for anyone else the theme the
 * owner assigned (`uth`); "f" + number palettes for non-owners; else the factory's palette.
 */
export function resolveLook(doc: FactoryDoc, role: string, user: string, deviceChoice: string | null): Look {
  const byUser = (m: unknown): unknown => (m && typeof m === 'object' ? (m as Record<string, unknown>)[userKey(user)] ?? (m as Record<string, unknown>)[user] : undefined);
  const key = role === 'owner' ? (deviceChoice ?? byUser(doc.oth)) : byUser(doc.uth);
  if (typeof key === 'string' && key) {
    const built = BUILT_IN_THEMES.find((t) => t.key === key);
    if (built) return { kind: 'theme', key, dark: built.dark, light: built.light };
    const own = ownThemes(doc).find((t) => t.k === key);
    if (own) return { kind: 'theme', key, dark: own.c, light: own.l, own };
    const p = role !== 'owner' ? /^f(\d+)$/.exec(key) : null;
    if (p && PALETTES[Number(p[1])]) return { kind: 'palette', palette: PALETTES[Number(p[1])] };
  }
  return { kind: 'factory' };
}

// ---- style sheets ------------------------------------------------------------------------------

const rgba = (c: Rgb, a: number) => `rgba(${c[0]}, ${c[1]}, ${c[2]}, ${a})`;

/** Light text on a dark colour, dark text on a light one. */
const onColour = (c: Rgb) => (luminance(c) < 140 ? '#f6f1e6' : '#1b1b1b');

/** The eight colour slots of an own theme made of C, L and A. */
export function ownThemeSlots(c: Rgb, l: Rgb, a: Rgb): string[] {
  return [c, l, a, mix(c, BLACK, 0.45), mix(l, WHITE, 0.6), mix(l, WHITE, 0.55), mix(l, c, 0.32), mix(c, l, 0.45)].map(hex);
}

/**
 * One sheet for any theme, keyed on `data-fath`: the page's variables and the invoice sheet's
 * frame, bands and totals. A gradient paints every solid bar of the dark colour.
 */
export function themeSheet(key: string, dark: string, light: string, ornament = '#b8924a', gradient?: [string, string, number]): string {
  const C = parseHex(dark), L = parseHex(light), A = parseHex(ornament) ?? ([184, 146, 74] as Rgb);
  if (!validThemeKey(key) || !C || !L) return '';
  const [c, l, a, deep, paleL, paleL2, lineC, midC] = ownThemeSlots(C, L, A);
  const darkPage = luminance(L) < 140;
  const text = darkPage ? '#f3ede4' : hex(mix(C, BLACK, 0.2));
  const bar = gradient && parseHex(gradient[0]) && parseHex(gradient[1]) && Number.isFinite(gradient[2])
    ? `linear-gradient(${gradient[2]}deg, ${hex(parseHex(gradient[0])!)}, ${hex(parseHex(gradient[1])!)})`
    : c;
  const card = darkPage ? hex(mix(L, WHITE, 0.12)) : paleL;
  const field = darkPage ? hex(mix(L, WHITE, 0.2)) : '#ffffff';
  const s = `html[data-fath="${key}"]`;
  return [
    `${s} { --qv-ink: ${c}; --qv-paper: ${l}; --qv-card: ${card}; --qv-line: ${lineC}; --qv-accent: ${a}; --qv-faint: ${midC}; --qv-orn: ${rgba(A, 0.18)}; --qv-veil: ${rgba(L, 0.85)}; }`,
    `${s} body { color: ${text}; }`,
    `${s} .qv-head { background: ${bar}; color: ${onColour(C)}; border-bottom-color: ${a}; }`,
    `${s} .qv-tabs { border-bottom-color: ${c}; }`,
    `${s} .qv-tab { color: ${text}; }`,
    `${s} .qv-tab.qv-on, ${s} .qv-subtab.qv-on, ${s} .qv-primary { background: ${bar}; color: ${onColour(C)}; border-color: ${c}; }`,
    `${s} .qv-btn, ${s} .qv-subtab { background: ${card}; border-color: ${lineC}; color: ${text}; }`,
    `${s} input, ${s} select, ${s} textarea { background: ${field}; color: ${darkPage ? '#f3ede4' : '#1b1b1b'}; border-color: ${lineC}; }`,
    `${s} table th { background: ${paleL2}; color: ${deep}; }`,
    `${s} .qv-palette-btn { border: 2px solid ${a}; }`,
    `${s} .qv-sheet-std { border: 1px solid ${lineC}; }`,
    `${s} .qv-sheet-std .qv-sh-band { background: ${paleL}; border-color: ${lineC}; }`,
    `${s} .qv-sheet-std .qv-sh-final { background: ${bar}; color: ${onColour(C)}; }`,
    `${s} .qv-sheet-std .qv-sh-grid { border-color: ${lineC}; }`,
  ].join('\n');
}

/** The sheet of a resolved theme; own themes take their ornament colour and gradient. */
export function sheetFor(t: ResolvedTheme): string {
  return t.own ? themeSheet(t.key, t.own.c, t.own.l, t.own.a, t.own.g) : themeSheet(t.key, t.dark, t.light);
}

// ---- the tile that matches what is applied ------------------------------------------------------

/** 2 × the dark colours' distance + the light colours' (0 when either is unknown). */
export function tileScore(tile: Pick<ThemeChoice, 'dark' | 'light'>, ac: string, bg: string): number {
  const d1 = parseHex(tile.dark), d2 = parseHex(ac);
  if (!d1 || !d2) return Infinity;
  const l1 = parseHex(tile.light), l2 = parseHex(bg);
  return 2 * distance(d1, d2) + (l1 && l2 ? distance(l1, l2) : 0);
}

/** The key of the tile to mark, or null above 110; the current theme wins a tie. */
export function markedTile(tiles: readonly ThemeChoice[], ac: string, bg: string, current: string | null): string | null {
  let best: string | null = null;
  let score = Infinity;
  for (const t of tiles) {
    const s = tileScore(t, ac, bg);
    if (s < score || (s === score && t.key === current)) {
      best = t.key;
      score = s;
    }
  }
  return score <= 110 ? best : null;
}

export { availableThemes };

// ---- window zoom ------------------------------------------------------------------------------

export type SizeCode = 's' | 'm' | 'l';

export function sizeCode(x: unknown): SizeCode {
  return x === 's' || x === 'l' ? x : 'm';
}

/** The zoom of `#root` for a page W px wide at size z. */
export function zoomFor(width: number, z: SizeCode): number {
  const w = Number.isFinite(width) && width > 0 ? width : 480;
  if (w < 520) {
    const f = z === 's' ? 1.15 : z === 'l' ? 0.87 : 1;
    return Math.max(0.3, w / (520 * f));
  }
  const g = z === 's' ? 0.88 : z === 'l' ? 1.2 : 1;
  return Math.min(1.5, Math.max(1, w / 760)) * g;
}

/**
 * While the page scrolls sideways at a zoom above 1, lower it by 0.07 (to 1 at the least) at most
 * 8 times; `scrolls` tells whether it still does at a given zoom.
 */
export function settleZoom(zoom: number, scrolls: (z: number) => boolean): number {
  let z = zoom;
  for (let i = 0; i < 8 && z > 1 && scrolls(z); i++) z = Math.max(1, Math.round((z - 0.07) * 1000) / 1000);
  return z;
}
