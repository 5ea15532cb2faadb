// Changes to the worker register and to attendance days. Each is a pure function of the
// document it is applied to, so a replay after a save conflict decides again on the newer copy.
import { isDateText } from '../data/calendar';
import { normalizeDigits } from '../data/document';
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { daySpans, daysOf, isTimeText, STANDARD_IN, type AttendanceDay, type Span, type Worker } from './pay';

/**
 * An amount typed by the user: Arabic-Indic digits and "٫" read, thousands commas dropped.
 * null when it is not a finite number.
 */
export function readAmount(typed: string): number | null {
  const t = normalizeDigits(typed).replace(/٫/g, '.').replace(/[,،٬\s]/g, '');
  if (t === '' || !/^[-+]?(\d+\.?\d*|\.\d+)$/.test(t)) return null;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}

/** The salary box: empty is 0; otherwise a number of 0 or more, else null (blocks the button). */
export function readSalary(typed: string): number | null {
  if (normalizeDigits(typed).trim() === '') return 0;
  const n = readAmount(typed);
  return n !== null && n >= 0 ? n : null;
}

export interface WorkerInput {
  name: string;
  title: string;
  salary: string;
  hired: string;
}

export function canSaveWorker(w: WorkerInput): boolean {
  return w.name.trim() !== '' && readSalary(w.salary) !== null;
}

function employees(doc: FactoryDoc): Worker[] {
  return Array.isArray(doc.employees) ? (doc.employees as Worker[]) : [];
}

function nextId(doc: FactoryDoc): number {
  const n = Number(doc.next);
  return Number.isFinite(n) && n >= 1 ? Math.floor(n) : 1;
}

export function addWorker(input: WorkerInput): Change {
  return (doc) => {
    const salary = readSalary(input.salary);
    if (!canSaveWorker(input) || salary === null) return doc;
    const id = nextId(doc);
    const w: Record<string, unknown> = { id, name: input.name.trim(), title: input.title.trim(), salary };
    if (isDateText(input.hired)) w.hired = input.hired;
    return { ...doc, employees: [...employees(doc), w as unknown as Worker] as FactoryDoc['employees'], next: id + 1 };
  };
}

function patchWorker(doc: FactoryDoc, id: number, patch: (w: Worker) => Worker): FactoryDoc {
  const list = employees(doc);
  const i = list.findIndex((w) => w && w.id === id);
  if (i < 0) return doc;
  const next = list.slice();
  next[i] = patch(list[i]);
  return { ...doc, employees: next as FactoryDoc['employees'] };
}

export function editWorker(id: number, input: WorkerInput): Change {
  return (doc) => {
    const salary = readSalary(input.salary);
    if (!canSaveWorker(input) || salary === null) return doc;
    return patchWorker(doc, id, (w) => {
      const out: Worker = { ...w, name: input.name.trim(), title: input.title.trim(), salary };
      if (isDateText(input.hired)) out.hired = input.hired;
      else delete out.hired;
      return out;
    });
  };
}

export function setPaused(id: number, off: boolean): Change {
  return (doc) =>
    patchWorker(doc, id, (w) => {
      const out = { ...w };
      if (off) out.off = true;
      else delete out.off;
      return out;
    });
}

/** Sets (a date) or removes (null) the end of his employment. */
export function setEnded(id: number, ended: string | null): Change {
  return (doc) => {
    if (ended !== null && !isDateText(ended)) return doc;
    return patchWorker(doc, id, (w) => {
      const out = { ...w };
      if (ended === null) delete out.ended;
      else out.ended = ended;
      return out;
    });
  };
}

/** Removes him and his attendance; his treasury movements stay. */
export function deleteWorker(id: number): Change {
  return (doc) => {
    const list = employees(doc);
    if (!list.some((w) => w && w.id === id)) return doc;
    const out: FactoryDoc = { ...doc, employees: list.filter((w) => !w || w.id !== id) as FactoryDoc['employees'] };
    const att = Array.isArray(doc.attendance) ? (doc.attendance as AttendanceDay[]) : [];
    if (att.some((a) => a && Number(a.empId) === id)) out.attendance = att.filter((a) => !a || Number(a.empId) !== id) as FactoryDoc['attendance'];
    return out;
  };
}

// ---------- attendance ----------

type DayPatch = (rec: AttendanceDay | undefined) => Record<string, unknown>;

/**
 * Writes his day: the change is merged into the record of that date (the first, should there be
 * two), or a new record takes `next`. Keys set to undefined are removed.
 */
export function writeDay(empId: number, date: string, patch: DayPatch): Change {
  return (doc) => {
    if (!isDateText(date)) return doc;
    const rec = daysOf(doc, empId).get(date);
    const changes = patch(rec);
    if (!Object.keys(changes).length) return doc;
    const att = Array.isArray(doc.attendance) ? (doc.attendance as AttendanceDay[]) : [];
    if (rec) {
      const i = att.indexOf(rec);
      const merged: Record<string, unknown> = { ...rec, ...changes };
      for (const k of Object.keys(changes)) if (changes[k] === undefined) delete merged[k];
      const next = att.slice();
      next[i] = merged as AttendanceDay;
      return { ...doc, attendance: next as FactoryDoc['attendance'] };
    }
    const id = nextId(doc);
    const fresh: Record<string, unknown> = { id, empId, date };
    for (const k of Object.keys(changes)) if (changes[k] !== undefined) fresh[k] = changes[k];
    return { ...doc, attendance: [...att, fresh as AttendanceDay] as FactoryDoc['attendance'], next: id + 1 };
  };
}

const spansOf = (rec: AttendanceDay | undefined): Span[] => daySpans(rec).map((s) => ({ in: s.in, out: s.out }));

/**
 * One time of one span changed: the whole list of spans is written, the assumed standard day
 * included. Text that is not HH:MM changes nothing; an emptied box stores an empty time.
 */
export function setTime(empId: number, date: string, index: number, end: 'in' | 'out', value: string): Change {
  const v = normalizeDigits(value).trim();
  if (v !== '' && !isTimeText(v)) return (doc) => doc;
  return writeDay(empId, date, (rec) => {
    const pairs = spansOf(rec);
    if (index < 0 || index >= pairs.length) return {};
    pairs[index] = { ...pairs[index], [end]: v };
    return { pairs, in: undefined, out: undefined };
  });
}

/** A new span from the previous span's out (09:00 when none), open at its end. */
export function addSpan(empId: number, date: string): Change {
  return writeDay(empId, date, (rec) => {
    const pairs = spansOf(rec);
    const last = pairs[pairs.length - 1]?.out;
    pairs.push({ in: last && isTimeText(last) ? last : STANDARD_IN, out: '' });
    return { pairs, in: undefined, out: undefined };
  });
}

export function removeSpan(empId: number, date: string, index: number): Change {
  return writeDay(empId, date, (rec) => {
    const pairs = spansOf(rec);
    if (pairs.length < 2 || index < 0 || index >= pairs.length) return {};
    pairs.splice(index, 1);
    return { pairs, in: undefined, out: undefined };
  });
}

/** "غ"/"غياب": the whole day absent. */
export function markAbsent(empId: number, date: string): Change {
  return writeDay(empId, date, () => ({ absent: true, half: undefined }));
}

/** "إلغاء الغياب": present again, his spans kept. */
export function clearAbsent(empId: number, date: string): Change {
  return writeDay(empId, date, () => ({ absent: undefined }));
}

/** "↺": back to the standard day; an older single span goes too, or it would return. */
export function resetDay(empId: number, date: string): Change {
  return writeDay(empId, date, () => ({ absent: undefined, half: undefined, pairs: undefined, in: undefined, out: undefined }));
}
