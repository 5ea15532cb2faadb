// Reading .xlsx workbooks into sheets of cell texts, and writing plain workbooks of text cells.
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

export type XmlParse = (text: string) => Document;

const defaultParse: XmlParse = (text) => new DOMParser().parseFromString(text, 'application/xml');

/** Parses one part; a damaged part, or one with a document type (entities), makes the file unreadable. */
function xml(bytes: Uint8Array, parse: XmlParse): Document {
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new UnreadableFile('part is not UTF-8');
  }
  if (/<!DOCTYPE/i.test(text)) throw new UnreadableFile('document type in a part');
  const doc = parse(text);
  // DOMParser does not throw: it answers the rows before the damage inside a parsererror.
  if (!doc.documentElement || doc.getElementsByTagName('parsererror').length || doc.getElementsByTagNameNS('*', 'parsererror').length)
    throw new UnreadableFile('damaged XML');
  return doc;
}

/** Descendants by local name, whatever the prefix ("c" and "x:c" alike). */
function all(root: Element | Document, local: string): Element[] {
  return Array.from(root.getElementsByTagNameNS('*', local));
}

function children(el: Element, local: string): Element[] {
  const out: Element[] = [];
  for (const c of Array.from(el.children)) if (c.localName === local) out.push(c);
  return out;
}

/** The text of a string item: its text elements, leaving out phonetic runs. */
function itemText(el: Element): string {
  let s = '';
  for (const t of all(el, 't')) {
    let inPhonetic = false;
    for (let p = t.parentElement; p && p !== el; p = p.parentElement) if (p.localName === 'rPh') inPhonetic = true;
    if (!inPhonetic) s += t.textContent ?? '';
  }
  return s;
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

function rowOf(ref: string | null): number {
  const m = /(\d+)$/.exec(ref ?? '');
  return m ? Number(m[1]) : 0;
}

const natural = (a: string, b: string) => a.localeCompare(b, 'en', { numeric: true });

/** The sheets of a workbook in workbook order, blank sheets left out. */
export async function readXlsx(file: Uint8Array, limits: ReadLimits, parse: XmlParse = defaultParse): Promise<Sheet[]> {
  const wanted = (n: string) => n === 'xl/sharedStrings.xml' || n === 'xl/workbook.xml' || n === 'xl/_rels/workbook.xml.rels' || /^xl\/worksheets\/[^/]+\.xml$/.test(n);
  const parts = await readZip(file, wanted, limits);
  const shared: string[] = [];
  const sst = parts.get('xl/sharedStrings.xml');
  if (sst) for (const si of all(xml(sst, parse), 'si')) shared.push(itemText(si));

  let date1904 = false;
  const named: { name: string; part: string }[] = [];
  const wb = parts.get('xl/workbook.xml');
  const rels = parts.get('xl/_rels/workbook.xml.rels');
  if (wb && rels) {
    const wdoc = xml(wb, parse);
    const pr = all(wdoc, 'workbookPr')[0];
    const d = pr?.getAttribute('date1904');
    date1904 = d === '1' || d === 'true';
    const targets = new Map<string, string>();
    for (const r of all(xml(rels, parse), 'Relationship')) targets.set(r.getAttribute('Id') ?? '', r.getAttribute('Target') ?? '');
    for (const s of all(wdoc, 'sheet')) {
      const id = s.getAttribute('r:id') ?? s.getAttributeNS(REL_NS, 'id') ?? '';
      const target = targets.get(id);
      if (!target) continue;
      const part = 'xl/' + target.replace(/^\/+/, '').replace(/^xl\//, '');
      if (parts.has(part)) named.push({ name: s.getAttribute('name') ?? '', part });
    }
  }
  if (!named.length) {
    const sheets = [...parts.keys()].filter((n) => n.startsWith('xl/worksheets/')).sort(natural);
    sheets.forEach((part, i) => named.push({ name: 'ورقة ' + (i + 1), part }));
  }
  if (!named.length) throw new UnreadableFile('no sheet');

  let cells = 0;
  const out: Sheet[] = [];
  for (const { name, part } of named) {
    const rows: string[][] = [];
    const doc = xml(parts.get(part)!, parse);
    const data = all(doc, 'sheetData')[0];
    let lastRow = 0;
    for (const row of data ? children(data, 'row') : []) {
      const r = rowOf(row.getAttribute('r')) || lastRow + 1;
      if (r > limits.rows) throw new TooLarge('row ' + r);
      lastRow = r;
      const cellsOfRow: string[] = [];
      let lastCol = 0;
      for (const c of children(row, 'c')) {
        const col = columnOf(c.getAttribute('r') ?? '') || lastCol + 1;
        lastCol = col;
        const t = c.getAttribute('t');
        let text: string;
        if (t === 'inlineStr') text = children(c, 'is').map(itemText).join('');
        else {
          const v = children(c, 'v')[0]?.textContent ?? '';
          if (t === 's') text = shared[Number(v)] ?? '';
          else if (t === 'b') text = v === '1' ? 'TRUE' : v === '' ? '' : 'FALSE';
          else text = v;
        }
        if (col > cellsOfRow.length) {
          cells += col - cellsOfRow.length;
          if (cells > limits.cells) throw new TooLarge('cells');
          while (cellsOfRow.length < col) cellsOfRow.push('');
        }
        cellsOfRow[col - 1] = text;
      }
      while (rows.length < r - 1) rows.push([]);
      rows[r - 1] = cellsOfRow;
    }
    for (let i = 0; i < rows.length; i++) if (!rows[i]) rows[i] = [];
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
