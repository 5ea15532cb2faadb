// The owner's summary against the real host: it opens by itself once the main screen shows,
// another tab hides it and its tab brings it back; a card hidden in the settings reaches
// state.json and stays hidden after a restart; two pages hiding different cards end with the
// later list; English shows the panel's own English.
import path from 'node:path';
import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const now = new Date();
const today = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
const line = (qty: number, price: number) => ({ dens: 'مخدة', code: '3', qty, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });
const factory = () => ({
  next: 100,
  types: [{ id: 3, name: 'مخدة', code: 3, price: 120, buy: 70, unit: 'قطعة', qty: 40, qid: 1 }],
  customers: [{ id: 10, name: 'مخزن الشرق', code: 12 }],
  invoices: [{ id: 50, no: 2001, custId: 10, date: today, lines: [line(10, 120)], prev: 0, down: 200 }],
  cashbook: [{ id: 60, kind: 'out', amount: 300, date: today, cat: 'إيجار' }],
});

let host: Host;
let browser: Browsing;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  host = await startHost({ state: JSON.stringify(factory()), tz: 'Africa/Cairo' });
  browser = await launchChromium({ summary: true });
});
afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

async function open(): Promise<Page> {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1440, height: 1000 });
  await page.goto(host.url);
  await page.locator('.qv-tabs').waitFor();
  return page;
}

const stored = () => JSON.parse(readState(host.root) ?? '{}');

describe('performance summary', () => {
  it('opens by itself, gives way to another tab and comes back with its own', async () => {
    const page = await open();
    const panel = page.locator('.qv-db');
    await panel.waitFor();
    expect((await page.locator('.qv-tab').allTextContents())[0]).toBe('ملخص الأداء');
    expect(await panel.locator('.qv-db-head h3').innerText()).toBe('ملخص الأداء');
    expect(await panel.locator('[data-card="sales"] .qv-db-value').innerText()).toBe('1,200\u00a0ج.م');
    // cost 10 × 70, rent 300
    expect(await panel.locator('[data-card="profit"] .qv-db-value').innerText()).toBe('200\u00a0ج.م');
    expect(await panel.locator('[data-card="cash"] .qv-db-value').innerText()).toBe('-100\u00a0ج.م');
    await page.screenshot({ path: path.join(SHOTS, 'dashboard-1440.png'), fullPage: true });
    expect(await page.locator('main.qv-panel').evaluate((el) => getComputedStyle(el).visibility)).toBe('hidden');

    await page.getByRole('tab', { name: 'العملاء' }).click();
    await panel.waitFor({ state: 'detached' });
    expect(await page.locator('main.qv-panel').evaluate((el) => getComputedStyle(el).visibility)).toBe('visible');
    await page.getByRole('tab', { name: 'ملخص الأداء' }).click();
    await panel.waitFor();

    await page.evaluate(() => localStorage.setItem('qv-lang', 'en'));
    await expect.poll(() => panel.locator('.qv-db-head h3').innerText(), { timeout: 3000 }).toBe('Performance summary');
    expect(await panel.locator('[data-card="sales"] .qv-db-value').innerText()).toBe('1,200\u00a0EGP');
    await page.evaluate(() => localStorage.removeItem('qv-lang'));
    await page.close();
  });

  it('keeps a hidden card in state.json across a restart, and the later of two pages wins', async () => {
    let page = await open();
    await page.locator('.qv-db').waitFor();
    await page.getByRole('tab', { name: 'الإعدادات' }).click();
    await page.getByRole('tab', { name: 'بطاقات لوحة التحكم' }).click();
    await page.locator('[data-card="months"] input').uncheck();
    await waitFor(() => JSON.stringify(stored().dash) === JSON.stringify({ hidden: ['months'] }), 15_000);
    expect(await page.evaluate(() => localStorage.getItem('qv-dash-hidden-2'))).toBe('["months"]');

    const other = await open();
    await other.getByRole('tab', { name: 'الإعدادات' }).click();
    await other.getByRole('tab', { name: 'بطاقات لوحة التحكم' }).click();
    await page.locator('[data-card="top"] input').uncheck();
    await other.waitForTimeout(200);
    await other.locator('[data-card="aging"] input').uncheck();
    const last = await waitFor(() => {
      const h = stored().dash?.hidden as string[] | undefined;
      return h && h.includes('aging') ? h : null;
    }, 20_000);
    expect(last).toContain('aging');
    await page.close();
    await other.close();

    const home = host.home;
    await host.stop();
    host = await startHost({ home, tz: 'Africa/Cairo' });
    page = await open();
    await page.locator('.qv-db').waitFor();
    expect(await page.locator('[data-card="aging"]').count()).toBe(0);
    await page.close();
  });
});
