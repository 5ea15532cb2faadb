// @vitest-environment jsdom
// The workbooks we write, checked by real tools: unzip's archive test, xmllint on every part,
// and LibreOffice reading every sheet back as CSV and re-saving the workbook as its own .xlsx.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { parseCsv } from './csv';
import { readXlsx, writeXlsx } from './xlsx';
import { IMPORT_LIMITS } from './read';

const dir = mkdtempSync(path.join(tmpdir(), 'zelvar-sheets-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const SHEETS = [
  { name: 'العملاء', rows: [['الاسم', 'التليفون', 'الرصيد'], ['(مثال) أحمد <b> & "شركاه"', '01001234567', '1500']] },
  { name: 'كشف حساب', rows: [['الاسم', 'النوع', 'التاريخ'], ['(مثال) أحمد', 'عميل', '2026-10-01']] },
];

function soffice(args: string[]) {
  // its own profile, so parallel runs and a user's LibreOffice do not meet
  execFileSync('soffice', ['-env:UserInstallation=file://' + path.join(dir, 'profile'), '--headless', ...args], { cwd: dir, stdio: 'pipe', timeout: 120_000 });
}

describe('written workbooks and real tools', () => {
  const file = path.join(dir, 'book.xlsx');
  writeFileSync(file, writeXlsx(SHEETS));

  it('passes unzip -t and xmllint', () => {
    expect(execFileSync('unzip', ['-t', file]).toString()).toContain('No errors detected');
    const parts = execFileSync('unzip', ['-Z1', file]).toString().trim().split('\n');
    expect(parts).toEqual(['[Content_Types].xml', '_rels/.rels', 'xl/workbook.xml', 'xl/_rels/workbook.xml.rels', 'xl/worksheets/sheet1.xml', 'xl/worksheets/sheet2.xml']);
    for (const p of parts) execFileSync('sh', ['-c', 'unzip -p "$0" "$1" | xmllint --noout -', file, p.replace(/\[/g, '\\[').replace(/\]/g, '\\]')]);
  });

  it('reads back in LibreOffice: every sheet as CSV, and its own .xlsx as we read ours', async () => {
    soffice(['--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1', '--outdir', path.join(dir, 'csv'), file]);
    const csvs = readdirSync(path.join(dir, 'csv')).sort();
    expect(csvs).toEqual(['book-كشف حساب.csv', 'book-العملاء.csv'].sort());
    for (const s of SHEETS) expect(parseCsv(readFileSync(path.join(dir, 'csv', 'book-' + s.name + '.csv'), 'utf8'), ',')).toEqual(s.rows);

    soffice(['--convert-to', 'xlsx', '--outdir', path.join(dir, 'resaved'), file]);
    const again = await readXlsx(new Uint8Array(readFileSync(path.join(dir, 'resaved', 'book.xlsx'))), IMPORT_LIMITS);
    expect(again.map((s) => ({ name: s.name, rows: s.rows }))).toEqual(SHEETS);
  }, 180_000);
});
