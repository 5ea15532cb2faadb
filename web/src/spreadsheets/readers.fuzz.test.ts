// @vitest-environment jsdom
// Damaged files of every kind: mutations of real workbooks and random bytes give sheets or the
// unreadable (or too large) error, never another exception, each quickly.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { readSpreadsheet, TooLarge, UnreadableFile } from './read';
import { deflatedZip } from './testZip';
import { writeXlsx } from './xlsx';

/** mulberry32: the same cases on every run. */
function random(variant: number) {
  let a = variant >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const enc = new TextEncoder();
const LIMITS = { fileBytes: 1 << 20, partBytes: 1 << 20, totalBytes: 2 << 20, cells: 200_000, rows: 20_000 };

/** A workbook of one deflated sheet part, so that inflating is fuzzed too. */
const deflatedSheet = () =>
  deflatedZip([{ name: 'xl/worksheets/sheet1.xml', data: enc.encode('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>' + '<row><c t="inlineStr"><is><t>علي</t></is></c><c><v>12</v></c></row>'.repeat(40) + '</sheetData></worksheet>') }]);

const FIXTURES: [string, Uint8Array][] = [
  ['libreoffice.xlsx', new Uint8Array(readFileSync(path.join(__dirname, 'testdata', 'libreoffice.xlsx')))],
  ['template.xlsx', writeXlsx([{ name: 'الخزنة', rows: [['التاريخ', 'النوع', 'المبلغ'], ['2026-11-01', 'قبض', '500']] }, { name: 'x', rows: [['a']] }])],
  ['deflated.xlsx', deflatedSheet()],
  ['rows.csv', enc.encode('الاسم;التليفون\n"علي; الكبير";0100\nمنى;0111\n')],
];

function mutate(src: Uint8Array, rnd: () => number): Uint8Array {
  const b = src.slice();
  const kind = Math.floor(rnd() * 5);
  const at = () => Math.floor(rnd() * b.length);
  if (kind === 0) for (let i = 0, n = 1 + Math.floor(rnd() * 8); i < n; i++) b[at()] ^= 1 << Math.floor(rnd() * 8);
  else if (kind === 1) return b.subarray(0, at());
  else if (kind === 2) {
    // a count, offset or size field overwritten by a large or small number
    const p = at();
    const v = rnd() < 0.5 ? 0xffffffff : Math.floor(rnd() * 0x10000);
    for (let i = 0; i < 4 && p + i < b.length; i++) b[p + i] = (v >>> (8 * i)) & 0xff;
  } else if (kind === 3) for (let i = 0, p = at(), n = Math.floor(rnd() * 64); i < n && p + i < b.length; i++) b[p + i] = Math.floor(rnd() * 256);
  else {
    // the end record's fields: entries, directory size, directory offset
    const end = b.length - 22;
    if (end > 0) {
      const field = [8, 10, 12, 16][Math.floor(rnd() * 4)];
      b[end + field] = Math.floor(rnd() * 256);
      b[end + field + 1] = Math.floor(rnd() * 256);
    }
  }
  return b;
}

async function readOrRefuse(bytes: Uint8Array, name: string): Promise<string> {
  const t = performance.now();
  try {
    const sheets = await readSpreadsheet(bytes, name, LIMITS);
    for (const s of sheets) expect(s.rows.every((r) => r.every((c) => typeof c === 'string'))).toBe(true);
    return 'sheets';
  } catch (e) {
    if (!(e instanceof UnreadableFile || e instanceof TooLarge)) throw e;
    return e instanceof TooLarge ? 'too large' : 'unreadable';
  } finally {
    expect(performance.now() - t).toBeLessThan(1000);
  }
}

describe('damaged files', () => {
  it.each(FIXTURES)('mutations of %s', async (name, src) => {
    const rnd = random(name.length * 7919);
    const seen = new Set<string>();
    for (let i = 0; i < 600; i++) seen.add(await readOrRefuse(mutate(src, rnd), name));
    // the mutations reach both outcomes, or the test proves nothing
    expect(seen.has('sheets')).toBe(true);
    if (name.endsWith('.xlsx')) expect(seen.has('unreadable')).toBe(true);
  }, 60_000);

  it('random bytes, with and without the ZIP signature', async () => {
    const rnd = random(42);
    for (let i = 0; i < 600; i++) {
      const b = new Uint8Array(Math.floor(rnd() * 4096));
      for (let j = 0; j < b.length; j++) b[j] = Math.floor(rnd() * 256);
      if (i % 2 === 0) b.set([0x50, 0x4b].slice(0, b.length));
      await readOrRefuse(b, 'random.csv');
    }
  }, 60_000);
});
