// Calendar arithmetic on YYYY-MM-DD and YYYY-MM text. Days are counted as UTC day numbers, so a
// local daylight-saving change (Cairo keeps one) never shifts a date or shortens a day count.

const DAY_MS = 86_400_000;
const DATE_RE = /^(\d{4})-(\d{2})-(\d{2})$/;
const MONTH_RE = /^(\d{4})-(\d{2})$/;

function pad(n: number, width = 2): string {
  return String(n).padStart(width, '0');
}

/** Whether `text` is a real calendar date written YYYY-MM-DD (four-digit year). */
export function isDateText(text: unknown): text is string {
  if (typeof text !== 'string') return false;
  const m = DATE_RE.exec(text);
  if (!m) return false;
  const mo = Number(m[2]);
  const d = Number(m[3]);
  return mo >= 1 && mo <= 12 && d >= 1 && d <= daysInMonth(Number(m[1]), mo);
}

/** Whether `text` is a month written YYYY-MM. */
export function isMonthText(text: unknown): text is string {
  if (typeof text !== 'string') return false;
  const m = MONTH_RE.exec(text);
  return !!m && Number(m[2]) >= 1 && Number(m[2]) <= 12;
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

export function daysInMonth(year: number, month: number): number {
  // Checked for every record date of large lists: arithmetic, no Date object.
  if (month === 2) return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28;
  return MONTH_DAYS[month - 1] ?? NaN;
}

/** Days since 1970-01-01 of a date text; NaN when it is not one. */
export function dayNumber(date: string): number {
  if (!isDateText(date)) return NaN;
  return Date.UTC(Number(date.slice(0, 4)), Number(date.slice(5, 7)) - 1, Number(date.slice(8, 10))) / DAY_MS;
}

/** The date text of a day number. */
export function dateOfDay(day: number): string {
  const t = new Date(day * DAY_MS);
  return `${pad(t.getUTCFullYear(), 4)}-${pad(t.getUTCMonth() + 1)}-${pad(t.getUTCDate())}`;
}

/** `date` moved by `n` calendar days. */
export function addDays(date: string, n: number): string {
  return dateOfDay(dayNumber(date) + n);
}

/** Calendar days from `from` to `to` (negative when `to` is earlier). */
export function daysBetween(from: string, to: string): number {
  return dayNumber(to) - dayNumber(from);
}

/** 0 = Sunday … 6 = Saturday. */
export function weekday(date: string): number {
  // 1970-01-01 was a Thursday.
  return (((dayNumber(date) + 4) % 7) + 7) % 7;
}

export const WEEKDAY_NAMES = ['الأحد', 'الاثنين', 'الثلاثاء', 'الأربعاء', 'الخميس', 'الجمعة', 'السبت'];

/** The Saturday on or before `date`: the factory's week runs Saturday to Friday. */
export function weekStart(date: string): string {
  return addDays(date, -((weekday(date) + 1) % 7));
}

export function monthStart(date: string): string {
  return date.slice(0, 7) + '-01';
}

export function monthEnd(date: string): string {
  const y = Number(date.slice(0, 4));
  const m = Number(date.slice(5, 7));
  return `${date.slice(0, 7)}-${pad(daysInMonth(y, m))}`;
}

/** The month `n` months after `month` (YYYY-MM), stepping on year and month, never on days. */
export function addMonths(month: string, n: number): string {
  const total = Number(month.slice(0, 4)) * 12 + Number(month.slice(5, 7)) - 1 + n;
  return `${pad(Math.floor(total / 12), 4)}-${pad((total % 12) + 1)}`;
}

/** The dates from `from` to `to` inclusive, at most `max` of them. */
export function dateRange(from: string, to: string, max = Infinity): string[] {
  const a = dayNumber(from);
  const b = dayNumber(to);
  const out: string[] = [];
  if (!Number.isFinite(a) || !Number.isFinite(b)) return out;
  for (let d = a; d <= b && out.length < max; d++) out.push(dateOfDay(d));
  return out;
}
