// The amount of an invoice in Arabic words, as the letterhead templates print it under the
// final band. Pure.
import { normalizeDigits } from '../data/document';

const UNITS = ['', 'واحد', 'اثنان', 'ثلاثة', 'أربعة', 'خمسة', 'ستة', 'سبعة', 'ثمانية', 'تسعة'];
const TEENS = ['عشرة', 'أحد عشر', 'اثنا عشر', 'ثلاثة عشر', 'أربعة عشر', 'خمسة عشر', 'ستة عشر', 'سبعة عشر', 'ثمانية عشر', 'تسعة عشر'];
const TENS = ['', '', 'عشرون', 'ثلاثون', 'أربعون', 'خمسون', 'ستون', 'سبعون', 'ثمانون', 'تسعون'];
const HUNDREDS = ['', 'مائة', 'مائتان', 'ثلاثمائة', 'أربعمائة', 'خمسمائة', 'ستمائة', 'سبعمائة', 'ثمانمائة', 'تسعمائة'];

const join = (parts: string[]) => parts.filter(Boolean).join(' و');

/** 0–999 in words; '' for 0. */
function hundreds(x: number): string {
  const r = x % 100;
  let rest = '';
  if (r >= 1 && r <= 9) rest = UNITS[r];
  else if (r >= 10 && r <= 19) rest = TEENS[r - 10];
  else if (r >= 20) rest = join([UNITS[r % 10], TENS[Math.floor(r / 10)]]);
  return join([HUNDREDS[Math.floor(x / 100)], rest]);
}

/** A count of thousands or millions with its noun: 1, 2, 3–10 (plural), 11 and above. */
function scaled(n: number, one: string, two: string, plural: string, many: string): string {
  if (n === 0) return '';
  if (n === 1) return one;
  if (n === 2) return two;
  return hundreds(n) + ' ' + (n <= 10 ? plural : many);
}

function thousands(x: number): string {
  return join([scaled(Math.floor(x / 1000), 'ألف', 'ألفان', 'آلاف', 'ألف'), hundreds(x % 1000)]);
}

/** Whole pounds below a thousand million in words. */
export function numberWords(p: number): string {
  if (p === 0) return 'صفر';
  return join([scaled(Math.floor(p / 1_000_000), 'مليون', 'مليونان', 'ملايين', 'مليون'), thousands(p % 1_000_000)]);
}

/**
 * The words of the first figure in the text ("12,345.50 ج.م" → "اثنا عشر ألف … لا غير"), or ''
 * when there is none, when it is negative (a credit would read as owed) or when it reaches a
 * thousand million, which the word lists cannot say.
 */
export function amountInWords(text: string): string {
  const t = normalizeDigits(String(text ?? '')).replace(/\u066C/g, ',').replace(/\u066B/g, '.');
  const m = /(-?)(\d[\d,]*(?:\.\d+)?)/.exec(t);
  if (!m || m[1] === '-') return '';
  const value = Number(m[2].replace(/,/g, ''));
  if (!Number.isFinite(value)) return '';
  // Whole piasters first, so 1.999 is two pounds and never "one pound and a hundred piasters".
  const cents = Math.round(Number((value * 100).toFixed(6)));
  const pounds = Math.floor(cents / 100);
  const piasters = cents % 100;
  if (pounds >= 1_000_000_000) return '';
  let out = numberWords(pounds) + ' جنيهاً';
  if (piasters) out += ' و' + numberWords(piasters) + ' قرشاً';
  return out + ' لا غير';
}
