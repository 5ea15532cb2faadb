// Saved invoices and the statement of account against the real host: an invoice written in the
// editor opens under the just-saved panel and is found in the previous invoices, takes two payments on its card that reach
// state.json, prints on one A4 page, and the customer's statement for a period is exported as a PDF under the customer's
// name. A customer with 2,000 invoices shows its statement at once, scrolls to the last row and exports it page by page. Pictures of the
// list, the card and the statement at two widths go to build/shots.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const OUT = path.resolve(__dirname, '..', 'build', 'e2e-invoices-statement');
const TZ = 'Africa/Cairo';
const MM = 72 / 25.4;

const unitLine = (price: number) => ({ dens: 'مخدة', code: '3', qty: 1, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });
const BULK = 2000;

function factory() {
  const invoices: Record<string, unknown>[] = [
    { id: 50, no: 1990, custId: 10, date: '2026-01-10', lines: [unitLine(1200)], prev: 0, down: 200, note: 'تسليم المخزن' },
    { id: 51, no: 1991, custId: 10, date: '2026-02-03', lines: [unitLine(800)], prev: 1000, cash: true, down: 800 },
    { id: 52, no: 1992, custId: 11, date: '2026-02-05', lines: [unitLine(450)], prev: 0 },
  ];
  const receipts: Record<string, unknown>[] = [{ id: 60, invId: 50, amount: 300, date: '2026-01-20' }];
  // the big customer: two years of invoices, each with a receipt
  for (let i = 0; i < BULK; i++) {
    const day = new Date(Date.UTC(2024, 0, 1) + Math.floor(i / 3) * 86_400_000).toISOString().slice(0, 10);
    invoices.push({ id: 1000 + 2 * i, no: 3000 + i, ser: 's', custId: 12, date: day, lines: [unitLine(100 + (i % 50) * 10)], prev: 0, down: i % 4 ? 0 : 50 });
    receipts.push({ id: 1001 + 2 * i, invId: 1000 + 2 * i, amount: 40, date: day });
  }
  return {
    next: 6000,
    categories: [{ id: 1, name: 'قطع', calc: 4 }],
    types: [
      { id: 1, name: 'فوم كثافة 20', code: 1, price: 4000, buy: 3000 },
      { id: 3, name: 'مخدة', code: 3, price: 120, cat: 1, unit: 'قطعة', buy: 70 },
    ],
    customers: [
      { id: 10, name: 'مخزن الشرق', phone: '01012345678', code: 12, opening: 500, link: 20 },
      { id: 11, name: 'ورشة الأمل', phone: '', code: 13 },
      { id: 12, name: 'محل الجملة', phone: '01100000000', code: 14 },
    ],
    suppliers: [{ id: 20, name: 'مخزن الشرق', phone: '', link: 10 }],
    purchases: [{ id: 70, suppId: 20, date: '2026-02-10', amount: 1500, note: 'خامات' }],
    invoices,
    receipts,
  };
}

let host: Host;
let browser: Browsing;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  mkdirSync(OUT, { recursive: true });
  host = await startHost({ state: JSON.stringify(factory()), tz: TZ });
  browser = await launchChromium();
  // the chat opens after a download; nothing may leave the machine
  await browser.context.route('https://wa.me/**', (r) => r.abort());
});
afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

function tool(cmd: string, args: string[]): string {
  return execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

function pdfInfo(file: string): { pages: number; w: number; h: number } {
  const raw = tool('pdfinfo', [file]);
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(raw);
  return { pages: Number(/Pages:\s+(\d+)/.exec(raw)?.[1]), w: Number(size?.[1]), h: Number(size?.[2]) };
}

/** pdftotext splits Arabic words apart; compare without blanks and direction marks. */
const squash = (s: string) => s.replace(/[\s\u200e\u200f\u202a-\u202e\u2066-\u2069]+/g, '');

async function openMain(width = 1440): Promise<Page> {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width, height: 1000 });
  await page.goto(host.url);
  await page.locator('.qv-tabs').waitFor();
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
  await page.getByRole('tab', { name: 'العملاء' }).click();
  return page;
}

const stateOf = () => JSON.parse(readState(host.root) ?? '{}') as ReturnType<typeof factory>;

/** Headless Chromium's print would hold the page: count the call, then print with page.pdf. */
async function stubPrint(page: Page) {
  await page.evaluate(() => {
    const w = window as unknown as { __prints: number };
    w.__prints = 0;
    window.print = () => {
      w.__prints++;
    };
  });
}

describe('invoices and statements', () => {
  it('saves an invoice, takes two payments on its card and prints it on one A4 page', async () => {
    const page = await openMain();
    await page.getByRole('button', { name: 'فاتورة جديدة', exact: true }).click();
    await page.getByLabel('كود العميل').fill('12');
    await page.locator('tr[data-line="0"] [aria-label^="الكود"]').fill('3');
    await page.locator('tr[data-line="0"] [aria-label^="العدد"]').fill('10');
    await page.getByLabel('ملاحظة').fill('تسليم السبت');
    await page.getByRole('button', { name: 'حفظ الفاتورة' }).click();

    // The editor's tab now holds the new invoice's card, opened under the panel of next actions.
    const panel = page.locator('.qv-saved');
    await panel.getByText('✓ تم حفظ الفاتورة 2001', { exact: true }).waitFor();
    expect(await page.locator('.qv-inv').count()).toBe(0);
    const sheet = page.locator('.qv-ic-body .qv-sheet');
    expect(await sheet.locator('.qv-sh-bcell').first().innerText()).toContain('رقم 2001');
    expect(await sheet.locator('.qv-sh-name').innerText()).toBe('مخزن الشرق');
    expect(await panel.getByRole('button').allInnerTexts()).toEqual(['إرسال صورة', 'إرسال PDF', '🖨 طباعة', 'فاتورة جديدة', 'تم']);
    await page.screenshot({ path: path.join(SHOTS, 'invoice-saved-1440.png'), fullPage: true });
    // tab f is hidden in this factory, so the fresh editor is this tab's, with the next number
    await panel.getByRole('button', { name: 'فاتورة جديدة', exact: true }).click();
    await page.getByText('فاتورة بيع رقم 2002').waitFor();
    expect(await page.locator('.qv-saved').count()).toBe(0);
    expect([await page.getByLabel('كود العميل').inputValue(), await page.getByLabel('ملاحظة').inputValue()]).toEqual(['', '']);
    expect(await page.locator('tr[data-line="0"] [aria-label^="العدد"]').inputValue()).toBe('');

    // The same card is found again in the previous invoices.
    await page.getByRole('button', { name: 'الفواتير السابقة', exact: true }).click();
    // 2,004 invoices: a page of 100 at a time, highest number first
    expect(await page.locator('.qv-il-row').count()).toBe(100);
    await page.getByRole('button', { name: 'عرض المزيد (1904)' }).waitFor();
    await page.getByLabel('عميل / كود / رقم فاتورة').fill('2001');
    await page.locator('.qv-il-row').filter({ hasText: 'فاتورة 2001' }).click();
    const card = page.locator('.qv-ic');
    await expect.poll(() => card.locator('.qv-ic-figs').innerText()).toContain('متبقي 1,200');

    await card.getByLabel('مبلغ الدفعة').fill('500');
    await card.getByRole('button', { name: 'تسجيل دفعة' }).click();
    await card.getByLabel('مبلغ الدفعة').fill('٢٠٠');
    await card.getByRole('button', { name: 'كاش', exact: true }).click();
    await card.getByRole('button', { name: 'تسجيل دفعة' }).click();
    await expect.poll(() => card.locator('.qv-ic-figs').innerText()).toContain('متبقي 500');
    const inv = await waitFor(() => stateOf().invoices.find((i) => i.no === 2001), 20_000);
    const receipts = await waitFor(() => {
      const r = stateOf().receipts.filter((x) => x.invId === inv.id);
      return r.length === 2 ? r : undefined;
    }, 20_000);
    expect(receipts.map((r) => [r.amount, (r as { pm?: string }).pm])).toEqual([
      [500, undefined],
      [200, 'voda'],
    ]);
    expect(inv).toMatchObject({ custId: 10, down: 0, note: 'تسليم السبت', prev: 500 + 1200 - 200 - 300 });

    await page.screenshot({ path: path.join(SHOTS, 'invoice-card-1440.png'), fullPage: true });
    await page.setViewportSize({ width: 800, height: 1000 });
    await page.screenshot({ path: path.join(SHOTS, 'invoice-card-800.png'), fullPage: true });
    await page.setViewportSize({ width: 1440, height: 1000 });

    await stubPrint(page);
    await card.locator('.qv-sendbar').getByRole('button', { name: '🖨 طباعة' }).click();
    await page.waitForTimeout(800);
    expect(await page.evaluate(() => (window as unknown as { __prints: number }).__prints)).toBe(1);
    const file = path.join(OUT, 'invoice-2001.pdf');
    writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
    const info = pdfInfo(file);
    expect(info.pages).toBe(1);
    expect(info.w / MM).toBeCloseTo(210, 0);
    expect(info.h / MM).toBeCloseTo(297, 0);
    const text = squash(tool('pdftotext', [file, '-']));
    for (const t of ['مخزن الشرق', 'المطلوب من السيد', 'إجمالي الحساب', '1,700']) expect(text).toContain(squash(t));
    expect(text).not.toContain(squash('تسجيل دفعة'));
    tool('pdftoppm', ['-r', '70', '-png', '-singlefile', file, path.join(SHOTS, 'invoice-2001-print')]);

    await page.close();
  });

  it('lists the invoices, and exports the statement of a period under the customer name', async () => {
    const page = await openMain();
    await page.getByRole('button', { name: 'الفواتير السابقة', exact: true }).click();
    await page.getByLabel('عميل / كود / رقم فاتورة').fill('مخزن');
    await expect.poll(() => page.locator('.qv-il-foot').innerText()).toContain('الإجمالي (3 فاتورة)');
    expect(await page.getByLabel('الملاحظة').locator('option').allTextContents()).toEqual(['الكل', 'تسليم السبت', 'تسليم المخزن']);
    await page.screenshot({ path: path.join(SHOTS, 'invoice-list-1440.png'), fullPage: true });
    await page.setViewportSize({ width: 800, height: 1000 });
    await page.screenshot({ path: path.join(SHOTS, 'invoice-list-800.png'), fullPage: true });
    await page.setViewportSize({ width: 1440, height: 1000 });
    await page.locator('.qv-il-row').filter({ hasText: '1990' }).click();
    await page.getByRole('button', { name: '↩ رجوع لكشف الفواتير' }).waitFor();
    expect(await page.locator('.qv-sheet .qv-sh-note').innerText()).toBe('تسليم المخزن');

    await page.getByRole('button', { name: 'كشف حساب العميل', exact: true }).click();
    await page.getByLabel('كود العميل').fill('12');
    await page.locator('.qv-sx-title').filter({ hasText: '(صافي مع المورد)' }).waitFor();
    await page.getByText('دمج حساب المورد «مخزن الشرق» في الكشف (الصافي)').click();
    await page.getByLabel('من', { exact: true }).fill('2026-02-01');
    const doc = page.locator('.qv-stcap.qv-stx');
    await expect.poll(() => doc.locator('.qv-sx-title').innerText()).toBe('كشف حساب 12 - مخزن الشرق');
    // opening 500 + 1,200 − 200 − 300 before February
    expect(await doc.locator('tbody tr').first().innerText()).toContain('رصيد سابق');
    expect(await doc.locator('tbody tr').first().innerText()).toContain('1,200');
    await page.screenshot({ path: path.join(SHOTS, 'statement-1440.png'), fullPage: true });
    await page.setViewportSize({ width: 800, height: 1000 });
    await page.waitForTimeout(200);
    await page.screenshot({ path: path.join(SHOTS, 'statement-800.png'), fullPage: true });
    await page.setViewportSize({ width: 1440, height: 1000 });

    const [d] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'إرسال PDF' }).click()]);
    expect(d.suggestedFilename()).toBe('كشف حساب - مخزن الشرق.pdf');
    const file = path.join(OUT, 'statement.pdf');
    await d.saveAs(file);
    const info = pdfInfo(file);
    expect(info.pages).toBe(1);
    expect(info.w / MM).toBeCloseTo(210, 0);
    tool('pdftoppm', ['-r', '70', '-png', '-singlefile', file, path.join(SHOTS, 'statement-pdf')]);
    await page.close();
  });

  it('shows the statement of a customer with 2,000 invoices at once, and scrolls to its last row with the register balance', async () => {
    const page = await openMain();
    // the register's balance of the big customer
    const row = page.locator('li.qv-s-cust', { hasText: 'محل الجملة' });
    const registered = (await row.locator('.qv-s-bal b .qv-s-fig').innerText()).trim();
    await page.getByRole('button', { name: 'كشف حساب العميل', exact: true }).click();
    await page.locator('select[aria-label="اختر العميل"]').selectOption({ label: '14 · محل الجملة' });
    const doc = page.locator('.qv-stcap.qv-stx');
    await expect.poll(() => doc.getAttribute('data-lines')).toBe(String(BULK + BULK + BULK / 4));
    // rows are drawn as they come into view: a screenful, not thousands
    const drawn = await doc.locator('tbody tr[data-row]').count();
    expect(drawn).toBeGreaterThan(10);
    expect(drawn).toBeLessThan(200);
    // totals and the closing balance are there at once
    expect((await doc.locator('.qv-sx-band .qv-sx-n').innerText()).trim()).toBe(registered);
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    const last = doc.locator(`tr[data-row="${BULK + BULK + BULK / 4 - 1}"]`);
    await last.waitFor();
    expect((await last.locator('td').last().innerText()).trim()).toBe(registered);
    expect(await doc.locator('tbody tr[data-row]').count()).toBeLessThan(200);
    // the page never becomes wider than the window
    expect(await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth)).toBeLessThanOrEqual(0);
    await page.screenshot({ path: path.join(SHOTS, 'statement-long-end.png') });
    await page.close();
  });

  it('exports a long statement page by page with a progress bar, and a cancelled export leaves no file', async () => {
    const page = await openMain();
    await page.getByRole('button', { name: 'كشف حساب العميل', exact: true }).click();
    await page.locator('select[aria-label="اختر العميل"]').selectOption({ label: '14 · محل الجملة' });
    await page.locator('.qv-stx tbody tr[data-row]').first().waitFor();
    const downloads: string[] = [];
    page.on('download', (d) => downloads.push(d.suggestedFilename()));
    await page.getByRole('button', { name: 'إرسال PDF' }).click();
    const bar = page.locator('.qv-progress');
    await bar.waitFor();
    await expect.poll(() => bar.locator('.qv-progress-count').innerText()).toMatch(/^\d+ من \d+$/);
    expect(await bar.innerText()).toContain('تجهيز الصفحات');
    await bar.getByRole('button', { name: 'إلغاء' }).click();
    await bar.waitFor({ state: 'detached' });
    await page.waitForTimeout(1500);
    expect(downloads).toEqual([]);
    expect(await page.locator('.qv-capture-holder').count()).toBe(0);
    await expect.poll(() => page.getByRole('button', { name: 'إرسال PDF' }).isEnabled()).toBe(true);

    // the whole of it: every row on a page, the header on each, the band after the last row
    const [d] = await Promise.all([page.waitForEvent('download', { timeout: 120_000 }), page.getByRole('button', { name: 'إرسال PDF' }).click()]);
    const file = path.join(OUT, 'statement-long.pdf');
    await d.saveAs(file);
    expect(d.suggestedFilename()).toBe('كشف حساب - محل الجملة.pdf');
    const info = pdfInfo(file);
    const rows = BULK + BULK + BULK / 4;
    expect(info.pages).toBeGreaterThan(Math.floor(rows / 60));
    expect(info.pages).toBeLessThan(Math.ceil(rows / 20));
    expect(info.w / MM).toBeCloseTo(210, 0);
    tool('qpdf', ['--check', file]);
    tool('pdftoppm', ['-r', '60', '-png', '-f', '1', '-l', '1', file, path.join(SHOTS, 'statement-long-first')]);
    tool('pdftoppm', ['-r', '60', '-png', '-f', String(info.pages), '-l', String(info.pages), file, path.join(SHOTS, 'statement-long-last')]);
    await page.close();
  });
});
