// Taking back changes in the real page against the real host: a deleted invoice with its
// receipts comes back through "تراجع" and reaches state.json again; Ctrl+Z twice takes back
// two payments; nothing is undone across a reload.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const line = (price: number) => ({ dens: 'مخدة', code: '3', qty: 1, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });
const FACTORY = {
  next: 100,
  categories: [{ id: 1, name: 'قطع', calc: 4 }],
  types: [{ id: 3, name: 'مخدة', code: 3, price: 120, cat: 1, unit: 'قطعة' }],
  customers: [{ id: 10, name: 'مخزن الشرق', phone: '', code: 12 }],
  invoices: [
    { id: 50, no: 1990, custId: 10, date: '2026-01-10', lines: [line(1200)], prev: 0 },
    { id: 51, no: 1991, custId: 10, date: '2026-02-03', lines: [line(800)], prev: 1200 },
  ],
  receipts: [
    { id: 60, invId: 50, amount: 300, date: '2026-01-20' },
    { id: 61, invId: 51, amount: 100, date: '2026-02-04' },
    { id: 62, invId: 50, amount: 200, date: '2026-02-05' },
  ],
};
type Saved = typeof FACTORY;

let host: Host;
let browser: Browsing;
beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  host = await startHost({ state: JSON.stringify(FACTORY) });
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

const saved = () => JSON.parse(readState(host.root) ?? '{}') as Saved;
const ids = (list: { id: number }[] | undefined) => (list ?? []).map((r) => r.id);

async function openCard(page: Page, no: number) {
  await page.getByRole('tab', { name: 'العملاء' }).click();
  await page.getByRole('button', { name: 'الفواتير السابقة', exact: true }).click();
  await page.locator('.qv-il-row').filter({ hasText: `فاتورة ${no}` }).click();
  return page.locator('.qv-ic');
}

describe('undo', () => {
  it('brings back a deleted invoice with its receipts, then two payments with Ctrl+Z, newest first', async () => {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.goto(host.url);
    await page.locator('.qv-splash').waitFor({ state: 'detached' });

    let card = await openCard(page, 1990);
    await card.getByRole('button', { name: 'حذف', exact: true }).click();
    await card.getByRole('button', { name: 'تأكيد الحذف؟', exact: true }).click();
    const bar = page.locator('.qv-undo-bar');
    await bar.getByText('تم الحذف ✓').waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'undo-offer-1440.png') });
    await waitFor(() => !ids(saved().invoices).includes(50) && saved(), 15_000);
    expect(ids(saved().receipts)).toEqual([61]);

    await bar.getByRole('button', { name: 'تراجع', exact: true }).click();
    await bar.getByText('تم التراجع ✓').waitFor();
    await waitFor(() => ids(saved().invoices).includes(50) && saved(), 15_000);
    expect(ids(saved().invoices)).toEqual([50, 51]);
    expect(ids(saved().receipts)).toEqual([60, 61, 62]);

    // Two payments on the other invoice, then two Ctrl+Z outside any field: newest first.
    await page.getByRole('button', { name: '↩ رجوع لكشف الفواتير' }).click();
    await page.locator('.qv-il-row').filter({ hasText: 'فاتورة 1991' }).click();
    card = page.locator('.qv-ic');
    const receiptsShown = () => page.evaluate(() => JSON.parse(localStorage.getItem('qv-off-alhilmareg-data') ?? '{}').receipts.map((r: { amount: number }) => r.amount));
    for (const amount of ['250', '50']) {
      await card.getByLabel('مبلغ الدفعة').fill(amount);
      await card.getByRole('button', { name: 'تسجيل دفعة', exact: true }).click();
      await expect.poll(receiptsShown, { timeout: 10_000 }).toContain(Number(amount));
    }
    await page.locator('.qv-tabs').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('Control+z');
    await expect.poll(receiptsShown, { timeout: 10_000 }).toEqual([300, 100, 200, 250]);
    await page.keyboard.press('Control+z');
    await expect.poll(receiptsShown, { timeout: 10_000 }).toEqual([300, 100, 200]);
    await waitFor(() => saved().receipts?.length === 3 && saved(), 15_000);
    expect(ids(saved().receipts)).toEqual([60, 61, 62]);

    // Nothing of this page is undone after a reload.
    await page.reload();
    await page.locator('.qv-splash').waitFor({ state: 'detached' });
    await page.locator('.qv-tabs').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('Control+z');
    await page.locator('.qv-undo-bar').getByText('مفيش تعديل نرجع فيه').waitFor();
    await page.close();
  });
});
