// This device's opening balances in browser storage, shared by the treasury tab and the
// settings card: both see a value the moment it is typed.
import { NO_OPENINGS, OPENINGS_KEY, parseOpenings, serializeOpenings, type Openings } from './openings';

let current: Openings | undefined;
const listeners = new Set<() => void>();

function storage(): Storage | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

export function getOpenings(): Openings {
  if (current === undefined) {
    let stored: string | null = null;
    try {
      stored = storage()?.getItem(OPENINGS_KEY) ?? null;
    } catch {
      stored = null;
    }
    current = parseOpenings(stored);
  }
  return current;
}

/** Keeps the values for this page and stores them; a storage that refuses the write is ignored. */
export function putOpenings(next: Openings): void {
  current = next.size ? next : NO_OPENINGS;
  try {
    storage()?.setItem(OPENINGS_KEY, serializeOpenings(current));
  } catch {
    // the values still count on this page until it is reloaded
  }
  for (const l of listeners) l();
}

export function subscribeOpenings(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Forget the page's copy (tests, or another tab's write). */
export function reloadOpenings(): void {
  current = undefined;
  for (const l of listeners) l();
}
