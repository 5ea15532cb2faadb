// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { constants, deflateRawSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { decodeText, parseCsv, sniffSeparator } from './csv';
import { IMPORT_LIMITS, readSpreadsheet } from './read';
import { columnOf, readXlsx, writeXlsx } from './xlsx';
import { readXml } from './xml';
import { deflatedZip } from './testZip';
import { crc32, readZip, TooLarge, UnreadableFile, writeZip } from './zip';

const fixture = (name: string) => new Uint8Array(readFileSync(path.join(__dirname, 'testdata', name)));
const enc = new TextEncoder();

/** A workbook of hand-written parts, deflated like Excel's. */
function workbook(parts: Record<string, string>): Uint8Array {
  return deflatedZip(Object.entries(parts).map(([name, text]) => ({ name, data: enc.encode(text) })));
}

const MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
const R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const sheetXml = (data: string, prefix = '') =>
  `<?xml version="1.0"?><${prefix}worksheet xmlns${prefix ? ':' + prefix.slice(0, -1) : ''}="${MAIN}"><${prefix}sheetData>${data}</${prefix}sheetData></${prefix}worksheet>`;

describe('zip', () => {
  it('CRC-32 of "123456789" is CBF43926', () => {
    expect(crc32(enc.encode('123456789')).toString(16).toUpperCase()).toBe('CBF43926');
  });

  it('reads back what it writes, and deflated entries', async () => {
    const entries = [{ name: 'a/ب.txt', data: enc.encode('مرحبا') }, { name: 'b', data: new Uint8Array([0, 1, 2]) }];
    for (const file of [writeZip(entries), deflatedZip(entries)]) {
      const parts = await readZip(file, () => true, IMPORT_LIMITS);
      expect([...parts.keys()]).toEqual(['a/ب.txt', 'b']);
      expect(new TextDecoder().decode(parts.get('a/ب.txt'))).toBe('مرحبا');
      expect([...parts.get('b')!]).toEqual([0, 1, 2]);
    }
  });

  it('stops inflating a gigabyte part at the cap', async () => {
    // one megabyte of zeros as a non-final block, repeated 1,024 times, then an empty final block
    const block = deflateRawSync(Buffer.alloc(1 << 20), { finishFlush: constants.Z_SYNC_FLUSH });
    const data = Buffer.concat([...Array.from({ length: 1024 }, () => block), Buffer.from([0x03, 0x00])]);
    const bomb = deflatedZip([{ name: 'xl/worksheets/sheet1.xml', raw: new Uint8Array(data) }]);
    const t = Date.now();
    await expect(readZip(bomb, () => true, { partBytes: 8 << 20, totalBytes: 16 << 20 })).rejects.toBeInstanceOf(TooLarge);
    expect(Date.now() - t).toBeLessThan(2000);
  });
});

describe('xlsx', () => {
  it('reads a LibreOffice workbook: shared strings, numbers, gaps, blank sheets dropped', async () => {
    const sheets = await readSpreadsheet(fixture('libreoffice.xlsx'), 'x.xlsx');
    expect(sheets.map((s) => s.name)).toEqual(['العملاء', 'الخزنة']);
    expect(sheets[0].rows).toEqual([
      ['الاسم', 'التليفون', 'الرصيد', 'نشط'],
      // LibreOffice keeps a logical value as a number in a boolean format
      ['محمود <b> & شركاه', '1001234567', '-1500.5', '1'],
      [],
      ['', '', 'بعد فراغ', '0'],
    ]);
    expect(sheets[1].rows[1]).toEqual(['45962', 'محمود <b> & شركاه']);
  });

  it('reads inline strings, phonetic runs, prefixed elements, missing rows and 1904 dates', async () => {
    const file = workbook({
      'xl/workbook.xml': `<workbook xmlns="${MAIN}" xmlns:r="${R}"><workbookPr date1904="1"/><sheets><sheet name="ب" r:id="rId2"/><sheet name="أ" r:id="rId1"/><sheet name="ضائعة" r:id="rId9"/></sheets></workbook>`,
      'xl/_rels/workbook.xml.rels': `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Target="/xl/worksheets/sheet2.xml"/><Relationship Id="rId9" Target="worksheets/none.xml"/></Relationships>`,
      'xl/sharedStrings.xml': `<sst xmlns="${MAIN}"><si><r><t>اسم </t></r><r><t>العميل</t></r><rPh><t>ignored</t></rPh></si></sst>`,
      'xl/worksheets/sheet1.xml': sheetXml('<row r="2"><c r="B2" t="s"><v>0</v></c><c t="inlineStr"><is><t>جديد</t></is></c><c r="E2" t="s"><v>7</v></c></row><row><c><v>5</v></c></row>'),
      'xl/worksheets/sheet2.xml': sheetXml('<x:row r="1"><x:c r="A1" t="b"><x:v>0</x:v></x:c></x:row>', 'x:'),
    });
    const sheets = await readXlsx(file, IMPORT_LIMITS);
    expect(sheets).toEqual([
      { name: 'ب', rows: [['FALSE']], date1904: true },
      { name: 'أ', rows: [[], ['', 'اسم العميل', 'جديد', '', ''], ['5']], date1904: true },
    ]);
  });

  it('names sheets by position in numeric order without a workbook', async () => {
    const file = workbook({ 'xl/worksheets/sheet10.xml': sheetXml('<row><c t="inlineStr"><is><t>عشرة</t></is></c></row>'), 'xl/worksheets/sheet2.xml': sheetXml('<row><c t="inlineStr"><is><t>اتنين</t></is></c></row>') });
    expect((await readXlsx(file, IMPORT_LIMITS)).map((s) => [s.name, s.rows[0][0]])).toEqual([['ورقة 1', 'اتنين'], ['ورقة 2', 'عشرة']]);
  });

  it.each([
    ['a damaged part', { 'xl/worksheets/sheet1.xml': sheetXml('<row><c t="inlineStr"><is><t>قبل</t></is></c></row>').replace('</sheetData>', '<row><c>') }],
    ['a document type', { 'xl/worksheets/sheet1.xml': '<!DOCTYPE x [<!ENTITY a "b">]>' + sheetXml('') }],
    ['no sheet', { 'xl/other.xml': '<x/>' }],
  ])('refuses %s as unreadable', async (_, parts) => {
    await expect(readXlsx(workbook(parts), IMPORT_LIMITS)).rejects.toBeInstanceOf(UnreadableFile);
  });

  it('refuses a sheet that reaches past the row limit', async () => {
    const file = workbook({ 'xl/worksheets/sheet1.xml': sheetXml('<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>') });
    await expect(readXlsx(file, IMPORT_LIMITS)).rejects.toBeInstanceOf(TooLarge);
  });

  it('writes workbooks that it reads back, escaping and dropping what XML forbids', async () => {
    const rows = [['الاسم', 'a & <b> "c"'], ['\u0001x\uFFFF', '']];
    const file = writeXlsx([{ name: 'ورقة "1" & <2>', rows }]);
    expect(await readXlsx(file, IMPORT_LIMITS)).toEqual([{ name: 'ورقة "1" & <2>', rows: [['الاسم', 'a & <b> "c"'], ['x', '']] }]);
  });

  it.each([['A', 1], ['Z', 26], ['AA', 27], ['AB12', 28], ['', 0]])('column %s is %i', (ref, n) => expect(columnOf(ref)).toBe(n));
});

describe('csv', () => {
  it.each([
    ['commas', 'a,b\n1,2', [['a', 'b'], ['1', '2']]],
    ['semicolons', 'a;b;c\r\n1;2,5;3', [['a', 'b', 'c'], ['1', '2,5', '3']]],
    ['tabs', 'a\tb\r1\t2\r', [['a', 'b'], ['1', '2']]],
    ['a quoted comma, doubled quote and line break', 'name,note\n"أحمد, ""الكبير""","سطر\nتاني"', [['name', 'note'], ['أحمد, "الكبير"', 'سطر\nتاني']]],
    ['a title line above the header', 'كشف حساب\nالاسم;التاريخ;مدين\nx;1;2', [['كشف حساب'], ['الاسم', 'التاريخ', 'مدين'], ['x', '1', '2']]],
    ['separators in quotes do not count', '"a;b;c;d",x,y\n1,2,3', [['a;b;c;d', 'x', 'y'], ['1', '2', '3']]],
  ])('%s', (_, text, rows) => expect(parseCsv(text)).toEqual(rows));

  it('chooses comma on a tie, then semicolon', () => {
    expect(sniffSeparator('a,b;c')).toBe(',');
    expect(sniffSeparator('a;b\tc')).toBe(';');
  });

  it('decodes by byte-order mark, else UTF-8, else Windows-1256', () => {
    expect(decodeText(new Uint8Array([0xef, 0xbb, 0xbf, ...enc.encode('اسم')]))).toBe('اسم');
    expect(decodeText(new Uint8Array([0xff, 0xfe, 0x27, 0x06, 0x33, 0x06]))).toBe('اس');
    expect(decodeText(enc.encode('اسم,1'))).toBe('اسم,1');
    // "اسم" in Windows-1256
    expect(decodeText(new Uint8Array([0xc7, 0xd3, 0xe3, 0x2c, 0x31]))).toBe('اسم,1');
  });

  it.each([
    ['a PDF', enc.encode('%PDF-1.4\n1 0 obj')],
    ['a PNG', new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])],
    ['an old Excel file', new Uint8Array([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0])],
    ['bytes with NUL', new Uint8Array([0x61, 0x00, 0x62])],
  ])('refuses %s renamed .csv', async (_, bytes) => {
    await expect(readSpreadsheet(bytes, 'x.csv')).rejects.toBeInstanceOf(UnreadableFile);
  });

  it('names a CSV sheet after the file and drops a blank one', async () => {
    expect(await readSpreadsheet(enc.encode('الاسم\nعلي\n'), 'عملاء.2026.csv')).toEqual([{ name: 'عملاء.2026', rows: [['الاسم'], ['علي']] }]);
    expect(await readSpreadsheet(enc.encode(' , \n'), 'x.csv')).toEqual([]);
  });
});

describe('xml', () => {
  const texts = (xml: string) => {
    const out: string[] = [];
    readXml(xml, { open: (n, a) => out.push('<' + n + Object.entries(a()).map(([k, v]) => ' ' + k + '=' + v).join('')), close: (n) => out.push('/' + n), text: (t) => out.push(t) });
    return out;
  };

  it('reads entities, character references, CDATA, comments and prefixes', () => {
    expect(texts('<?xml version="1.0"?><!-- x --><x:a k="&quot;1&quot; &amp; &#x41;"><b/>&lt;&#1575;&gt;<![CDATA[<raw>]]></x:a>')).toEqual(['<a k="1" & A', '<b', '/b', '<ا>', '<raw>', '/a']);
  });

  it.each([
    ['an unknown entity', '<a>&nbsp;</a>'],
    ['a bare ampersand', '<a>x & y</a>'],
    ['crossed tags', '<a><b></a></b>'],
    ['an unclosed root', '<a><b/>'],
    ['a second root', '<a/><b/>'],
    ['text outside the root', '<a/>x'],
    ['a repeated attribute', '<a k="1" k="2"/>'],
    ['a document type', '<!DOCTYPE a><a/>'],
    ['a broken tag', '<a k=1/>'],
    ['a million blanks in a tag, then junk', '<a' + ' '.repeat(1_000_000) + '"/>'],
  ])('refuses %s', (_, xml) => {
    const t = performance.now();
    expect(() => texts(xml)).toThrow(UnreadableFile);
    expect(performance.now() - t).toBeLessThan(500);
  });
});
