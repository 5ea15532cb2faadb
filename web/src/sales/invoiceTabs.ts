// Settings of the invoice tabs f, s and n: shown or not, name, first number. They only steer new
// invoices; saved invoices keep their series and number whatever the tabs say later.
import { codeDigits } from '../data/document';
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { isTabShown, SERIES } from './invoice';
import type { Series } from '../data/records';

/** The tabs the customers tab offers, in order f, s, n. */
export function shownTabs(doc: FactoryDoc): Series[] {
  return SERIES.filter((s) => isTabShown(doc, s));
}

export function setTabShown(ser: Series, on: boolean): Change {
  return (doc) => (doc.stabs?.[ser] === on ? doc : { ...doc, stabs: { ...(doc.stabs ?? {}), [ser]: on } });
}

/** Writes one entry of a map setting; an absent value removes it, and an emptied map goes too. */
function setEntry<K extends 'stn' | 'invSt'>(doc: FactoryDoc, key: K, ser: Series, value: NonNullable<FactoryDoc[K]>[string] | undefined): FactoryDoc {
  const map = (doc[key] ?? {}) as Record<string, unknown>;
  if (map[ser] === value || (value === undefined && !(ser in map))) return doc;
  const copy: Record<string, unknown> = { ...map };
  if (value === undefined) delete copy[ser];
  else copy[ser] = value;
  const out: FactoryDoc = { ...doc };
  if (Object.keys(copy).length) out[key] = copy as FactoryDoc[K];
  else delete out[key];
  return out;
}

/** A trimmed empty name gives the tab its default name back. */
export function setTabName(ser: Series, text: string): Change {
  const name = String(text ?? '').trim();
  return (doc) => setEntry(doc, 'stn', ser, name || undefined);
}

/** A first number that is not above 0 returns the tab to the usual numbering. */
export function setTabFirst(ser: Series, text: string): Change {
  const n = Number(codeDigits(String(text ?? '')) || 0);
  return (doc) => setEntry(doc, 'invSt', ser, n > 0 ? n : undefined);
}
