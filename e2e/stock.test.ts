// The stock tab against the real host: a stocktaking reaches state.json and is still the stock
// shown after the host is stopped and started again on the same data root. Pictures at two
// widths go to build/shots.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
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
  categories: [{ id: 1, name: 'خامات' }],
  types: [
    { id: 2, name: 'فوم خام', code: 1, price: 5000, qty: 10, qid: 50 },
    { id: 3, name: 'غراء', code: 2, price: 120, unit: 'كيلو', cat: 1 },
  ],
  customers: [{ id: 4, name: 'مخزن الشرق', code: 1 }],
  suppliers: [],
  // a sale entered after the count: 10 × 200×100×10 = 2 m³ out
  invoices: [{ id: 60, no: 2001, custId: 4, date: '2026-03-01', lines: [{ dens: 'فوم خام', qty: 10, w: 200, l: 100, h: 10, price: 5000, disc: 0 }], prev: 0, down: 0 }],
  receipts: [],
  purchases: [{ id: 61, suppId: 9, date: '2026-03-02', amount: 1, items: [{ name: 'غراء', unit: 'كيلو', qty: 25, price: 30 }] }],
  payouts: [],
  cashbook: [],
};

let host: Host | undefined;
let browsing: Browsing | undefined;

afterAll(async () => {
  await browsing?.close();
  await host?.stop();
});

describe('stocktaking in the browser', () => {
  it('saves a count that survives a restart of the host', async () => {
    mkdirSync(SHOTS, { recursive: true });
    host = await startHost({ state: JSON.stringify(START) });
    browsing = await launchChromium();
    let page = await browsing.context.newPage();
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.goto(host.url);
    await page.getByRole('tab', { name: 'المخزن' }).waitFor({ timeout: 30_000 });
    await page.locator('.qv-splash').waitFor({ state: 'detached' });
    await openTab(page, 'المخزن');
    const line = (name: string) => page.locator('tr.qv-stk-row', { hasText: name }).locator('.qv-stk-line');
    await expect.poll(() => line('فوم خام').textContent()).toBe('المتوفر 8');
    expect(await line('غراء').textContent()).toBe('المتوفر 25 كيلو · خامات');
    await page.getByLabel('الجرد غراء').fill('٢٠');
    await page.getByRole('button', { name: 'حفظ الجرد (1)' }).click();
    await expect.poll(() => page.locator('.qv-stk .qv-msg').textContent()).toContain('✓ تم حفظ الجرد (1 صنف)');
    await page.screenshot({ path: path.join(SHOTS, 'stock-1440.png'), fullPage: true });
    await page.setViewportSize({ width: 720, height: 900 });
    await page.screenshot({ path: path.join(SHOTS, 'stock-720.png'), fullPage: true });
    const saved = await waitFor(() => {
      const text = readState(host!.root);
      const doc = text ? JSON.parse(text) : null;
      return doc?.counts?.length === 1 ? doc : undefined;
    }, 20_000, 200);
    expect(saved.types[1]).toMatchObject({ name: 'غراء', qty: 20, qid: 100 });
    expect(saved.counts).toEqual([{ id: 100, date: expect.stringMatching(/^\d{4}-\d\d-\d\d$/), cat: -1, n: 1 }]);

    await page.close();
    const home = host.home;
    await host.stop();
    host = await startHost({ home });
    page = await browsing.context.newPage();
    await page.goto(host.url);
    await page.getByRole('tab', { name: 'المخزن' }).waitFor({ timeout: 30_000 });
    await page.locator('.qv-splash').waitFor({ state: 'detached' });
    await openTab(page, 'المخزن');
    await expect.poll(() => line('غراء').textContent()).toBe('المتوفر 20 كيلو · خامات');
    expect(await page.locator('.qv-stk-log li').first().textContent()).toMatch(/ · كل الأصناف · 1 صنف$/);
  });
});
