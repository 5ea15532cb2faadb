// Suppliers against the real host: a supplier added in the register, a credit purchase with a
// down payment keyed in the purchase editor lands on its view and in state.json, its sheet is
// sent as a PDF named by its id and the supplier; a quick purchase and a payout from his card,
// his statement, and the items report opened on an item. Pictures of the screens at two widths
// go to build/shots.
import { execFileSync } from 'node:child_process';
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
const OUT = path.resolve(__dirname, '..', 'build', 'e2e-purchases');

interface Rec {
  id: number;
  [k: string]: unknown;
}

const START = {
  next: 100,
  types: [{ id: 1, name: 'فوم خام', code: 5, price: 5000, buy: 4000 }],
  customers: [{ id: 2, name: 'مخزن الشرق', code: 1, phone: '' }],
  suppliers: [],
  invoices: [{ id: 3, no: 2001, custId: 2, date: '2026-03-01', lines: [{ dens: 'فوم خام', qty: 5, w: 200, l: 100, h: 10, price: 5000, disc: 0 }], prev: 0, down: 0 }],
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
  mkdirSync(OUT, { recursive: true });
  host = await startHost({ state: JSON.stringify(START) });
  browsing = await launchChromium();
  page = await browsing.context.newPage();
  await page.setViewportSize({ width: 1440, height: 1000 });
  await page.goto(host.url);
  await page.getByRole('tab', { name: 'الموردين' }).waitFor({ timeout: 30_000 });
  // the entry splash goes by itself; the tab chosen before that would not stay chosen
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
  await openTab(page, 'الموردين');
});

afterAll(async () => {
  await browsing?.close();
  await host?.stop();
});

async function savedWhen(check: (doc: { [k: string]: Rec[] }) => boolean) {
  return waitFor(() => {
    const text = readState(host.root);
    const doc = text ? JSON.parse(text) : null;
    return doc && check(doc) ? doc : undefined;
  }, 20_000, 200);
}

async function shots(name: string) {
  await page.screenshot({ path: path.join(SHOTS, `purchases-${name}-1440.png`), fullPage: true });
  await page.setViewportSize({ width: 720, height: 1000 });
  await page.screenshot({ path: path.join(SHOTS, `purchases-${name}-720.png`), fullPage: true });
  await page.setViewportSize({ width: 1440, height: 1000 });
}

const sub = (label: string) => page.locator('.qv-s-subs').getByRole('button', { name: label, exact: true });
const tool = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: 'utf8' });

describe('suppliers in the browser', () => {
  it('adds a supplier and keys a credit purchase with a down payment that lands on its view', async () => {
    await page.getByPlaceholder('اسم المورد').fill('مصنع الأمل');
    await page.getByPlaceholder('الموبايل').fill('01001234567');
    await page.getByPlaceholder('رصيد سابق').fill('١٠٠٠');
    await page.getByRole('button', { name: 'إضافة', exact: true }).click();
    await savedWhen((d) => d.suppliers.length === 1);

    await sub('فاتورة جديدة').click();
    await page.getByLabel('كود المورد').fill('1');
    await expect.poll(() => page.getByLabel('اسم المورد').inputValue()).toBe('مصنع الأمل');
    const row = page.locator('[data-line="0"]');
    await row.getByLabel('الكود').fill('5');
    await row.getByLabel('العدد').fill('10');
    await row.getByLabel('العرض').fill('200');
    await row.getByLabel('الطول').fill('100');
    await row.getByLabel('الارتفاع').fill('10');
    await page.getByLabel('تنزيل دفعة').fill('3000');
    await page.getByRole('button', { name: 'ناجي' }).click();
    await shots('editor');
    await page.getByRole('button', { name: 'حفظ الفاتورة' }).click();

    await expect.poll(() => page.locator('.qv-ic-title b').textContent()).toBe('فاتورة شراء');
    expect(await page.locator('.qv-ic-meta').textContent()).toMatch(/^مصنع الأمل · \d{4}-\d\d-\d\d · آجل · 👤 ناجي$/);
    const doc = await savedWhen((d) => d.purchases.length === 1);
    const [s] = doc.suppliers;
    expect(s).toMatchObject({ id: 100, name: 'مصنع الأمل', phone: '01001234567', opening: 1000 });
    expect(doc.purchases[0]).toMatchObject({
      id: 101,
      suppId: 100,
      no: '',
      amount: 8000,
      paid: 3000,
      prev: 1000,
      who: 'ناجي',
      items: [{ name: 'فوم خام', unit: 'م³', qty: 2, price: 4000 }],
      note: 'فوم خام',
    });
    await shots('view');
  });

  it('sends the purchase sheet as a PDF named by its id and the supplier', async () => {
    const [d] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'إرسال PDF' }).click()]);
    expect(d.suggestedFilename()).toBe('فاتورة 101 - مصنع الأمل.pdf');
    const file = path.join(OUT, `${Date.now()}.pdf`);
    await d.saveAs(file);
    expect(tool('qpdf', ['--check', file])).toContain('No syntax or stream encoding errors');
    expect(tool('pdfinfo', [file])).toMatch(/Pages:\s+1\n/);
  });

  it('records a quick purchase and a payout from his card, and his statement closes on the register balance', async () => {
    await sub('إضافة مورد').click();
    await page.locator('.qv-s-cust-btn').first().click();
    await page.getByLabel('المبلغ', { exact: true }).fill('700');
    await page.getByLabel('بيان', { exact: true }).fill('نايلون');
    await page.getByRole('button', { name: 'تسجيل مشتريات' }).click();
    await page.getByLabel('المبلغ', { exact: true }).fill('2000');
    await page.getByRole('button', { name: 'سداد من الخزنة' }).click();
    const doc = await savedWhen((d) => d.payouts.length === 1 && d.purchases.length === 2);
    expect(doc.purchases[1]).toMatchObject({ suppId: 100, amount: 700, note: 'نايلون' });
    expect(doc.payouts[0]).toMatchObject({ suppId: 100, amount: 2000 });
    // 1,000 opening + 8,000 − 3,000 down + 700 − 2,000
    await expect.poll(() => page.locator('.qv-s-bal b').first().textContent()).toBe('4,700 ج.م');
    await expect.poll(() => page.locator('.qv-sp-list').textContent()).toContain('مشتريات: نايلون');
    await shots('card');

    await sub('كشف حساب المورد').click();
    await page.getByLabel('اختر المورد').selectOption({ label: 'مصنع الأمل' });
    await expect.poll(() => page.locator('.qv-stcap').first().textContent()).toContain('4,700');
    await shots('statement');
  });

  it('opens the items report on an item with its purchases and sales, footing the purchases', async () => {
    await sub('تقارير الأصناف').click();
    const item = page.locator('tr.qv-ir-row', { hasText: 'فوم خام' });
    expect(await item.locator('td').allTextContents()).toEqual(['فوم خام', '1', '2', '2', '8,000']);
    await item.click();
    const moves = page.locator('.qv-mv');
    await expect.poll(() => moves.locator('h4').textContent()).toBe('حركة الصنف: فوم خام');
    expect(await moves.locator('tbody tr td:nth-child(2)').allTextContents()).toEqual(['شراء', 'بيع']);
    expect(await moves.locator('tfoot td').allTextContents()).toEqual(['إجمالي المشتريات', '2 م³', '8,000', '']);
    await shots('items-report');
  });
});
