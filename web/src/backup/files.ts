// Backup files: their names, when the next one is due, and reading one back.
import { asDoc, own } from '../data/merge';
import type { FactoryDoc } from '../data/types';

const DAY_MS = 24 * 60 * 60 * 1000;

/** Files and pasted texts above this are refused before they are read. */
export const MAX_BACKUP_BYTES = 256 * 1024 * 1024;

/** The reminder interval when `bk.days` is absent or 0. */
export const DEFAULT_BACKUP_DAYS = 7;

export const BAD_BACKUP = 'الملف أو النص مش نسخة صحيحة';

/** The UTC date, YYYY-MM-DD. */
export const utcDate = (now: Date): string => now.toISOString().slice(0, 10);

/** The UTC time to the second with ":" and "." made "-": 2026-12-19T02-35-37. */
export const utcStamp = (now: Date): string => now.toISOString().slice(0, 19).replace(/[:.]/g, '-');

export const backupFileName = (now: Date): string => `backup-${utcDate(now)}.json`;

export const beforeDeleteFileName = (section: string, now: Date): string =>
  `backup-before-delete-${section}-${utcStamp(now)}.json`;

export const beforeMergeFileName = (now: Date): string => `backup-before-merge-${utcStamp(now)}.json`;

/** The backup file's content: exactly the document, compact. */
export const backupText = (doc: FactoryDoc): string => JSON.stringify(doc);

/**
 * Whole days since `bk.last`, rounded down; null when there is none. A `last` that is no time,
 * or one that lies ahead (a clock set wrong once), counts as none: otherwise it would never be due.
 */
export function daysSinceBackup(doc: FactoryDoc, now: Date): number | null {
  const last = doc.bk?.last;
  if (typeof last !== 'string' || last === '') return null;
  const t = Date.parse(last);
  if (!Number.isFinite(t) || t > now.getTime()) return null;
  return Math.floor((now.getTime() - t) / DAY_MS);
}

/** The reminder interval in days: `bk.days`, or 7 when absent, 0 or unusable. */
export function backupDays(doc: FactoryDoc): number {
  const n = Number(doc.bk?.days);
  return Number.isFinite(n) && n > 0 ? n : DEFAULT_BACKUP_DAYS;
}

export function isBackupDue(doc: FactoryDoc, now: Date): boolean {
  const days = daysSinceBackup(doc, now);
  return days === null || days >= backupDays(doc);
}

/** `bk` after a backup was written at `now`: the other settings stay. */
export function markBackedUp(doc: FactoryDoc, now: Date): FactoryDoc {
  return { ...doc, bk: { ...doc.bk, last: now.toISOString() } };
}

/**
 * The document of a backup text: a wrapper of kind "quill-backup" (its `data`), an object with
 * `app` (its `app`), or the document itself; it must hold the arrays `invoices` and `customers`.
 * A byte-order mark and surrounding white space are ignored. Null for anything else.
 */
export function parseBackup(text: string): Record<string, unknown> | null {
  if (typeof text !== 'string' || text.length > MAX_BACKUP_BYTES) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text.replace(/^\uFEFF/, '').trim());
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return null;
  const outer = asDoc(parsed);
  let inner: unknown = outer;
  if (own(outer, 'kind') === 'quill-backup') inner = own(outer, 'data');
  else if (Object.hasOwn(outer, 'app')) inner = own(outer, 'app');
  if (typeof inner !== 'object' || inner === null || Array.isArray(inner)) return null;
  const doc = inner as Record<string, unknown>;
  if (!Array.isArray(own(doc, 'invoices')) || !Array.isArray(own(doc, 'customers'))) return null;
  return doc;
}
