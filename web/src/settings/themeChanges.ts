// The theme grid's changes to the document. Pure.
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { ownThemes, validThemeKey } from './appearance';
import { availableThemes, BUILT_IN_THEMES } from './themes';

const userKey = (u: string) => String(u ?? '').toLowerCase();

/** The owner's choice in `oth` (the device key is written beside it); '' removes it. */
export function chooseTheme(user: string, key: string): Change {
  return (doc) => {
    const oth: Record<string, string> = { ...(doc.oth && typeof doc.oth === 'object' ? (doc.oth as Record<string, string>) : {}) };
    if (key) {
      if (oth[userKey(user)] === key) return doc;
      oth[userKey(user)] = key;
    } else {
      if (!(userKey(user) in oth)) return doc;
      delete oth[userKey(user)];
    }
    return { ...doc, oth };
  };
}

export const LAST_THEME_MSG = 'لازم يفضل ثيم واحد على الأقل';

/** Removes an own theme from `cth` or hides a built-in one; refused for the last theme shown. */
export function deleteTheme(key: string): Change {
  return (doc) => {
    if (availableThemes(doc).length <= 1) return doc;
    if (BUILT_IN_THEMES.some((t) => t.key === key)) {
      const hth = Array.isArray(doc.hth) ? doc.hth.filter((k) => typeof k === 'string') : [];
      return hth.includes(key) ? doc : { ...doc, hth: [...hth, key] };
    }
    const cth = Array.isArray(doc.cth) ? doc.cth : [];
    const kept = cth.filter((t) => !(t && typeof t === 'object' && t.k === key));
    return kept.length === cth.length ? doc : { ...doc, cth: kept };
  };
}

export const restoreThemes: Change = (doc) => (Array.isArray(doc.hth) && doc.hth.length ? { ...doc, hth: [] } : doc);

export function hiddenCount(doc: Pick<FactoryDoc, 'hth'>): number {
  return Array.isArray(doc.hth) ? new Set(doc.hth.filter((k) => BUILT_IN_THEMES.some((t) => t.key === k))).size : 0;
}

export interface NewTheme {
  name: string;
  dark: string;
  light: string;
  ornament: string;
  gradient?: [string, string, number];
}

/** Adds an own theme; its key is "cx" + the moment in base 36, made unique. */
export function addTheme(t: NewTheme, now: number): Change {
  return (doc) => {
    const cth = Array.isArray(doc.cth) ? doc.cth : [];
    const taken = new Set(ownThemes(doc).map((x) => x.k));
    let n = now;
    let k = 'cx' + n.toString(36);
    while (taken.has(k)) k = 'cx' + (++n).toString(36);
    if (!validThemeKey(k)) return doc;
    const rec: Record<string, unknown> = { k, n: t.name.trim().slice(0, 40), c: t.dark, l: t.light, a: t.ornament };
    if (t.gradient) rec.g = t.gradient;
    return { ...doc, cth: [...cth, rec as unknown as NonNullable<FactoryDoc['cth']>[number]] };
  };
}
