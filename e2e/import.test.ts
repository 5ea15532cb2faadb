// Spreadsheet import in Chromium against the real host: a LibreOffice workbook previewed,
// confirmed into state.json and undone; broken files leave state.json as it was.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { constants, deflateRawSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, sleep, startHost, waitFor, type Browsing, type Host } from './harness';
import { deflatedZip } from '../web/src/spreadsheets/testZip';

const START = {
  next: 40,
  customers: [{ id: 1, name: 'عميل قديم', code: 1 }],
  suppliers: [],
  types: [],
  invoices: [],
  receipts: [],
  purchases: [],
  payouts: [],
  cashbook: [],
};
const WORKBOOK = readFileSync(path.join(__dirname, '../web/src/spreadsheets/testdata/libreoffice.xlsx'));

let host: Host;
let browsing: Browsing;
let page: Page;

beforeAll(async () => {
  host = await startHost({ state: JSON.stringify(START) });
  browsing = await launchChromium();
  page = await browsing.context.newPage();
  await page.setViewportSize({ width: 1440, height: 1000 });
  await page.goto(host.url);
  await page.getByRole('tab', { name: 'الإعدادات' }).click({ timeout: 30_000 });
  await page.getByRole('tab', { name: 'استيراد من إكسيل' }).click();
});

afterAll(async () => {
  await browsing?.close();
  await host?.stop();
});

type Doc = { next: number; customers: Record<string, unknown>[]; cashbook: unknown[] };
const saved = () => JSON.parse(readState(host.root) ?? 'null') as Doc;
const savedWhen = (check: (d: Doc) => boolean) =>
  waitFor(() => {
    const d = saved();
    return d && check(d) ? d : undefined;
  }, 20_000, 200);

async function pick(name: string, buffer: Buffer | Uint8Array) {
  await page.locator('input[type="file"]').setInputFiles({ name, mimeType: 'application/octet-stream', buffer: Buffer.from(buffer) });
}

describe('spreadsheet import in the browser', () => {
  it('previews a LibreOffice workbook, confirms it into state.json and undoes it', async () => {
    await pick('دفتر.xlsx', WORKBOOK);
    const preview = page.locator('.qv-im-preview');
    await preview.waitFor();
    const text = await preview.textContent();
    expect(text).toContain('هيتضاف 1');
    expect(text).toContain('أول المضاف: محمود <b> & شركاه');
    expect(text).toContain('صف 2: — · المبلغ مش رقم صحيح');
    await page.getByRole('button', { name: 'تأكيد الاستيراد (1)' }).click();
    await page.getByText('تم إضافة 1 العملاء، 0 الخزنة و2 فيهم خطأ لم يُضافوا.').waitFor();
    const doc = await savedWhen((d) => d.customers.length === 2);
    expect(doc.customers[1]).toMatchObject({ id: 40, name: 'محمود <b> & شركاه', phone: '01001234567', opening: -1500.5, code: 2 });
    expect(doc.next).toBe(41);

    await page.getByRole('button', { name: 'تراجع عن الاستيراد ده' }).click();
    await page.getByText('تم التراجع عن الاستيراد.').waitFor();
    const back = await savedWhen((d) => d.customers.length === 1);
    expect(back.next).toBe(41);
  });

  it('leaves state.json byte for byte as it was for a bomb, an oversized, a truncated and a damaged file', async () => {
    // the start's automatic backup stamps `bk` once; after it the file holds still
    await savedWhen((d) => 'bk' in d);
    await sleep(2500);
    const before = readState(host.root);
    const block = deflateRawSync(Buffer.alloc(1 << 20), { finishFlush: constants.Z_SYNC_FLUSH });
    const bomb = deflatedZip([{ name: 'xl/worksheets/sheet1.xml', raw: Buffer.concat([...Array.from({ length: 1024 }, () => block), Buffer.from([3, 0])]) }]);
    const damaged = deflatedZip([{ name: 'xl/worksheets/sheet1.xml', data: Buffer.from('<worksheet><sheetData><row><c t="inlineStr"><is><t>الاسم</t></is></c></row><row><c>') }]);
    const cases: [string, Uint8Array, string][] = [
      ['bomb.xlsx', bomb, 'الملف كبير أوي على الاستيراد. قسّمه وجرب تاني.'],
      ['big.csv', Buffer.alloc(21 * 1024 * 1024, 'الاسم,1\n'), 'الملف كبير أوي على الاستيراد. قسّمه وجرب تاني.'],
      ['cut.xlsx', WORKBOOK.subarray(0, WORKBOOK.length - 300), 'مقدرتش أقرأ الملف. تأكد إنه إكسيل (xlsx) أو CSV.'],
      ['damaged.xlsx', damaged, 'مقدرتش أقرأ الملف. تأكد إنه إكسيل (xlsx) أو CSV.'],
      ['photo.csv', Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 0x4a, 0x46]), 'مقدرتش أقرأ الملف. تأكد إنه إكسيل (xlsx) أو CSV.'],
    ];
    for (const [name, bytes, message] of cases) {
      await pick(name, bytes);
      await expect.poll(() => page.locator('.qv-im .qv-msg-bad').textContent(), { timeout: 10_000 }).toBe(message);
      expect(await page.locator('.qv-im-preview').count()).toBe(0);
    }
    // the page still works: another kind, its template button
    await page.getByRole('button', { name: 'الخزنة', exact: true }).click();
    await page.getByRole('button', { name: 'تحميل قالب الخزنة' }).waitFor();
    await sleep(3000);
    expect(readState(host.root)).toBe(before);
  }, 60_000);
});
