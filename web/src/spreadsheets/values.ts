// Cell texts as numbers, phone numbers and dates, and names as compared.
import { normalizeDigits } from '../data/document';

/** A number as a spreadsheet shows it: "1,500", "١٥٠٠", "(200)" for −200; empty is 0; else undefined. */
export function cellNumber(text: string): number | undefined {
  let t = normalizeDigits(String(text ?? '')).replace(/[,\u066C\s]/g, '').replace(/\u066B/g, '.');
  if (t === '') return 0;
  let negative = false;
  const paren = /^\((.*)\)$/.exec(t);
  if (paren) {
    negative = true;
    t = paren[1];
  }
  if (!/^-?\d+(\.\d+)?$/.test(t)) return undefined;
  const n = Number(t);
  return negative ? -n : n;
}

/** A phone as stored: digits and "+", and the leading 0 a number cell dropped from a mobile number. */
export function cellPhone(text: string): string {
  const t = normalizeDigits(String(text ?? '')).trim().replace(/\.0+$/, '').replace(/[^0-9+]/g, '');
  return /^1\d{9}$/.test(t) ? '0' + t : t;
}

const pad = (n: number) => String(n).padStart(2, '0');

function validDate(y: number, m: number, d: number): string | undefined {
  if (m < 1 || m > 12 || d < 1 || d > 31) return undefined;
  const at = new Date(Date.UTC(y, m - 1, d));
  if (at.getUTCMonth() !== m - 1 || at.getUTCDate() !== d) return undefined;
  return String(y).padStart(4, '0') + '-' + pad(m) + '-' + pad(d);
}

/**
 * A date as year-month-day: a serial day number (days since 30 December 1899, or since
 * 1 January 1904 in a workbook that counts from 1904), year-month-day, or day-month-year.
 */
export function cellDate(text: string, date1904 = false): string | undefined {
  const t = normalizeDigits(String(text ?? '')).trim();
  if (!t) return undefined;
  const serial = /^(\d{4,6})(\.\d+)?$/.exec(t);
  if (serial) {
    const days = Number(serial[1]);
    if (days < 20000 || days > 80000) return undefined;
    const at = new Date(Date.UTC(1899, 11, 30) + (days + (date1904 ? 1462 : 0)) * 86400000);
    return validDate(at.getUTCFullYear(), at.getUTCMonth() + 1, at.getUTCDate());
  }
  const ymd = /^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})/.exec(t);
  if (ymd) return validDate(Number(ymd[1]), Number(ymd[2]), Number(ymd[3]));
  const dmy = /^(\d{1,2})[-/.](\d{1,2})[-/.](\d{2,4})/.exec(t);
  if (dmy) {
    let y = Number(dmy[3]);
    if (y < 100) y += 2000;
    return validDate(y, Number(dmy[2]), Number(dmy[1]));
  }
  return undefined;
}

/** Names compared trimmed, inner white space as one space, lower case. */
export function nameKey(text: unknown): string {
  return String(text ?? '').trim().replace(/\s+/g, ' ').toLowerCase();
}
