// The closing line each invoice tab prints under its sheets, and the tab's default item code:
// a device setting kept in local storage. Pure reading and writing; `footerStore` below keeps
// the page's one copy and tells subscribers when it changes.
import type { Series } from '../data/records';

export const FOOTER_KEY = 'qv-invfoot-v2';
export const FOOTER_V1_KEY = 'qv-invfoot-v1';

export type FooterAlign = 'right' | 'center' | 'left';

export interface FooterLine {
  text: string;
  /** CSS font family list, or "inherit" for the program's font */
  font: string;
  size: number;
  align: FooterAlign;
  /** default item code of new lines; '' = none */
  code: string;
}

export type FooterSettings = Record<Series, FooterLine>;

export const FOOTER_TABS: readonly Series[] = ['f', 's', 'n'];

export const FOOTER_FONTS: readonly { value: string; label: string }[] = [
  { value: 'inherit', label: 'خط البرنامج' },
  { value: "'Noto Sans Arabic', Tahoma, sans-serif", label: 'Noto Sans Arabic' },
  { value: 'Ubuntu, Tahoma, sans-serif', label: 'Ubuntu' },
  { value: 'Tahoma, Arial, sans-serif', label: 'Tahoma' },
  { value: 'Arial, sans-serif', label: 'Arial' },
];

export const FOOTER_ALIGNS: readonly { value: FooterAlign; label: string }[] = [
  { value: 'right', label: 'يمين' },
  { value: 'center', label: 'وسط' },
  { value: 'left', label: 'يسار' },
];

const DEFAULT_CODES: Record<Series, string> = { f: '1', s: '', n: '' };

export function defaultLine(tab: Series): FooterLine {
  return { text: '', font: 'inherit', size: 12, align: 'center', code: DEFAULT_CODES[tab] };
}

const parse = (text: string | null | undefined): unknown => {
  if (!text) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
};
const isRecord = (x: unknown): x is Record<string, unknown> => !!x && typeof x === 'object' && !Array.isArray(x);

/** A stored font by its first family name, so "Ubuntu" and the full list both read as Ubuntu. */
function readFont(x: unknown): string {
  if (typeof x !== 'string') return 'inherit';
  const first = x.split(',')[0].trim().replace(/^['"]|['"]$/g, '').toLowerCase();
  const hit = FOOTER_FONTS.find((f) => f.value.split(',')[0].trim().replace(/^['"]|['"]$/g, '').toLowerCase() === first);
  return hit ? hit.value : 'inherit';
}

function readSize(x: unknown): number {
  const n = typeof x === 'number' ? x : typeof x === 'string' && x.trim() !== '' ? Number(x) : NaN;
  if (!Number.isFinite(n)) return 12;
  return Math.min(40, Math.max(6, Math.round(n)));
}

/** One tab's record, leniently: missing members take the defaults, a numeric code becomes text. */
export function readLine(x: unknown, tab: Series): FooterLine {
  const d = defaultLine(tab);
  if (!isRecord(x)) return d;
  const align = x.align === 'right' || x.align === 'left' || x.align === 'center' ? x.align : 'center';
  const code = typeof x.code === 'number' && Number.isFinite(x.code) ? String(x.code) : typeof x.code === 'string' ? x.code.trim() : d.code;
  return {
    text: typeof x.text === 'string' ? x.text : '',
    font: 'font' in x ? readFont(x.font) : d.font,
    size: 'size' in x ? readSize(x.size) : d.size,
    align: 'align' in x ? align : d.align,
    code,
  };
}

/**
 * The settings from the stored texts. When the current key holds no tab, the earlier single line
 * is taken once: its look goes to every tab (codes keep the tab defaults) when it has text, else
 * all tabs start blank; `migrated` tells the caller to write the result under the current key.
 */
export function readFooter(v2: string | null | undefined, v1: string | null | undefined): { settings: FooterSettings; migrated: boolean } {
  const stored = parse(v2);
  const hasTab = isRecord(stored) && FOOTER_TABS.some((t) => t in stored);
  if (hasTab) {
    const rec = stored as Record<string, unknown>;
    return { settings: { f: readLine(rec.f, 'f'), s: readLine(rec.s, 's'), n: readLine(rec.n, 'n') }, migrated: false };
  }
  const old = parse(v1);
  const oldLine = isRecord(old) && typeof old.text === 'string' && old.text !== '' ? old : null;
  const settings = Object.fromEntries(
    FOOTER_TABS.map((t) => [t, oldLine ? { ...readLine({ ...oldLine, code: undefined }, t), code: DEFAULT_CODES[t] } : defaultLine(t)]),
  ) as FooterSettings;
  return { settings, migrated: true };
}

export function writeFooter(s: FooterSettings): string {
  return JSON.stringify({ f: s.f, s: s.s, n: s.n });
}

// ---- the page's copy -----------------------------------------------------------------------

type Listener = () => void;

interface StorageLike {
  getItem(k: string): string | null;
  setItem(k: string, v: string): void;
}

function pageStorage(): StorageLike | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

/** The device's footer settings: read once, written through on every change. */
export function createFooterStore(storage: StorageLike | null) {
  let current: FooterSettings | null = null;
  const listeners = new Set<Listener>();
  const load = (): FooterSettings => {
    if (current) return current;
    let v2: string | null = null;
    let v1: string | null = null;
    try {
      v2 = storage?.getItem(FOOTER_KEY) ?? null;
      v1 = storage?.getItem(FOOTER_V1_KEY) ?? null;
    } catch {
      // unreadable storage counts as blank tabs
    }
    const { settings, migrated } = readFooter(v2, v1);
    current = settings;
    if (migrated) persist(settings);
    return settings;
  };
  const persist = (s: FooterSettings) => {
    try {
      storage?.setItem(FOOTER_KEY, writeFooter(s));
    } catch {
      // a full or refused storage keeps the change for this page only
    }
  };
  return {
    get: load,
    set(tab: Series, patch: Partial<FooterLine>) {
      const s = load();
      current = { ...s, [tab]: { ...s[tab], ...patch } };
      persist(current);
      listeners.forEach((l) => l());
    },
    subscribe(l: Listener) {
      listeners.add(l);
      return () => listeners.delete(l);
    },
  };
}

export type FooterStore = ReturnType<typeof createFooterStore>;

let pageStore: FooterStore | null = null;
export function footerStore(): FooterStore {
  if (!pageStore) pageStore = createFooterStore(pageStorage());
  return pageStore;
}

/** The item code new lines of a tab start with on this device; '' = none. */
export function tabDefaultCode(tab: Series): string {
  return footerStore().get()[tab].code;
}
