// The treasury in Chromium against the real host: balances from invoices and payouts, both
// cashbook editors and a custodian rename reaching state.json, and opening balances that stay
// on the device across a restart and never enter the state file.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, newHome, readState, sleep, startHost, waitFor, type Browsing, type Host } from './harness';

interface Rec {
  id: number;
  who?: string;
  [k: string]: unknown;
}
type Doc = Record<string, Rec[]> & { whos?: string[] };

// A cash sale of 2,000 held by سامح and a 500 cheque to a supplier by ناجي.
const START = {
  next: 100,
  customers: [{ id: 1, name: 'عميل الكاش', code: 1 }],
  suppliers: [{ id: 2, name: 'مورد الخامات' }],
  types: [],
  invoices: [{ id: 3, no: 1, custId: 1, date: '2026-05-01', cash: true, lines: [{ dens: 'فوم', qty: 1, w: 0, l: 0, h: 0, price: 2000, disc: 0 }], down: 2000, who: 'سامح' }],
  receipts: [],
  purchases: [],
  payouts: [{ id: 4, suppId: 2, amount: 500, date: '2026-05-02', pm: 'cheque', chq: '991', who: 'ناجي' }],
  cashbook: [],
};

const home = newHome();
const profile = mkdtempSync(path.join(tmpdir(), 'zelvar-profile-'));
let host: Host;
let browsing: Browsing;
let page: Page;

async function open(h: Host) {
  browsing = await launchChromium({ userDataDir: profile });
  page = await browsing.context.newPage();
  await page.setViewportSize({ width: 1440, height: 1000 });
  await page.goto(h.url);
  await page.getByRole('tab', { name: 'الخزنة' }).click({ timeout: 30_000 });
  await page.getByText('رصيد الخزنة الآن').waitFor();
}

beforeAll(async () => {
  host = await startHost({ home, state: JSON.stringify(START) });
  await open(host);
});

afterAll(async () => {
  await browsing?.close();
  await host?.stop();
  rmSync(profile, { recursive: true, force: true });
});

const saved = (): Doc | null => {
  const text = readState(host.root);
  return text ? JSON.parse(text) : null;
};
const savedWhen = (check: (d: Doc) => boolean) =>
  waitFor(() => {
    const d = saved();
    return d && check(d) ? d : undefined;
  }, 20_000, 200);

/** The balance table as text, row by row. */
const table = () =>
  page.locator('table.qv-t-balances tr').evaluateAll((trs) => trs.map((tr) => [...tr.children].map((c) => (c.textContent ?? '') + (c.classList.contains('qv-t-red') ? '!' : ''))));

describe('treasury in the browser', () => {
  it('shows the sale and the payout by custodian and method', async () => {
    expect(await table()).toEqual([
      ['رصيد الخزنة الآن', 'نقدي', 'كاش', 'إنستا باي', 'شيك'],
      ['1,500', '2,000', '0', '0', '-500!'],
      ['سامح', '2,000', '2,000', '0', '0', '0'],
      ['ناجي', '-500!', '0', '0', '0', '-500!'],
      ['رامي', '0', '0', '0', '0', '0'],
      ['أخرى', '0', '0', '0', '0', '0'],
    ]);
    const rows = page.locator('.qv-t-row');
    await expect.poll(() => rows.count()).toBe(2);
    expect(await rows.nth(0).textContent()).toContain('سداد للمورد مورد الخامات');
    expect(await rows.nth(0).getAttribute('title')).toBe('شيك · المسؤول: ناجي · شيك رقم 991');
  });

  it('records money in and out through both editors into state.json', async () => {
    await page.getByRole('button', { name: '+ قبض من عميل' }).click();
    let form = page.locator('form.qv-t-editor');
    await form.getByLabel('المبلغ').fill('١٢٠٠');
    await form.getByLabel('العميل').selectOption({ label: 'أخرى' });
    await form.getByPlaceholder('اسم العميل أو مصدر المبلغ').fill(' صاحب المصنع ');
    await form.getByRole('button', { name: 'كاش' }).click();
    await form.getByRole('button', { name: 'رامي' }).click();
    await form.getByRole('button', { name: 'حفظ', exact: true }).click();
    await expect.poll(() => form.count()).toBe(0);

    await page.getByRole('button', { name: '+ صرف من الخزنة' }).click();
    form = page.locator('form.qv-t-editor');
    await form.getByLabel('المبلغ').fill('300');
    await form.getByLabel('البند').selectOption('غاز');
    await form.getByLabel('التاريخ').fill('2026-05-03');
    await form.getByPlaceholder('ملاحظة (اختياري)').fill('أنبوبتين');
    await form.getByRole('button', { name: 'حفظ', exact: true }).click();

    const doc = await savedWhen((d) => d.cashbook.length === 2);
    const today = await page.evaluate(() => new Date().toLocaleDateString('en-CA'));
    expect(doc.cashbook.map(({ by: _by, ...r }) => r)).toEqual([
      { id: 100, date: today, kind: 'in', amount: 1200, note: '', from: 'صاحب المصنع', who: 'رامي', pm: 'voda' },
      { id: 101, date: '2026-05-03', kind: 'out', amount: 300, note: 'أنبوبتين', cat: 'غاز', who: 'سامح' },
    ]);
    expect((await table())[1]).toEqual(['2,400', '1,700', '1,200', '0', '-500!']);
  });

  it('keeps opening balances on the device, renames a custodian everywhere, and survives a restart', async () => {
    await page.getByRole('tab', { name: 'الإعدادات' }).click();
    const box = page.getByLabel('نقدية سامح');
    await box.fill('٩٨٧٦٥٤');
    await expect.poll(() => page.locator('table.qv-t-openings tr').nth(1).textContent()).toContain('987,654');

    const name = page.getByLabel('اسم سامح');
    await name.fill('سامح الكبير');
    await name.blur();
    const doc = await savedWhen((d) => d.whos?.[0] === 'سامح الكبير' && d.invoices[0].who === 'سامح الكبير');
    expect(doc.whos).toEqual(['سامح الكبير', 'ناجي', 'رامي', 'أخرى']);
    expect(doc.cashbook.map((c) => c.who)).toEqual(['رامي', 'سامح الكبير']);
    expect(doc.payouts[0].who).toBe('ناجي');
    expect(readState(host.root)).not.toContain('987654');
    await expect.poll(() => page.getByLabel('نقدية سامح الكبير').inputValue()).toBe('987654');

    await browsing.close();
    await host.stop();
    // Browser storage belongs to the address, port included: start again on the same port.
    const port = host.port;
    for (let i = 0; ; i++) {
      host = await startHost({ home });
      if (host.port === port) break;
      await host.stop();
      if (i > 30) throw new Error('port ' + port + ' stayed taken');
      await sleep(300);
    }
    await open(host);
    expect((await table())[2]).toEqual(['سامح الكبير', '989,354', '989,354', '0', '0', '0']);
    expect(readState(host.root)).not.toContain('987654');
  });
});
