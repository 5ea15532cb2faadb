import { describe, expect, it } from 'vitest';
import type { FactoryDoc } from '../data/types';
import { backupFileName, beforeDeleteFileName, beforeMergeFileName, daysSinceBackup, isBackupDue, parseBackup } from './files';

const doc = (bk?: FactoryDoc['bk']): FactoryDoc =>
  ({ next: 1, customers: [], suppliers: [], types: [], invoices: [], receipts: [], purchases: [], payouts: [], cashbook: [], ...(bk ? { bk } : {}) }) as FactoryDoc;

describe('backup file names', () => {
  // 00:30 on 20 December in Cairo is still the 19th in UTC.
  const pastMidnightInCairo = new Date('2026-12-19T22:30:05.123Z');

  it('use the UTC date and the UTC time with colons and points made hyphens', () => {
    expect(backupFileName(pastMidnightInCairo)).toBe('backup-2026-12-19.json');
    expect(beforeDeleteFileName('customers', pastMidnightInCairo)).toBe('backup-before-delete-customers-2026-12-19T22-30-05.json');
    expect(beforeMergeFileName(pastMidnightInCairo)).toBe('backup-before-merge-2026-12-19T22-30-05.json');
  });
});

describe('due', () => {
  const now = new Date('2026-12-19T12:00:00Z');
  const hoursAgo = (h: number) => new Date(now.getTime() - h * 3600_000).toISOString();
  it.each([
    ['never backed up', undefined, null, true],
    ['6 days 23 hours ago, every 7 days', { last: hoursAgo(6 * 24 + 23) }, 6, false],
    ['7 days ago', { last: hoursAgo(7 * 24) }, 7, true],
    ['days 0 means 7', { days: 0, last: hoursAgo(6 * 24) }, 6, false],
    ['every day, 25 hours ago', { days: 1, last: hoursAgo(25) }, 1, true],
    ['every 30 days, 29 days ago', { days: 30, last: hoursAgo(29 * 24) }, 29, false],
    ['a last that is no time counts as none', { last: 'yesterday' }, null, true],
    ['a last in the future counts as none', { last: hoursAgo(-48) }, null, true],
  ])('%s', (_what, bk, days, due) => {
    expect(daysSinceBackup(doc(bk), now)).toBe(days);
    expect(isBackupDue(doc(bk), now)).toBe(due);
  });
});

describe('parseBackup', () => {
  const body = { invoices: [{ id: 1 }], customers: [] };
  it.each([
    ['the document itself, with white space', ' \n' + JSON.stringify(body) + '\n ', body],
    ['a byte-order mark', '\uFEFF' + JSON.stringify(body), body],
    ['a quill-backup wrapper', JSON.stringify({ kind: 'quill-backup', data: body }), body],
    ['an object with app', JSON.stringify({ app: body, v: 3 }), body],
    ['not JSON', 'hello', null],
    ['truncated', JSON.stringify(body).slice(0, -3), null],
    ['an array', JSON.stringify([body]), null],
    ['no invoices array', JSON.stringify({ customers: [], invoices: {} }), null],
    ['no customers', JSON.stringify({ invoices: [] }), null],
    ['a wrapper without data', JSON.stringify({ kind: 'quill-backup' }), null],
    ['UTF-16 read as text', String.fromCharCode(0xfffd, 0xfffd) + [...JSON.stringify(body)].join('\0'), null],
  ])('%s', (_what, text, expected) => {
    expect(parseBackup(text)).toEqual(expected);
  });

  it('keeps a "__proto__" key as plain data', () => {
    const parsed = parseBackup('{"invoices":[],"customers":[],"__proto__":{"polluted":1}}')!;
    expect(Object.getPrototypeOf(parsed)).toBe(Object.prototype);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(Object.hasOwn(parsed, '__proto__')).toBe(true);
  });
});
