// Opening balances: what each custodian held in each method before the first movement. They
// belong to this device (browser storage), not to the factory document.
import { normalizeDigits } from '../data/document';

export const OPENINGS_KEY = 'qv-openbal-v1';
/** The stored keys of the four methods, in the treasury's column order. */
export const OPENING_METHODS = ['cash', 'kash', 'instapay', 'cheque'] as const;
export type OpeningMethod = (typeof OPENING_METHODS)[number];
export type OpeningValues = Partial<Record<OpeningMethod, number>>;
/** Custodian name → values. A Map, so names like "__proto__" are plain keys. */
export type Openings = ReadonlyMap<string, OpeningValues>;

export const NO_OPENINGS: Openings = new Map();

/** The stored text read back; anything unreadable counts as empty. */
export function parseOpenings(stored: string | null | undefined): Openings {
  if (!stored) return NO_OPENINGS;
  let raw: unknown;
  try {
    raw = JSON.parse(stored);
  } catch {
    return NO_OPENINGS;
  }
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return NO_OPENINGS;
  const out = new Map<string, OpeningValues>();
  for (const [name, values] of Object.entries(raw)) {
    if (!values || typeof values !== 'object') continue;
    const clean: OpeningValues = {};
    for (const k of OPENING_METHODS) {
      const v = (values as Record<string, unknown>)[k];
      if (typeof v === 'number' && Number.isFinite(v) && v !== 0) clean[k] = v;
    }
    if (Object.keys(clean).length) out.set(name, clean);
  }
  return out;
}

/** The text to store; Object.fromEntries defines every name as an own key, "__proto__" too. */
export function serializeOpenings(openings: Openings): string {
  return JSON.stringify(Object.fromEntries([...openings].map(([name, v]) => [name, { ...v }])));
}

/** A box's text as a number: Arabic-Indic digits read, everything but digits, "." and "-" dropped; unreadable = 0. */
export function openingValue(typed: string): number {
  const t = normalizeDigits(String(typed ?? '')).replace(/\u066B/g, '.').replace(/[^0-9.-]/g, '');
  const n = Number(t);
  return t !== '' && Number.isFinite(n) ? n : 0;
}

/** One value set; 0 removes it, and a name left without values is removed. */
export function setOpening(openings: Openings, name: string, method: OpeningMethod, value: number): Openings {
  const out = new Map(openings);
  const values: OpeningValues = { ...out.get(name) };
  if (value === 0 || !Number.isFinite(value)) delete values[method];
  else values[method] = value;
  if (Object.keys(values).length) out.set(name, values);
  else out.delete(name);
  return out;
}

/** A renamed custodian takes his values with him (an unknown old name changes nothing). */
export function renameOpenings(openings: Openings, from: string, to: string): Openings {
  const values = openings.get(from);
  if (!values || from === to) return openings;
  const out = new Map(openings);
  out.delete(from);
  out.set(to, values);
  return out;
}

export function openingRowTotal(values: OpeningValues | undefined): number {
  let s = 0;
  for (const k of OPENING_METHODS) s += values?.[k] ?? 0;
  return s;
}

export function openingColumnTotal(openings: Openings, method: OpeningMethod): number {
  let s = 0;
  for (const v of openings.values()) s += v[method] ?? 0;
  return s;
}

const listedCache = new WeakMap<Openings, { names: readonly string[]; out: Openings }>();

/** The values of the custodians in the list: values kept under any other name count nowhere. */
export function listedOpenings(openings: Openings, names: readonly string[]): Openings {
  const kept = listedCache.get(openings);
  if (kept && kept.names === names) return kept.out;
  let out: Openings = openings;
  if ([...openings.keys()].some((n) => !names.includes(n))) out = new Map([...openings].filter(([n]) => names.includes(n)));
  listedCache.set(openings, { names, out });
  return out;
}

/** The sum of every value given, the figure the running balance starts from. */
export function openingGrandTotal(openings: Openings): number {
  let s = 0;
  for (const v of openings.values()) s += openingRowTotal(v);
  return s;
}
