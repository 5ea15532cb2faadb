// The start-up corrections against the real host, with the page's clock on 2 March 2027: the
// monthly discount for February is applied once and told, a restart on the same data adds
// nothing, and "تم" and "تراجع" reach state.json.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const TZ = 'Africa/Cairo';
const NOW = new Date('2027-03-02T08:00:00Z');
const line = (price: number) => ({ dens: 'مخدة', qty: 1, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });

interface Doc {
  next: number;
  mdisc?: Record<string, unknown>[];
}

const factory = {
  next: 100,
  customers: [
    { id: 1, name: 'معرض النور', code: 1, dtype: 'month', disc: 10, dsince: '2027-01' },
    { id: 2, name: 'ورشة الأمل', code: 2 },
  ],
  invoices: [
    { id: 10, no: 2001, custId: 1, date: '2027-02-03', lines: [line(12000)], transport: 345, prev: 0 },
    { id: 11, no: 2002, custId: 2, date: '2027-02-04', lines: [line(800)], prev: 0 },
  ],
};

let host: Host;
let browser: Browsing;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  host = await startHost({ state: JSON.stringify(factory), tz: TZ });
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

const stateOf = () => JSON.parse(readState(host.root) ?? '{}') as Doc;
const stateWhere = (ok: (d: Doc) => boolean) => waitFor(() => (ok(stateOf()) ? stateOf() : null), 15_000);

async function open(): Promise<Page> {
  const page = await browser.context.newPage();
  await page.clock.setFixedTime(NOW);
  await page.setViewportSize({ width: 1440, height: 1000 });
  await page.goto(host.url);
  await page.locator('.qv-tabs').waitFor();
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
  return page;
}

describe('monthly discount at the first start of March', () => {
  it('is applied once, told, kept over a restart, acknowledged and undone', async () => {
    let page = await open();
    // the overdue customers, once per page load: both owe February's sales and never paid
    const aging = page.getByRole('dialog', { name: 'عملاء لم يدفعوا منذ أكثر من 7 أيام' });
    await aging.waitFor();
    expect(await aging.locator('h3').innerText()).toBe('عملاء لم يدفعوا منذ أكثر من 7 أيام (2)');
    expect(await aging.locator('th').allInnerTexts()).toEqual(['العميل', 'المتبقي', 'آخر دفعة', 'الأيام']);
    const cells = (await aging.locator('tbody tr').allInnerTexts()).map((t) => t.split('\t'));
    // his balance is read before or after the discount lands, whichever comes first on the page
    expect(cells[0][1]).toMatch(/^(12,345|11,145)$/);
    expect(cells.map(([name, , date, days]) => [name, date, days])).toEqual([
      ['معرض النور', '2027-02-03 (فاتورة)', '27'],
      ['ورشة الأمل', '2027-02-04 (فاتورة)', '26'],
    ]);
    expect(cells[1][1]).toBe('800');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('إغلاق');
    await page.screenshot({ path: path.join(SHOTS, 'overdue-1440.png') });
    // a click elsewhere does its own work first, then the box goes
    await page.getByRole('tab', { name: 'العاملين' }).click();
    await aging.waitFor({ state: 'detached' });
    await page.getByText('١) أسماء العاملين').waitFor();
    const notice = page.locator('.qv-notice', { hasText: 'تم تطبيق الخصم الشهري:' });
    await notice.waitFor();
    expect(await notice.locator('.qv-notice-line').allInnerTexts()).toEqual(['معرض النور · 2027-02 · 10% = 1,200 ج.م']);
    let st = await stateWhere((d) => (d.mdisc?.length ?? 0) > 0);
    expect(st.mdisc).toEqual([{ id: 100, custId: 1, month: '2027-02', base: 12000, pct: 10, amount: 1200, date: '2027-03-02', auto: true, seen: false }]);
    expect(st.next).toBe(101);
    await page.close();

    // the same data root started again: nothing more
    const home = host.home;
    await host.stop();
    host = await startHost({ home, tz: TZ });
    page = await open();
    await page.locator('.qv-notice', { hasText: 'تم تطبيق الخصم الشهري:' }).waitFor();
    await page.waitForTimeout(3000);
    expect(stateOf().mdisc).toHaveLength(1);

    await page.locator('.qv-notice', { hasText: 'تم تطبيق الخصم الشهري:' }).getByRole('button', { name: 'تم' }).click();
    st = await stateWhere((d) => d.mdisc?.[0]?.seen === true);
    expect(await page.locator('.qv-notice', { hasText: 'تم تطبيق الخصم الشهري:' }).count()).toBe(0);

    // undone from the customer's discount pane
    await page.getByRole('tab', { name: 'العملاء' }).click();
    const row = page.locator('li.qv-s-cust', { has: page.locator('.qv-s-cust-name b', { hasText: 'معرض النور' }) });
    await row.locator('.qv-s-cust-btn').click();
    await row.getByRole('button', { name: /^الخصم/ }).click();
    const list = row.locator('.qv-md');
    expect(await list.locator('li').first().innerText()).toContain('2027-02 · 10% × 12,000 = 1,200');
    await list.getByRole('button', { name: 'تراجع' }).click();
    await list.getByText('تراجع عن هذا الخصم وإرجاع المبلغ لحسابه؟ (لن يتكرر تلقائياً لنفس الشهر)').waitFor();
    await list.getByRole('button', { name: 'تأكيد' }).click();
    st = await stateWhere((d) => d.mdisc?.[0]?.void === true);
    expect(st.mdisc).toHaveLength(1);
    await list.getByText('2027-02 · 10% × 12,000 = 1,200 (ملغي)').waitFor();
    await page.close();
  });
});
