// The clerk's day against the real host in Chromium: names found however they are spelled, a
// fast clerk's keys landing in the right lines, a saved invoice edited without changing it, and
// deletes that would lose something: a customer who owes an opening balance has no quick "×",
// and an item that invoices name says so before the second press.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const OUT = path.resolve(__dirname, '..', 'build', 'e2e-clerk');
/** pdftotext splits Arabic words apart; compare without blanks and direction marks. */
const squash = (s: string) => s.replace(/[\s\u200e\u200f\u202a-\u202e\u2066-\u2069]+/g, '');
const line = { dens: 'مخدة', code: '3', qty: 1, w: 0, l: 0, h: 0, price: 120, disc: 0, u: 'قطعة' };
// A cubic-metre line saved before its item's category became per piece.
const foamLine = { dens: 'فوم كثافة 20', code: '1', qty: 1, w: 100, l: 200, h: 20, price: 1000, disc: 0 };
const START = {
  next: 100,
  customers: [
    { id: 1, name: 'مدين قديم', code: 1, opening: 31600 },
    { id: 2, name: 'عميل جديد', code: 2 },
    { id: 3, name: 'بلا حساب', code: 3 },
    { id: 4, name: 'أحمد سعيد', code: 4 },
    { id: 5, name: 'أحمد علي', code: 5 },
    { id: 6, name: 'إيمان', code: 6 },
    // enough customers for the register to offer its search
    ...Array.from({ length: 10 }, (_, i) => ({ id: 20 + i, name: 'عميل ' + (i + 1), code: 20 + i })),
  ],
  categories: [{ id: 5, name: 'قطع', calc: 4 }],
  types: [
    { id: 3, name: 'مخدة', code: 3, price: 120, cat: 5, unit: 'قطعة' },
    { id: 4, name: 'غراء', code: 4, price: 90, cat: 5, unit: 'قطعة' },
    { id: 7, name: 'مسند', code: 2, price: 50, cat: 5, unit: 'قطعة' },
    { id: 8, name: 'فوم كثافة 20', code: 1, price: 1000, cat: 5, unit: 'قطعة' },
  ],
  invoices: [
    { id: 10, no: 1, custId: 2, date: '2026-01-10', lines: [line, line], prev: 0 },
    { id: 11, no: 2, custId: 2, date: '2026-01-11', lines: [line], prev: 120 },
    { id: 12, no: 3, custId: 3, date: '2026-01-12', lines: [foamLine], prev: 0 },
    // 32 lines: more than one A4 page
    {
      id: 13,
      no: 4,
      custId: 2,
      date: '2026-01-13',
      lines: Array.from({ length: 32 }, (_, i) => ({ ...line, dens: 'صنف رقم ' + (i + 1), qty: i + 1 })),
      prev: 0,
      disc: 5,
    },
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

describe('names, keys and saved invoices', () => {
  it('finds «أحمد» and «إيمان» typed without their hamza, in the register and in the invoice editor', async () => {
    await page.getByRole('tab', { name: 'العملاء' }).click();
    const search = page.getByPlaceholder('بحث بالاسم أو الموبايل');
    await search.fill('احمد');
    await expect.poll(() => page.locator('.qv-s-cust-name b').allTextContents()).toEqual(['أحمد سعيد', 'أحمد علي']);
    await search.fill('ايمان');
    await expect.poll(() => page.locator('.qv-s-cust-name b').allTextContents()).toEqual(['إيمان']);
    await search.fill('');
    await page.getByRole('button', { name: 'فاتورة جديدة', exact: true }).click();
    await page.getByLabel('المطلوب من السيد').fill('احمد');
    const offered = page.getByRole('listbox', { name: 'اقتراحات العملاء' }).getByRole('option');
    await expect.poll(() => offered.count()).toBe(2);
    await page.getByLabel('المطلوب من السيد').press('ArrowDown');
    await page.getByLabel('المطلوب من السيد').press('ArrowDown');
    await page.getByLabel('المطلوب من السيد').press('Enter');
    expect(await page.getByLabel('كود العميل').inputValue()).toBe('5');
    await page.getByRole('button', { name: 'مسح الكل' }).click();
  });

  it('keeps every key of 3⏎1⏎2⏎2⏎3⏎3⏎ typed 50 ms apart in its own line', async () => {
    await page.getByRole('button', { name: 'فاتورة جديدة', exact: true }).click();
    await page.getByLabel('كود العميل').fill('3');
    const code0 = page.locator('tr[data-line="0"] [aria-label^="الكود"]');
    await code0.click();
    for (const key of ['3', 'Enter', '1', 'Enter', '2', 'Enter', '2', 'Enter', '3', 'Enter', '3', 'Enter']) {
      await page.keyboard.press(key);
      await page.waitForTimeout(50);
    }
    const cells = async (i: number) =>
      [
        await page.locator(`tr[data-line="${i}"] [aria-label^="الكود"]`).inputValue(),
        await page.locator(`tr[data-line="${i}"] [aria-label^="العدد"]`).inputValue(),
      ].join('/');
    expect([await cells(0), await cells(1), await cells(2)]).toEqual(['3/1', '2/2', '3/3']);
    await page.getByRole('button', { name: 'مسح الكل' }).click();
  });

  it('saves an edited invoice without reshaping a line whose item changed category since', async () => {
    await page.getByRole('button', { name: 'الفواتير السابقة', exact: true }).click();
    await page.locator('.qv-il-row').filter({ hasText: 'فاتورة 3' }).click();
    const card = page.locator('.qv-ic');
    await card.getByRole('button', { name: '✎ تعديل الفاتورة' }).click();
    await page.getByRole('button', { name: 'حفظ التعديلات' }).click();
    const saved = await waitFor(() => {
      const d = JSON.parse(readState(host.root) ?? '{}');
      const inv = d.invoices?.find((i: { id: number }) => i.id === 12);
      return inv && inv.eby !== undefined ? inv : inv && JSON.stringify(inv) !== JSON.stringify(START.invoices[2]) && inv;
    }, 20_000);
    expect(saved.lines).toEqual([foamLine]);
    await page.getByRole('button', { name: '↩ رجوع لكشف الفواتير' }).click().catch(() => undefined);
  });
});

describe('first use', () => {
  it('an empty factory says to start with the items, and its button leads there', async () => {
    const empty = await startHost({ state: JSON.stringify({ next: 1 }) });
    const p = await browsing.context.newPage();
    try {
      await p.setViewportSize({ width: 1440, height: 900 });
      await p.goto(empty.url);
      await p.locator('.qv-splash').waitFor({ state: 'detached' });
      await p.getByText('ابدأ بإضافة الفئات والأصناف من تبويب الأصناف، وبعدها ضيف عملاءك هنا واعمل لهم فواتير.').waitFor();
      await p.screenshot({ path: path.join(SHOTS, 'first-use-1440.png') });

      await p.getByRole('button', { name: 'روح لتبويب الأصناف' }).click();
      expect(await p.getByRole('tab', { selected: true }).innerText()).toBe('الأصناف');
      await p.getByText('ابدأ بفئة:', { exact: false }).waitFor();
      await p.setViewportSize({ width: 800, height: 900 });
      await p.screenshot({ path: path.join(SHOTS, 'first-use-items-800.png') });
      await p.getByRole('tab', { name: 'العملاء' }).click();
      // Enter in the one-line add form does what "إضافة" does, and it says why it cannot yet.
      const add = p.getByRole('button', { name: 'إضافة', exact: true });
      expect(await add.getAttribute('title')).toBe('اكتب اسم العميل الأول');
      await p.getByPlaceholder('اسم العميل').press('Enter');
      await p.locator('.qv-why', { hasText: 'اكتب اسم العميل الأول' }).waitFor();
      await p.getByPlaceholder('اسم العميل').fill('أول عميل');
      await p.getByPlaceholder('اسم العميل').press('Enter');
      await p.locator('.qv-s-cust-name b', { hasText: 'أول عميل' }).waitFor();
      expect(await p.locator('.qv-why').count()).toBe(0);
    } finally {
      await p.close();
      await empty.stop();
    }
  });
});

describe('printing after a statement', () => {
  it("prints an invoice without the statement's page host, even right after the statement was shown", async () => {
    await page.getByRole('tab', { name: 'العملاء' }).click();
    await page.getByRole('button', { name: 'كشف حساب العميل', exact: true }).click();
    await page.getByLabel('كود العميل').fill('2');
    await page.locator('.qv-stcap.qv-stx').waitFor();
    await page.evaluate(() => {
      const w = window as unknown as { __atPrint: unknown[] };
      w.__atPrint = [];
      window.print = () => {
        w.__atPrint.push([!!document.getElementById('qv-stmt99-host'), document.body.classList.contains('qv-p99-ready')]);
      };
    });
    // The statement prints as its page images, through the host.
    await page.getByRole('button', { name: /طباعة/ }).first().click();
    await expect.poll(() => page.evaluate(() => (window as unknown as { __atPrint: unknown[] }).__atPrint)).toEqual([[true, true]]);
    await page.getByRole('button', { name: 'الفواتير السابقة', exact: true }).click();
    await page.locator('.qv-il-row').filter({ hasText: 'فاتورة 2' }).first().click();
    await page.locator('.qv-ic').getByRole('button', { name: /طباعة/ }).first().click();
    await expect.poll(() => page.evaluate(() => (window as unknown as { __atPrint: unknown[] }).__atPrint)).toEqual([
      [true, true],
      [false, false],
    ]);
    await page.getByRole('button', { name: '↩ رجوع لكشف الفواتير' }).click();
  });
});

describe('printing a long invoice', () => {
  it('never cuts a row or the totals across the A4 page break, and keeps the totals with the last lines', async () => {
    await page.getByRole('tab', { name: 'العملاء' }).click();
    await page.getByRole('button', { name: 'الفواتير السابقة', exact: true }).click();
    await page.locator('.qv-il-row').filter({ hasText: 'فاتورة 4' }).first().click();
    await page.evaluate(() => {
      window.print = () => undefined;
      localStorage.setItem('qv-print', JSON.stringify({ paper: 'A4', orient: 'portrait' }));
    });
    await page.locator('.qv-ic').getByRole('button', { name: /طباعة/ }).first().click();
    await page.locator('#qv-printroot').waitFor({ state: 'attached' });
    await page.waitForTimeout(800);
    mkdirSync(OUT, { recursive: true });
    const file = path.join(OUT, 'long-invoice.pdf');
    writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
    const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))?.[1]);
    expect(pages).toBeGreaterThan(1);
    const pageText = (n: number) => squash(execFileSync('pdftotext', ['-f', String(n), '-l', String(n), file, '-'], { encoding: 'utf8' }));
    const texts = Array.from({ length: pages }, (_, i) => pageText(i + 1));
    const where = (label: string) => texts.flatMap((t, i) => (t.includes(squash(label)) ? [i] : []));
    // The totals block whole, on the page of the last line.
    const last = where('صنف رقم 32');
    expect(last).toHaveLength(1);
    for (const label of ['إجمالي الفاتورة', 'قيمة الخصم', 'حساب سابق', 'إجمالي الحساب']) expect(where(label), label).toEqual(last);
    execFileSync('pdftoppm', ['-r', '40', '-png', file, path.join(SHOTS, 'long-invoice-a4')]);
    await page.keyboard.press('Escape');
  });
});

describe('deletes that would lose something', () => {
  it('offers no quick delete of a customer with an opening balance, and keeps it', async () => {
    await page.getByRole('tab', { name: 'العملاء' }).click();
    await page.getByRole('button', { name: 'إضافة عميل', exact: true }).click();
    await row('مدين قديم').waitFor();
    expect(await row('مدين قديم').getByRole('button', { name: '×' }).count()).toBe(0);
    await row('مدين قديم').locator('.qv-s-cust-btn').click();
    expect(await row('مدين قديم').getByRole('button', { name: 'حذف', exact: true }).count()).toBe(0);
    await row('مدين قديم').getByText('لا حذف').waitFor();

    // One who owes nothing and has no movements still goes with two presses.
    const quick = row('عميل 1').first().getByRole('button', { name: '×' });
    await quick.click();
    await row('عميل 1').first().getByRole('button', { name: '؟', exact: true }).click();
    const saved = await waitFor(() => {
      const d = JSON.parse(readState(host.root) ?? '{}');
      return d.customers?.length === START.customers.length - 1 && d;
    }, 20_000);
    expect(saved.customers.slice(0, 3).map((c: { id: number; opening?: number }) => [c.id, c.opening ?? 0])).toEqual([
      [1, 31600],
      [2, 0],
      [3, 0],
    ]);
    expect(saved.customers.some((c: { id: number }) => c.id === 20)).toBe(false);
  });

  it('asks about the invoices that name an item before deleting it', async () => {
    await page.getByRole('tab', { name: 'الأصناف' }).click();
    const del = page.getByTitle('حذف الصنف');
    await del.first().waitFor();
    // Rows follow the codes: فوم (1), مسند (2), مخدة (3), غراء (4). An item no invoice names
    // asks the usual question.
    await del.nth(1).click();
    await page.getByRole('button', { name: '؟', exact: true }).waitFor();
    await del.nth(2).click();
    await page.getByRole('button', { name: 'الصنف ده عليه 2 فاتورة؟' }).click();
    const saved = await waitFor(() => {
      const d = JSON.parse(readState(host.root) ?? '{}');
      return d.types?.length === 3 && d;
    }, 20_000);
    expect(saved.types.map((t: { name: string }) => t.name)).toEqual(['غراء', 'مسند', 'فوم كثافة 20']);
  });
});
