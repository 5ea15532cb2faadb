// The colour themes a user can be given. Pure.
import type { FactoryDoc } from '../data/types';

export interface ThemeChoice {
  key: string;
  name: string;
  /** Dark colour (bars) and light colour (background). */
  dark: string;
  light: string;
}

/**
 * The built-in themes with their style sheets. None ships yet: until they do, the default look
 * and the factory's own themes (`cth`) are all there is to choose from.
 */
export const BUILT_IN_THEMES: readonly ThemeChoice[] = [];

const colour = (v: unknown, fallback: string) => (typeof v === 'string' && /^#[0-9a-f]{3,8}$/i.test(v) ? v : fallback);

/** Built-in themes that are not hidden (`hth`), then the factory's own. */
export function availableThemes(doc: FactoryDoc | null): ThemeChoice[] {
  const hidden = new Set(Array.isArray(doc?.hth) ? doc.hth : []);
  const own = (Array.isArray(doc?.cth) ? doc.cth : [])
    .filter((t) => t && typeof t.k === 'string' && t.k)
    .map((t) => ({ key: t.k, name: String(t.n ?? t.k), dark: colour(t.c, '#1F2A44'), light: colour(t.l, '#E8DCC8') }));
  return [...BUILT_IN_THEMES.filter((t) => !hidden.has(t.key)), ...own];
}
