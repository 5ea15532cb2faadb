// Deletes that would lose something against the real host: a customer who owes an opening
// balance has no quick "×" (one who owes nothing has), and an item that invoices name says so
// before the second press.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

const line = { dens: 'مخدة', code: '3', qty: 1, w: 0, l: 0, h: 0, price: 120, disc: 0, u: 'قطعة' };
const START = {
  next: 100,
  customers: [
    { id: 1, name: 'مدين قديم', code: 1, opening: 31600 },
    { id: 2, name: 'عميل جديد', code: 2 },
    { id: 3, name: 'بلا حساب', code: 3 },
  ],
  categories: [{ id: 5, name: 'قطع', calc: 4 }],
  types: [
    { id: 3, name: 'مخدة', code: 3, price: 120, cat: 5, unit: 'قطعة' },
    { id: 4, name: 'غراء', code: 4, price: 90, cat: 5, unit: 'قطعة' },
  ],
  invoices: [
    { id: 10, no: 1, custId: 2, date: '2026-01-10', lines: [line, line], prev: 0 },
    { id: 11, no: 2, custId: 2, date: '2026-01-11', lines: [line], prev: 120 },
  ],
};

let host: Host;
let browsing: Browsing;
let page: Page;
beforeAll(async () => {
  host = await startHost({ state: JSON.stringify(START) });
  browsing = await launchChromium();
  page = await browsing.context.newPage();
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(host.url);
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
});
afterAll(async () => {
  await browsing?.close();
  await host?.stop();
});

const row = (name: string) => page.locator('.qv-s-cust').filter({ hasText: name });

describe('deletes that would lose something', () => {
  it('offers no quick delete of a customer with an opening balance, and keeps it', async () => {
    await page.getByRole('tab', { name: 'العملاء' }).click();
    await row('مدين قديم').waitFor();
    expect(await row('مدين قديم').getByRole('button', { name: '×' }).count()).toBe(0);
    await row('مدين قديم').locator('.qv-s-cust-btn').click();
    expect(await row('مدين قديم').getByRole('button', { name: 'حذف', exact: true }).count()).toBe(0);
    await row('مدين قديم').getByText('لا حذف').waitFor();

    // One who owes nothing and has no movements still goes with two presses.
    const quick = row('بلا حساب').getByRole('button', { name: '×' });
    await quick.click();
    await row('بلا حساب').getByRole('button', { name: '؟', exact: true }).click();
    const saved = await waitFor(() => {
      const d = JSON.parse(readState(host.root) ?? '{}');
      return d.customers?.length === 2 && d;
    }, 20_000);
    expect(saved.customers.map((c: { id: number; opening?: number }) => [c.id, c.opening ?? 0])).toEqual([
      [1, 31600],
      [2, 0],
    ]);
  });

  it('asks about the invoices that name an item before deleting it', async () => {
    await page.getByRole('tab', { name: 'الأصناف' }).click();
    const del = page.getByRole('button', { name: '×' });
    await del.first().waitFor();
    // Rows follow the codes: مخدة (3) first, then غراء (4).
    // An item no invoice names asks the usual question.
    await del.nth(1).click();
    await page.getByRole('button', { name: '؟', exact: true }).waitFor();
    await del.nth(0).click();
    await page.getByRole('button', { name: 'الصنف ده عليه 2 فاتورة؟' }).click();
    const saved = await waitFor(() => {
      const d = JSON.parse(readState(host.root) ?? '{}');
      return d.types?.length === 1 && d;
    }, 20_000);
    expect(saved.types.map((t: { name: string }) => t.name)).toEqual(['غراء']);
  });
});
