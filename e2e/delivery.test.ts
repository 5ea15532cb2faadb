// A delivery note under the velka template against the real host: written in the invoice tab,
// saved to state.json, its sheet numbered 00001 with the date's weekday. Pictures at two widths
// go to build/shots.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

/** Chooses a main tab; a banner arriving late can move the bar under the pointer, so it checks. */
async function openTab(p: Page, name: string): Promise<void> {
  const tab = p.getByRole('tab', { name, exact: true });
  for (let i = 0; i < 20; i++) {
    await tab.click();
    await p.waitForTimeout(300);
    if ((await tab.getAttribute('aria-selected')) === 'true') return;
  }
  throw new Error('tab ' + name + ' did not open');
}


const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');

const START = {
  next: 100,
  brand: { name: 'الزلفار', template: 'velka' },
  types: [
    { id: 1, name: 'لوح فوم', code: 1, price: 50 },
    { id: 2, name: 'غراء', code: 2, price: 40, kilo: true, unit: 'كيلو' },
  ],
  customers: [{ id: 3, name: 'مخزن الشرق', code: 1, phone: '01012345678', tier: 4, prices: { '1': 55 } }],
  suppliers: [],
  invoices: [],
  receipts: [],
  purchases: [],
  payouts: [],
  cashbook: [],
};

let host: Host;
let browsing: Browsing;
let page: Page;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  host = await startHost({ state: JSON.stringify(START) });
  browsing = await launchChromium();
  page = await browsing.context.newPage();
  await page.setViewportSize({ width: 1440, height: 1000 });
  await page.goto(host.url);
  await page.getByRole('tab', { name: 'العملاء' }).waitFor({ timeout: 30_000 });
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
  await openTab(page, 'العملاء');
});

afterAll(async () => {
  await browsing?.close();
  await host?.stop();
});

describe('delivery notes in the browser', () => {
  it("writes a note at the customer's price and shows its sheet as 00001 with the weekday", async () => {
    await page.locator('.qv-s-subs').getByRole('button', { name: 'فاتورة جديدة', exact: true }).click();
    await expect.poll(() => page.locator('.qv-dn .qv-inv-title').textContent()).toBe('رقم إذن التسليم 00001');
    await page.getByLabel('كود العميل').fill('1');
    const line = page.locator('[data-line="0"]');
    await line.getByLabel('النوع').selectOption({ label: 'لوح فوم' });
    await expect.poll(() => line.getByLabel('السعر').inputValue()).toBe('55');
    await line.getByLabel('العدد').fill('3');
    await line.getByLabel('العرض').fill('120');
    await line.getByLabel('الطول').fill('200');
    await page.getByRole('button', { name: 'حفظ', exact: true }).click();

    const sheet = page.locator('.qv-sheet-dn');
    await expect.poll(() => sheet.textContent()).toContain('إذن تسليم 00001');
    const text = (await sheet.textContent()) ?? '';
    const [, d, mo, y] = /(\d{1,2})\/(\d{1,2})\/(\d{4})/.exec(text) ?? [];
    const weekday = new Intl.DateTimeFormat('ar-EG', { weekday: 'long', timeZone: 'UTC' }).format(new Date(Date.UTC(Number(y), Number(mo) - 1, Number(d), 12)));
    expect(text).toContain(weekday);
    // 3 pieces × 1.2 m × 55
    expect(await sheet.locator('tbody tr td').allTextContents()).toEqual(['1', '3', '120', '200', 'لوح فوم', '55', '66', '198']);
    await page.screenshot({ path: path.join(SHOTS, 'delivery-1440.png'), fullPage: true });
    await page.setViewportSize({ width: 720, height: 1000 });
    await page.screenshot({ path: path.join(SHOTS, 'delivery-720.png'), fullPage: true });

    const doc = await waitFor(() => {
      const t = readState(host.root);
      const x = t ? JSON.parse(t) : null;
      return x?.invoices?.length === 1 ? x : undefined;
    }, 20_000, 200);
    expect(doc.invoices[0]).toMatchObject({ id: 100, no: 1, custId: 3, tpl: 'velka', lines: [{ dens: 'لوح فوم', qty: 3, w: 120, l: 200, h: 0, price: 55, disc: 0 }] });
  });
});
