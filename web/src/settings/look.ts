// Document hooks that put the factory's look on the page: the user's theme or the palette with
// their variables and body classes, and the invoice template's root attribute.
import type { FactoryDoc } from '../data/types';
import { templateOf } from '../output/templates';
import { baseColours, resolveLook, sheetFor, themeDeviceKey, type ResolvedTheme } from './appearance';
import { PALETTE_CLASSES, paletteOf, type Palette } from './palette';

export const LAST_THEME_KEY = 'qv-last-th';
const THEME_CSS_ID = 'qv-themecss';

function readLocal(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}
function writeLocal(key: string, value: string): void {
  try {
    if (localStorage.getItem(key) !== value) localStorage.setItem(key, value);
  } catch {
    // storage failures only cost the next start its early colours
  }
}

/** `--th-*` and `qv-hasth` from a dark colour; removed for one that is no #rrggbb. */
export function applyBaseColours(dark: unknown, root: HTMLElement = document.documentElement): void {
  const vars = baseColours(dark);
  for (const k of ['--th-d', '--th-t', '--th-m', '--th-on'] as const) {
    if (vars) root.style.setProperty(k, vars[k]);
    else root.style.removeProperty(k);
  }
  root.classList.toggle('qv-hasth', !!vars);
  if (vars) writeLocal(LAST_THEME_KEY, vars['--th-d']);
}

const sheetCache = new Map<string, string>();
function themeCss(t: ResolvedTheme): string {
  const id = JSON.stringify([t.key, t.dark, t.light, t.own?.a, t.own?.g]);
  let css = sheetCache.get(id);
  if (css === undefined) {
    css = sheetFor(t);
    sheetCache.set(id, css);
  }
  return css;
}

function setThemeSheet(css: string | null, key: string | null, root: HTMLElement): void {
  let el = document.getElementById(THEME_CSS_ID);
  if (css === null) {
    el?.remove();
    root.removeAttribute('data-fath');
    return;
  }
  if (!el) {
    el = document.createElement('style');
    el.id = THEME_CSS_ID;
    document.head.appendChild(el);
  }
  if (el.textContent !== css) el.textContent = css;
  if (key && root.getAttribute('data-fath') !== key) root.setAttribute('data-fath', key);
}

/** The theme, the assigned palette or the factory's palette, for the signed-in user. */
export function applyLook(doc: FactoryDoc, role: string, user: string, root: HTMLElement = document.documentElement, body: HTMLElement = document.body): void {
  const look = resolveLook(doc, role, user, role === 'owner' ? readLocal(themeDeviceKey(user)) : null);
  if (look.kind === 'theme') {
    setThemeSheet(themeCss(look), look.key, root);
    root.style.setProperty('--qv-ac', look.dark);
    root.style.removeProperty('--qv-bg');
    for (const cls of Object.values(PALETTE_CLASSES)) body.classList.remove(cls);
    applyBaseColours(look.dark, root);
    return;
  }
  setThemeSheet(null, null, root);
  const p = look.kind === 'palette' ? look.palette : paletteOf(doc.fico);
  applyPalette(doc, root, body, p);
  applyBaseColours(p.colour, root);
}

export function applyPalette(doc: FactoryDoc, root: HTMLElement = document.documentElement, body: HTMLElement = document.body, given?: Palette): void {
  if (!body.classList.contains('qv-f12')) {
    root.style.removeProperty('--qv-ac');
    root.style.removeProperty('--qv-bg');
    return;
  }
  const p = given ?? paletteOf(doc.fico);
  root.style.setProperty('--qv-ac', p.colour);
  root.style.setProperty('--qv-bg', p.light);
  body.classList.remove('qv-mono');
  for (const [no, cls] of Object.entries(PALETTE_CLASSES)) body.classList.toggle(cls, Number(no) === p.no);
}

export function applyInvoiceTemplate(doc: FactoryDoc, root: HTMLElement = document.documentElement): void {
  const t = templateOf(doc);
  if (t === null) root.removeAttribute('data-invtpl');
  else if (root.getAttribute('data-invtpl') !== String(t)) root.setAttribute('data-invtpl', String(t));
}

/** At start, before sign-in: the last theme's dark colour gives the page its base colours. */
export function applyLastThemeColour(): void {
  const last = readLocal(LAST_THEME_KEY);
  if (last) applyBaseColours(last);
}
