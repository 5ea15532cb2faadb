// Attendance minutes, employment and the pay of each worker over a period. Pure: the income
// statement computes salaries due with these same functions.
import { dayNumber, isDateText } from '../data/calendar';
import { roundHalfUp } from '../data/money';
import type { FactoryDoc } from '../data/types';

export const STANDARD_MINUTES = 480;
export const HOUR_FACTOR = 1.5;
export const MONTH_DAYS = 30;
export const STANDARD_IN = '09:00';
export const STANDARD_OUT = '17:00';

export const CAT_ADVANCE = 'سلف';
export const CAT_SALARY = 'مرتبات';

export interface Span {
  in: string;
  out: string;
}

export interface Worker {
  id: number;
  name?: unknown;
  title?: unknown;
  salary?: unknown;
  hired?: unknown;
  ended?: unknown;
  off?: unknown;
}

export interface AttendanceDay {
  id: number;
  empId?: unknown;
  date?: unknown;
  pairs?: unknown;
  in?: unknown;
  out?: unknown;
  absent?: unknown;
  half?: unknown;
  [key: string]: unknown;
}

export interface Movement {
  id: number;
  date?: unknown;
  kind?: unknown;
  amount?: unknown;
  cat?: unknown;
  empId?: unknown;
  planId?: unknown;
  sal?: unknown;
  note?: unknown;
  [key: string]: unknown;
}

export interface OldAdvance {
  id: number;
  empId?: unknown;
  date?: unknown;
  amount?: unknown;
  cbId?: unknown;
}

export interface Plan {
  id: number;
  empId?: unknown;
  date?: unknown;
  total?: unknown;
  inst?: unknown;
}

export interface Deduction {
  id: number;
  planId?: unknown;
  empId?: unknown;
  date?: unknown;
  month?: unknown;
  amount?: unknown;
}

// ---------- reading ----------

const TIME_RE = /^([01]\d|2[0-3]):([0-5]\d)$/;

/** Minutes after midnight of an HH:MM time; null for anything else (counts as empty). */
export function timeMinutes(t: unknown): number | null {
  if (typeof t !== 'string') return null;
  const m = TIME_RE.exec(t);
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
}

export function isTimeText(t: unknown): t is string {
  return timeMinutes(t) !== null;
}

/** A finite number from a stored value; 0 otherwise (null, text, Infinity stored as null). */
export function num(x: unknown): number {
  const n = typeof x === 'number' ? x : typeof x === 'string' && x.trim() !== '' ? Number(x) : NaN;
  return Number.isFinite(n) ? n : 0;
}

/** A stored amount when it is a finite number; null otherwise, so it counts nowhere. */
function amountOf(x: unknown): number | null {
  return typeof x === 'number' && Number.isFinite(x) ? x : null;
}

function idOf(x: unknown): number | null {
  if (x === undefined || x === null || x === '') return null;
  const n = Number(x);
  return Number.isFinite(n) ? n : null;
}

function list<T>(x: unknown): readonly T[] {
  return Array.isArray(x) ? (x as T[]) : [];
}

// ---------- spans and minutes ----------

/** Minutes of one span: 0 when either end is empty, across midnight when out is earlier. */
export function spanMinutes(s: { in?: unknown; out?: unknown }): number {
  const a = timeMinutes(s.in);
  const b = timeMinutes(s.out);
  if (a === null || b === null) return 0;
  const d = b - a;
  return d < 0 ? d + 1440 : d;
}

function text(x: unknown): string {
  return typeof x === 'string' ? x : '';
}

/** The spans of a day: its own list, else its older single span, else the standard day. */
export function daySpans(rec: AttendanceDay | undefined): Span[] {
  if (rec && Array.isArray(rec.pairs)) {
    return rec.pairs.map((p: unknown) => {
      const o = p && typeof p === 'object' ? (p as Record<string, unknown>) : {};
      return { in: text(o.in), out: text(o.out) };
    });
  }
  if (rec && typeof rec.in === 'string' && rec.in !== '') return [{ in: rec.in, out: text(rec.out) }];
  return [{ in: STANDARD_IN, out: STANDARD_OUT }];
}

/** Whether the day's spans are the assumed standard day (no spans of its own). */
export function isAssumed(rec: AttendanceDay | undefined): boolean {
  return !(rec && (Array.isArray(rec.pairs) || (typeof rec.in === 'string' && rec.in !== '')));
}

export function dayMinutes(rec: AttendanceDay | undefined): number {
  return daySpans(rec).reduce((s, p) => s + spanMinutes(p), 0);
}

/** Minutes as hours ":" two-digit minutes: 8:00, 10:30. */
export function hoursText(minutes: number): string {
  const m = Math.round(Math.abs(minutes));
  return (minutes < 0 ? '-' : '') + Math.floor(m / 60) + ':' + String(m % 60).padStart(2, '0');
}

// ---------- employment ----------

/** A readable `hired`/`ended`; anything else is no limit. */
function limitDate(x: unknown): string | null {
  return isDateText(x) ? x : null;
}

/** Employed at some time from `a` to `b`. */
export function employedDuring(w: Worker, a: string, b: string): boolean {
  const hired = limitDate(w.hired);
  const ended = limitDate(w.ended);
  return (!hired || hired <= b) && (!ended || ended >= a);
}

/** Not paused and no end of employment before today. */
export function activeToday(w: Worker, today: string): boolean {
  const ended = limitDate(w.ended);
  return !w.off && (!ended || ended >= today);
}

/** The part of `from`..`to` in which he is employed: null when none. */
export function employedSpan(w: Worker, from: string, to: string): { from: string; to: string } | null {
  const hired = limitDate(w.hired);
  const ended = limitDate(w.ended);
  const a = hired && hired > from ? hired : from;
  const b = ended && ended < to ? ended : to;
  return a <= b ? { from: a, to: b } : null;
}

/** Days of `from`..`to` in which he is employed. */
export function employedDays(w: Worker, from: string, to: string): number {
  const s = employedSpan(w, from, to);
  return s ? dayNumber(s.to) - dayNumber(s.from) + 1 : 0;
}

// ---------- indexes (once per array identity) ----------

function grouped<T, K>(keyOf: (r: T) => K | null) {
  const cache = new WeakMap<readonly T[], Map<K, T[]>>();
  return (arr: readonly T[]): Map<K, T[]> => {
    let map = cache.get(arr);
    if (!map) {
      map = new Map();
      for (const r of arr) {
        if (!r || typeof r !== 'object') continue;
        const k = keyOf(r);
        if (k === null) continue;
        const g = map.get(k);
        if (g) g.push(r);
        else map.set(k, [r]);
      }
      cache.set(arr, map);
    }
    return map;
  };
}

const dayIndex = new WeakMap<readonly AttendanceDay[], Map<number, Map<string, AttendanceDay>>>();

/** His attendance by date; of two records for one date the first counts. */
export function daysOf(doc: FactoryDoc, empId: number): ReadonlyMap<string, AttendanceDay> {
  const arr = list<AttendanceDay>(doc.attendance);
  let map = dayIndex.get(arr);
  if (!map) {
    map = new Map();
    for (const r of arr) {
      if (!r || typeof r !== 'object' || typeof r.date !== 'string') continue;
      const e = idOf(r.empId);
      if (e === null) continue;
      let m = map.get(e);
      if (!m) map.set(e, (m = new Map()));
      if (!m.has(r.date)) m.set(r.date, r);
    }
    dayIndex.set(arr, map);
  }
  return map.get(empId) ?? EMPTY_DAYS;
}
const EMPTY_DAYS: ReadonlyMap<string, AttendanceDay> = new Map();

const cashByWorker = grouped<Movement, number>((m) => (m.kind === 'out' ? idOf(m.empId) : null));
const oldByWorker = grouped<OldAdvance, number>((a) => idOf(a.empId));
const plansByWorker = grouped<Plan, number>((p) => idOf(p.empId));
const deductionsByPlan = grouped<Deduction, number>((d) => idOf(d.planId));

export function workerCash(doc: FactoryDoc, empId: number): readonly Movement[] {
  return cashByWorker(list<Movement>(doc.cashbook)).get(empId) ?? [];
}
export function workerPlans(doc: FactoryDoc, empId: number): readonly Plan[] {
  return plansByWorker(list<Plan>(doc.advplan)).get(empId) ?? [];
}
export function planDeductions(doc: FactoryDoc, planId: number): readonly Deduction[] {
  return deductionsByPlan(list<Deduction>(doc.advded)).get(planId) ?? [];
}

// ---------- advances, plans, salary payments ----------

const inRange = (d: unknown, from: string, to: string): d is string => typeof d === 'string' && isDateText(d) && d >= from && d <= to;

/** One advance of his: an older record without `cbId` or a treasury advance outside any plan. */
export interface AdvanceRef {
  source: 'advances' | 'cashbook';
  id: number;
  date: string;
  amount: number;
}

/** His advances dated from `from` to `to`: the older list first, then treasury order. */
export function workerAdvances(doc: FactoryDoc, empId: number, from: string, to: string): AdvanceRef[] {
  const out: AdvanceRef[] = [];
  for (const a of oldByWorker(list<OldAdvance>(doc.advances)).get(empId) ?? []) {
    const amount = amountOf(a.amount);
    if (a.cbId !== undefined && a.cbId !== null) continue;
    if (amount !== null && inRange(a.date, from, to)) out.push({ source: 'advances', id: a.id, date: a.date, amount });
  }
  for (const m of workerCash(doc, empId)) {
    const amount = amountOf(m.amount);
    if (m.cat !== CAT_ADVANCE || (m.planId !== undefined && m.planId !== null)) continue;
    if (amount !== null && inRange(m.date, from, to)) out.push({ source: 'cashbook', id: m.id, date: m.date, amount });
  }
  return out;
}

/** Remaining of a plan, rounded to hundredths so a repaid loan reads 0. */
export function planRemaining(doc: FactoryDoc, plan: Plan): number {
  const paid = planDeductions(doc, plan.id).reduce((s, d) => s + (amountOf(d.amount) ?? 0), 0);
  return Math.max(0, roundHalfUp(num(plan.total) - paid));
}

/** Deductions of his plans booked for `month` (YYYY-MM). */
export function monthDeductions(doc: FactoryDoc, empId: number, month: string): Deduction[] {
  const out: Deduction[] = [];
  for (const p of workerPlans(doc, empId)) for (const d of planDeductions(doc, p.id)) if (d.month === month) out.push(d);
  return out;
}

/**
 * The plan shown on his slip: the first one not yet repaid, else one deducted in this month
 * (so the month's deduction can still be undone); none → a new plan may be granted.
 */
export function planInUse(doc: FactoryDoc, empId: number, month: string): Plan | undefined {
  const plans = workerPlans(doc, empId);
  return plans.find((p) => planRemaining(doc, p) > 0) ?? plans.find((p) => planDeductions(doc, p.id).some((d) => d.month === month));
}

/**
 * His salary payments that settle the period: by the period start they carry (`sal`), which a
 * later change of date in the treasury keeps; else by their date.
 */
export function salaryPayments(doc: FactoryDoc, empId: number, from: string, to: string): Movement[] {
  return workerCash(doc, empId).filter((m) => {
    if (m.cat !== CAT_SALARY || amountOf(m.amount) === null) return false;
    return isDateText(m.sal) ? m.sal >= from && m.sal <= to : inRange(m.date, from, to);
  });
}

// ---------- the pay row ----------

export interface PayRow {
  worker: Worker;
  salary: number;
  /** days of the period in which he is employed */
  employedDays: number;
  base: number;
  overtimeMinutes: number;
  overtimePay: number;
  shortMinutes: number;
  shortDeduction: number;
  absentDays: number;
  halfDays: number;
  absenceDeduction: number;
  advances: AdvanceRef[];
  advanceTotal: number;
  paid: number;
  payments: Movement[];
  tagged: Movement[];
  plan?: Plan;
  planDeductions: readonly Deduction[];
  remaining: number;
  instalment: number;
  net: number;
}

export interface PayOptions {
  /** "خصم أيام الغياب" */
  deductAbsence: boolean;
  /** a month period pays the monthly salary to whoever is employed the whole month */
  month: boolean;
}

/** A worker's salary: a readable number, else 0. */
export function workerSalary(w: Worker): number {
  return num(w.salary);
}

/** His worked time from `from` to `to`, over the days he is employed in it. */
export interface WorkTime {
  /** days of the span in which he is employed */
  employed: number;
  /** days of the span */
  days: number;
  overtimeMinutes: number;
  shortMinutes: number;
  absentDays: number;
  halfDays: number;
}

export function workTime(doc: FactoryDoc, w: Worker, from: string, to: string): WorkTime {
  const span = employedSpan(w, from, to);
  const t: WorkTime = { employed: 0, days: dayNumber(to) - dayNumber(from) + 1, overtimeMinutes: 0, shortMinutes: 0, absentDays: 0, halfDays: 0 };
  if (!span) return t;
  t.employed = dayNumber(span.to) - dayNumber(span.from) + 1;
  // His records (a few hundred over years) compared as text: no date list is built.
  for (const [date, rec] of daysOf(doc, w.id)) {
    if (date < span.from || date > span.to) continue;
    if (rec.absent) t.absentDays++;
    else if (rec.half) t.halfDays++;
    else {
      const diff = dayMinutes(rec) - STANDARD_MINUTES;
      if (diff > 0) t.overtimeMinutes += diff;
      else t.shortMinutes -= diff;
    }
  }
  return t;
}

/** Base for the span: the monthly salary for a whole month employed throughout, else salary ÷ 30 a day employed. */
export function basePay(salary: number, t: WorkTime, month: boolean): number {
  return month && t.employed === t.days ? salary : (salary / MONTH_DAYS) * t.employed;
}

/** Overtime pay and short-time deduction at 1.5 of the hourly rate. */
export function timePay(salary: number, t: WorkTime): { overtime: number; short: number } {
  const rate = salary / MONTH_DAYS / 8;
  return { overtime: (t.overtimeMinutes / 60) * HOUR_FACTOR * rate, short: (t.shortMinutes / 60) * HOUR_FACTOR * rate };
}

/** The pay of one worker for `from`..`to`. */
export function payRow(doc: FactoryDoc, w: Worker, from: string, to: string, opts: PayOptions): PayRow {
  const salary = workerSalary(w);
  const t = workTime(doc, w, from, to);
  const employed = t.employed;
  const over = t.overtimeMinutes;
  const short = t.shortMinutes;
  const absent = t.absentDays;
  const half = t.halfDays;
  const base = basePay(salary, t, opts.month);
  const { overtime: overtimePay, short: shortDeduction } = timePay(salary, t);
  const absenceDeduction = (absent + half / 2) * (salary / MONTH_DAYS);
  const advances = workerAdvances(doc, w.id, from, to);
  const advanceTotal = advances.reduce((s, a) => s + a.amount, 0);
  const payments = salaryPayments(doc, w.id, from, to);
  const paid = payments.reduce((s, m) => s + (amountOf(m.amount) ?? 0), 0);
  const tagged = payments.filter((m) => m.sal === from);
  const month = from.slice(0, 7);
  const plan = planInUse(doc, w.id, month);
  const instalment = monthDeductions(doc, w.id, month).reduce((s, d) => s + (amountOf(d.amount) ?? 0), 0);
  const net = base + overtimePay - shortDeduction - (opts.deductAbsence ? absenceDeduction : 0) - advanceTotal - instalment;
  return {
    worker: w,
    salary,
    employedDays: employed,
    base,
    overtimeMinutes: over,
    overtimePay,
    shortMinutes: short,
    shortDeduction,
    absentDays: absent,
    halfDays: half,
    absenceDeduction,
    advances,
    advanceTotal,
    paid,
    payments,
    tagged,
    plan,
    planDeductions: plan ? planDeductions(doc, plan.id) : [],
    remaining: plan ? planRemaining(doc, plan) : 0,
    instalment,
    net,
  };
}

export function workersOf(doc: FactoryDoc): readonly Worker[] {
  return workersIn(doc.employees);
}

/** The readable records of a stored list of workers. */
export function workersIn(employees: unknown): readonly Worker[] {
  return list<Worker>(employees).filter((w) => w && typeof w === 'object');
}

/** Workers on the payroll of `from`..`to`: not paused and employed at some time in it. */
export function payrollWorkers(doc: FactoryDoc, from: string, to: string): Worker[] {
  return workersOf(doc).filter((w) => !w.off && employedDuring(w, from, to));
}

export interface Payroll {
  rows: PayRow[];
  base: number;
  overtime: number;
  short: number;
  instalments: number;
  advances: number;
  net: number;
}

/** Every worker's pay for the period and the totals of the pay card. */
export function payroll(doc: FactoryDoc, from: string, to: string, opts: PayOptions): Payroll {
  const rows = payrollWorkers(doc, from, to).map((w) => payRow(doc, w, from, to, opts));
  const sum = (f: (r: PayRow) => number) => rows.reduce((s, r) => s + f(r), 0);
  return {
    rows,
    base: sum((r) => r.base),
    overtime: sum((r) => r.overtimePay),
    short: sum((r) => r.shortDeduction),
    instalments: sum((r) => r.instalment),
    advances: sum((r) => r.advanceTotal),
    net: sum((r) => r.net),
  };
}

/** The date of a treasury movement written for the period: today inside it, else its last day. */
export function movementDate(from: string, to: string, today: string): string {
  return today >= from && today <= to ? today : to;
}

/** The earliest month of the salaries section: the first hiring month when before this month. */
export function earliestMonth(doc: FactoryDoc, today: string): string {
  const current = today.slice(0, 7);
  let first = current;
  for (const w of workersOf(doc)) {
    const h = limitDate(w.hired);
    if (h && h.slice(0, 7) < first) first = h.slice(0, 7);
  }
  return first;
}
