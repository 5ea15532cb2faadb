// The one reading of typed search text and of the names it is compared with, so «احمد» finds
// «أحمد» on every screen: diacritics out, alef forms, final ya and ta marbuta folded, digits
// of both Arabic ranges read as ASCII, lower case.
import { normalizeDigits } from './document';

const DIACRITICS = /[\u064B-\u065F\u0670]/g;
const ALEF = /[أإآ]/g;

export function normalizeSearch(text: string): string {
  return normalizeDigits(String(text ?? ''))
    .replace(DIACRITICS, '')
    .replace(ALEF, 'ا')
    .replace(/ى/g, 'ي')
    .replace(/ة/g, 'ه')
    .toLowerCase();
}

/** A query as typed: normalised, commas out (a typed "1,500" finds 1500), ends trimmed. */
export function normalizeQuery(text: string): string {
  return normalizeSearch(text).replace(/,/g, '').trim();
}

/** Whether the normalised haystack holds the query; an empty query matches everything. */
export function matchesQuery(haystack: string, query: string): boolean {
  const q = normalizeQuery(query);
  return q === '' || normalizeSearch(haystack).includes(q);
}
