// The income statement against the real host: last month's figures of a small factory, the
// basis switch, an unreadable date, and the printed statement on one A4 page.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, startHost, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const OUT = path.resolve(__dirname, '..', 'build', 'e2e-income');
const TZ = 'Africa/Cairo';
const NOW = new Date('2027-03-02T08:00:00Z');
const MM = 72 / 25.4;
const unit = (dens: string, price: number, qty: number) => ({ dens, qty, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });

const factory = {
  next: 100,
  brand: { name: 'مصنع النور', sub: 'فوم وإسفنج' },
  customers: [{ id: 1, name: 'معرض', code: 1 }],
  types: [{ id: 2, name: 'مخدة', buy: 40, price: 100 }],
  invoices: [{ id: 10, no: 2001, custId: 1, date: '2027-02-05', lines: [unit('مخدة', 100, 100)], disc: 10, vat: true, transport: 200, prev: 0 }],
  receipts: [{ id: 11, invId: 10, amount: 11460, date: '2027-02-06' }],
  purchases: [{ id: 12, suppId: 3, date: '2027-02-07', amount: 3000 }],
  suppliers: [{ id: 3, name: 'مورد' }],
  employees: [{ id: 4, name: 'أحمد', salary: 3000 }],
  cashbook: [
    { id: 13, date: '2027-02-10', kind: 'out', amount: 2000, note: '', cat: 'إيجار', who: 'سامح' },
    { id: 14, date: '2027-02-11', kind: 'out', amount: 5000, note: '', cat: 'مورد', suppId: 3, who: 'سامح' },
    { id: 15, date: '2027-02-12', kind: 'out', amount: 500, note: '', cat: 'سلف', empId: 4 },
  ],
};

let host: Host;
let browser: Browsing;
beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  mkdirSync(OUT, { recursive: true });
  host = await startHost({ state: JSON.stringify(factory), tz: TZ });
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

const tool = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });

describe('income statement', () => {
  it('shows last month, switches the basis, refuses an unreadable date and prints one A4 page', async () => {
    const page = await browser.context.newPage();
    await page.clock.setFixedTime(NOW);
    await page.setViewportSize({ width: 1440, height: 1000 });
    await page.goto(host.url);
    await page.locator('.qv-splash').waitFor({ state: 'detached' });
    await page.getByRole('tab', { name: 'قائمة الدخل' }).click();
    await page.getByRole('button', { name: 'الماضي' }).click();
    const paper = page.locator('.qv-is-paper');
    await paper.getByText('عن الفترة من 2027-02-01 إلى 2027-02-28').waitFor();
    const row = async (label: string) => (await paper.locator('tr', { has: page.locator('td', { hasText: label }) }).first().locator('td').allInnerTexts()).slice(1);
    expect(await row('إجمالي المبيعات قبل الخصم')).toEqual(['10,000', '108.7%']);
    expect(await row('يخصم: خصم الفواتير')).toEqual(['(1,000)', '10.9%']);
    expect(await row('صافي المبيعات')).toEqual(['9,200', '100.0%']);
    expect(await row('تكلفة الأصناف المباعة')).toEqual(['(4,000)', '43.5%']);
    expect(await row('إيجار')).toEqual(['(2,000)', '21.7%']);
    expect(await row('مرتبات مستحقة (1 عامل)')).toEqual(['(3,000)', '32.6%']);
    expect(await row('صافي الربح')).toEqual(['200', '2.2%']);
    expect(await paper.locator('.qv-is-key').allInnerTexts()).toEqual(['صافي المبيعات\n9,200', 'مجمل الربح\n5,200', 'صافي الربح\n200 · 2.2%']);
    await paper.getByText('الضريبة المضافة (1,260) مش محسوبة كإيراد، والمبيعات بعد الخصم وبدون الضريبة.').waitFor();

    await page.getByRole('button', { name: 'المشتريات' }).click();
    expect(await row('مشتريات الفترة من الموردين')).toEqual(['(3,000)', '32.6%']);
    expect(await row('صافي الربح')).toEqual(['1,200', '13.0%']);
    await page.getByRole('button', { name: 'سعر الشراء' }).click();

    await page.screenshot({ path: path.join(SHOTS, 'income-1440.png') });
    await page.setViewportSize({ width: 600, height: 1000 });
    await page.screenshot({ path: path.join(SHOTS, 'income-600.png') });
    await page.setViewportSize({ width: 1440, height: 1000 });

    await page.evaluate(() => {
      const w = window as unknown as { __prints: number };
      w.__prints = 0;
      window.print = () => {
        w.__prints++;
      };
    });
    await page.getByRole('button', { name: '🖨 طباعة القائمة' }).click();
    await page.waitForTimeout(800);
    expect(await page.evaluate(() => (window as unknown as { __prints: number }).__prints)).toBe(1);
    const file = path.join(OUT, 'income.pdf');
    writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
    const info = tool('pdfinfo', [file]);
    expect(info).toMatch(/Pages:\s+1\b/);
    const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
    expect(Number(size?.[1]) / MM).toBeCloseTo(210, 0);
    tool('pdftoppm', ['-r', '70', '-png', '-singlefile', file, path.join(SHOTS, 'income-print')]);

    await page.locator('input[type="date"]').first().fill('');
    await page.getByText('التاريخ مش مفهوم (اكتبه 2026-11-30)').waitFor();
    expect(await paper.innerText()).toBe('');
    await page.close();
  });
});
