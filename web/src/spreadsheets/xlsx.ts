// Reading .xlsx workbooks into sheets of cell texts, and writing plain workbooks of text cells.
import { readXml } from './xml';
import { readZip, UnreadableFile, TooLarge, writeZip, type ZipLimits } from './zip';

export interface Sheet {
  name: string;
  /** cell texts; a missing cell is '' */
  rows: string[][];
  /** serial day numbers count from 1904 (old Mac workbooks) */
  date1904?: boolean;
}

export interface ReadLimits extends ZipLimits {
  /** cells of all sheets together, empty ones inside a row included */
  cells: number;
  /** highest row number a sheet may use */
  rows: number;
}

const REL_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

function partText(bytes: Uint8Array): string {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new UnreadableFile('part is not UTF-8');
  }
}

/** Column number of a reference's letters: A=1 … Z=26, AA=27; 0 when there are none. */
export function columnOf(ref: string): number {
  let n = 0;
  for (const ch of ref) {
    const c = ch.charCodeAt(0);
    if (c >= 65 && c <= 90) n = n * 26 + (c - 64);
    else if (c >= 97 && c <= 122) n = n * 26 + (c - 96);
    else break;
    if (n > 1e6) return n;
  }
  return n;
}

function rowOf(ref: string | undefined): number {
  const m = /(\d+)$/.exec(ref ?? '');
  return m ? Number(m[1]) : 0;
}

const natural = (a: string, b: string) => a.localeCompare(b, 'en', { numeric: true });

/** The string items: each the text of its runs, phonetic runs left out. */
function sharedStrings(text: string): string[] {
  const out: string[] = [];
  let inItem = false, phonetic = 0, inT = 0, cur = '';
  readXml(text, {
    open(name) {
      if (name === 'si') {
        inItem = true;
        cur = '';
      } else if (name === 'rPh') phonetic++;
      else if (name === 't') inT++;
    },
    close(name) {
      if (name === 'si') {
        out.push(cur);
        inItem = false;
      } else if (name === 'rPh') phonetic--;
      else if (name === 't') inT--;
    },
    text(t) {
      if (inItem && inT && !phonetic) cur += t;
    },
  });
  return out;
}

/** The workbook's sheets (name and relationship id) and whether it counts days from 1904. */
function workbookSheets(text: string): { sheets: { name: string; id: string }[]; date1904: boolean } {
  const sheets: { name: string; id: string }[] = [];
  const relPrefixes = new Set<string>();
  let date1904 = false;
  readXml(text, {
    open(name, read) {
      const attrs = read();
      for (const k in attrs) if (k.startsWith('xmlns:') && attrs[k] === REL_NS) relPrefixes.add(k.slice(6));
      if (name === 'workbookPr') date1904 = attrs.date1904 === '1' || attrs.date1904 === 'true';
      else if (name === 'sheet') {
        let id = attrs['r:id'];
        if (id === undefined) for (const k in attrs) if (k.endsWith(':id') && relPrefixes.has(k.slice(0, -3))) id = attrs[k];
        sheets.push({ name: attrs.name ?? '', id: id ?? '' });
      }
    },
    close() {},
    text() {},
  });
  return { sheets, date1904 };
}

function relationships(text: string): Map<string, string> {
  const out = new Map<string, string>();
  readXml(text, {
    open(name, read) {
      if (name !== 'Relationship') return;
      const attrs = read();
      out.set(attrs.Id ?? '', attrs.Target ?? '');
    },
    close() {},
    text() {},
  });
  return out;
}

/** The rows of one sheet part: cells by their references, gaps as empty texts. */
function sheetRows(text: string, shared: readonly string[], limits: ReadLimits, counted: { cells: number }): string[][] {
  const rows: string[][] = [];
  let inData = 0, row: string[] | null = null, lastRow = 0, lastCol = 0;
  let cell: { col: number; t: string | undefined } | null = null;
  let inV = 0, inIs = 0, inT = 0, phonetic = 0, v = '', inline = '';
  readXml(text, {
    open(name, read) {
      if (name === 'sheetData') inData++;
      else if (!inData) return;
      else if (name === 'row' && !row) {
        const r = rowOf(read().r) || lastRow + 1;
        if (r > limits.rows) throw new TooLarge('row ' + r);
        lastRow = r;
        lastCol = 0;
        row = [];
        while (rows.length < r) rows.push([]);
        rows[r - 1] = row;
      } else if (name === 'c' && row && !cell) {
        const attrs = read();
        const col = columnOf(attrs.r ?? '') || lastCol + 1;
        lastCol = col;
        cell = { col, t: attrs.t };
        v = '';
        inline = '';
      } else if (!cell) return;
      else if (name === 'v') inV++;
      else if (name === 'is') inIs++;
      else if (name === 't') inT++;
      else if (name === 'rPh') phonetic++;
    },
    close(name) {
      if (name === 'sheetData') inData--;
      else if (name === 'row') row = null;
      else if (name === 'c' && cell && row) {
        let value: string;
        if (cell.t === 'inlineStr') value = inline;
        else if (cell.t === 's') value = shared[Number(v)] ?? '';
        else if (cell.t === 'b') value = v === '1' ? 'TRUE' : v === '' ? '' : 'FALSE';
        else value = v;
        if (cell.col > row.length) {
          counted.cells += cell.col - row.length;
          if (counted.cells > limits.cells) throw new TooLarge('cells');
          while (row.length < cell.col) row.push('');
        }
        row[cell.col - 1] = value;
        cell = null;
      } else if (name === 'v') inV--;
      else if (name === 'is') inIs--;
      else if (name === 't') inT--;
      else if (name === 'rPh') phonetic--;
    },
    text(t) {
      if (!cell) return;
      if (inV) v += t;
      else if (inIs && inT && !phonetic) inline += t;
    },
  });
  return rows;
}

/** The sheets of a workbook in workbook order, blank sheets left out. */
export async function readXlsx(file: Uint8Array, limits: ReadLimits): Promise<Sheet[]> {
  const wanted = (n: string) => n === 'xl/sharedStrings.xml' || n === 'xl/workbook.xml' || n === 'xl/_rels/workbook.xml.rels' || /^xl\/worksheets\/[^/]+\.xml$/.test(n);
  const parts = await readZip(file, wanted, limits);
  const sst = parts.get('xl/sharedStrings.xml');
  const shared = sst ? sharedStrings(partText(sst)) : [];

  let date1904 = false;
  const named: { name: string; part: string }[] = [];
  const wb = parts.get('xl/workbook.xml');
  const rels = parts.get('xl/_rels/workbook.xml.rels');
  if (wb && rels) {
    const book = workbookSheets(partText(wb));
    date1904 = book.date1904;
    const targets = relationships(partText(rels));
    for (const s of book.sheets) {
      const target = targets.get(s.id);
      if (!target) continue;
      const part = 'xl/' + target.replace(/^\/+/, '').replace(/^xl\//, '');
      if (parts.has(part)) named.push({ name: s.name, part });
    }
  }
  if (!named.length) {
    const sheets = [...parts.keys()].filter((n) => n.startsWith('xl/worksheets/')).sort(natural);
    sheets.forEach((part, i) => named.push({ name: 'ورقة ' + (i + 1), part }));
  }
  if (!named.length) throw new UnreadableFile('no sheet');

  const counted = { cells: 0 };
  const out: Sheet[] = [];
  for (const { name, part } of named) {
    const rows = sheetRows(partText(parts.get(part)!), shared, limits, counted);
    if (rows.some((row) => row.some((c) => c.trim() !== ''))) out.push(date1904 ? { name, rows, date1904 } : { name, rows });
  }
  return out;
}

// ---- writing -------------------------------------------------------------------------------

const DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>';
const NS_MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
const NS_PKG_REL = 'http://schemas.openxmlformats.org/package/2006/relationships';
const NS_CT = 'http://schemas.openxmlformats.org/package/2006/content-types';
const REL_DOC = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument';
const REL_SHEET = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet';

/** Characters XML 1.0 does not allow anywhere (controls, lone surrogates, U+FFFE/U+FFFF). */
// eslint-disable-next-line no-control-regex
const FORBIDDEN = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

export function xmlText(s: string): string {
  return s.replace(FORBIDDEN, '').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

export function xmlAttr(s: string): string {
  return xmlText(s).replace(/"/g, '&quot;');
}

/** Column letters of a 1-based column: one letter per column from A (the templates stay under 27). */
function letters(col: number): string {
  let s = '';
  for (let n = col; n > 0; n = Math.floor((n - 1) / 26)) s = String.fromCharCode(65 + ((n - 1) % 26)) + s;
  return s;
}

function worksheet(rows: readonly (readonly string[])[]): string {
  const data = rows
    .map((row, i) => '<row r="' + (i + 1) + '">' + row.map((text, j) => '<c r="' + letters(j + 1) + (i + 1) + '" t="inlineStr"><is><t>' + xmlText(text) + '</t></is></c>').join('') + '</row>')
    .join('');
  return DECL + '<worksheet xmlns="' + NS_MAIN + '"><sheetViews><sheetView rightToLeft="1" workbookViewId="0"/></sheetViews><cols><col min="1" max="12" width="20" customWidth="1"/></cols><sheetData>' + data + '</sheetData></worksheet>';
}

/** A workbook of text cells, one sheet per entry, every part stored. */
export function writeXlsx(sheets: readonly { name: string; rows: readonly (readonly string[])[] }[]): Uint8Array {
  const enc = new TextEncoder();
  const n = sheets.map((_, i) => i + 1);
  const contentTypes =
    DECL +
    '<Types xmlns="' + NS_CT + '"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>' +
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
    n.map((i) => '<Override PartName="/xl/worksheets/sheet' + i + '.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>').join('') +
    '</Types>';
  const rels = DECL + '<Relationships xmlns="' + NS_PKG_REL + '"><Relationship Id="rId1" Type="' + REL_DOC + '" Target="xl/workbook.xml"/></Relationships>';
  const workbook =
    DECL +
    '<workbook xmlns="' + NS_MAIN + '" xmlns:r="' + REL_NS + '"><sheets>' +
    sheets.map((s, i) => '<sheet name="' + xmlAttr(s.name) + '" sheetId="' + (i + 1) + '" r:id="rId' + (i + 1) + '"/>').join('') +
    '</sheets></workbook>';
  const wbRels = DECL + '<Relationships xmlns="' + NS_PKG_REL + '">' + n.map((i) => '<Relationship Id="rId' + i + '" Type="' + REL_SHEET + '" Target="worksheets/sheet' + i + '.xml"/>').join('') + '</Relationships>';
  return writeZip([
    { name: '[Content_Types].xml', data: enc.encode(contentTypes) },
    { name: '_rels/.rels', data: enc.encode(rels) },
    { name: 'xl/workbook.xml', data: enc.encode(workbook) },
    { name: 'xl/_rels/workbook.xml.rels', data: enc.encode(wbRels) },
    ...sheets.map((s, i) => ({ name: 'xl/worksheets/sheet' + (i + 1) + '.xml', data: enc.encode(worksheet(s.rows)) })),
  ]);
}
