// @vitest-environment jsdom
// The five kinds as an owner's own program saves them: committed UTF-8 CSV sources, turned by
// LibreOffice into a typed workbook (phones lose their 0, dates become serials), an .ods and a
// re-saved CSV, and by iconv into Windows-1256. Workbook and CSVs import exactly the records of
// the source; the .ods is unreadable.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { planFile, runPlans } from './flow';
import { IMPORT_KINDS } from './headers';
import { readSpreadsheet, UnreadableFile } from './read';

const SOURCES = path.join(__dirname, 'testdata', 'sources');
const dir = mkdtempSync(path.join(tmpdir(), 'zelvar-sources-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const KIND_OF: Record<string, (typeof IMPORT_KINDS)[number]> = {
  'العملاء': 'customers',
  'الموردين': 'suppliers',
  'الأصناف': 'types',
  'الخزنة': 'cash',
  'كشف حساب': 'stmt',
};
const NAMES = Object.keys(KIND_OF);

function soffice(args: string[]) {
  execFileSync('soffice', ['-env:UserInstallation=file://' + path.join(dir, 'profile'), '--headless', ...args], { cwd: dir, stdio: 'pipe', timeout: 180_000 });
}

/** Every kind of every file over one document, in kind order: what would be added. */
async function importAll(files: { bytes: Uint8Array; name: string }[]): Promise<FactoryDoc> {
  let doc: FactoryDoc = { ...normalizeDoc({}), next: 1 };
  const plans = [];
  for (const f of files) {
    const sheets = await readSpreadsheet(f.bytes, f.name);
    const kind = KIND_OF[f.name.replace(/\.[^.]*$/, '')];
    const plan = planFile(sheets, kind);
    if ('error' in plan) throw new Error(f.name + ': ' + plan.error);
    plans.push(...plan.plans);
  }
  plans.sort((a, b) => IMPORT_KINDS.indexOf(a.kind) - IMPORT_KINDS.indexOf(b.kind));
  doc = runPlans(doc, plans).doc;
  return doc;
}

const read = (folder: string, ext: string) => NAMES.map((n) => ({ name: n + ext, bytes: new Uint8Array(readFileSync(path.join(folder, n + ext))) }));

describe('sources through LibreOffice and iconv', () => {
  mkdirSync(path.join(dir, 'src'));
  for (const n of NAMES) copyFileSync(path.join(SOURCES, n + '.csv'), path.join(dir, 'src', n + '.csv'));
  const csvIn = NAMES.map((n) => path.join(dir, 'src', n + '.csv'));

  it('import the same records from the source, the typed workbook and the CSVs; not from the .ods', async () => {
    const expected = await importAll(read(path.join(dir, 'src'), '.csv'));
    const pick = (d: FactoryDoc) => ({ customers: d.customers, suppliers: d.suppliers, types: d.types, cashbook: d.cashbook, xst: d.xst, next: d.next });
    expect(pick(expected)).toMatchObject({ customers: [{ name: 'مؤسسة النور', phone: '01001234567', opening: 2500 }, { name: 'ورشة الأمل' }, { name: 'محمد "الكبير"' }] });
    expect(expected.cashbook).toHaveLength(3);
    expect(expected.xst).toHaveLength(2);

    // typed: numbers and dates detected
    const filter = 'CSV:44,34,76,1,,0,false,false,true';
    soffice(['--infilter=' + filter, '--convert-to', 'xlsx', '--outdir', path.join(dir, 'xlsx'), ...csvIn]);
    soffice(['--infilter=' + filter, '--convert-to', 'ods', '--outdir', path.join(dir, 'ods'), ...csvIn]);
    soffice(['--infilter=' + filter, '--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76,1', '--outdir', path.join(dir, 'csv'), ...csvIn]);
    mkdirSync(path.join(dir, 'cp1256'));
    for (const n of NAMES) writeFileSync(path.join(dir, 'cp1256', n + '.csv'), execFileSync('iconv', ['-f', 'UTF-8', '-t', 'WINDOWS-1256', path.join(dir, 'src', n + '.csv')]));
    expect(readdirSync(path.join(dir, 'xlsx'))).toHaveLength(5);

    // the workbook really is typed: the phone cell lost its 0 and the date is a serial
    const customers = await readSpreadsheet(new Uint8Array(readFileSync(path.join(dir, 'xlsx', 'العملاء.xlsx'))), 'x.xlsx');
    expect(customers[0].rows[2][1]).toBe('1001234567');
    const cash = await readSpreadsheet(new Uint8Array(readFileSync(path.join(dir, 'xlsx', 'الخزنة.xlsx'))), 'x.xlsx');
    expect(cash[0].rows[1][0]).toMatch(/^\d{5}$/);

    for (const [folder, ext] of [['xlsx', '.xlsx'], ['csv', '.csv'], ['cp1256', '.csv']] as const) expect(pick(await importAll(read(path.join(dir, folder), ext)))).toEqual(pick(expected));
    for (const f of read(path.join(dir, 'ods'), '.ods')) await expect(readSpreadsheet(f.bytes, f.name)).rejects.toBeInstanceOf(UnreadableFile);
  }, 300_000);
});
