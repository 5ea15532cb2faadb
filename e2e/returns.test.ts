// Returns against the real host: a customer return and a return to a supplier reach state.json
// with their statement entries and `next` four higher, the customer's balance in the register
// falls, and the return's form document prints on one A4 page.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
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


const OUT = path.resolve(__dirname, '..', 'build', 'e2e-returns');
const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const MM = 72 / 25.4;

const START = {
  next: 100,
  types: [{ id: 1, name: 'مخدة', code: 3, price: 120, buy: 70, unit: 'قطعة' }],
  customers: [{ id: 2, name: 'مخزن الشرق', code: 1, phone: '' }],
  suppliers: [{ id: 3, name: 'مصنع الخامات', phone: '' }],
  invoices: [{ id: 4, no: 2001, custId: 2, date: '2026-03-01', lines: [{ dens: 'مخدة', qty: 10, w: 0, l: 0, h: 0, price: 120, disc: 0, u: 'قطعة' }], prev: 0, down: 0 }],
  receipts: [],
  purchases: [{ id: 5, suppId: 3, date: '2026-02-01', amount: 700, items: [{ name: 'مخدة', unit: 'قطعة', qty: 10, price: 70 }] }],
  payouts: [],
  cashbook: [],
};

let host: Host;
let browsing: Browsing;
let page: Page;

beforeAll(async () => {
  mkdirSync(OUT, { recursive: true });
  mkdirSync(SHOTS, { recursive: true });
  host = await startHost({ state: JSON.stringify(START) });
  browsing = await launchChromium();
  page = await browsing.context.newPage();
  await page.setViewportSize({ width: 1440, height: 1000 });
  await page.goto(host.url);
  await page.getByRole('tab', { name: 'العملاء' }).waitFor({ timeout: 30_000 });
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
});

afterAll(async () => {
  await browsing?.close();
  await host?.stop();
});

const sub = (label: string) => page.locator('.qv-s-subs').getByRole('button', { name: label, exact: true });

async function fillReturn(word: string, party: string, qty: string) {
  await page.getByLabel('اختر ' + word).selectOption({ label: party });
  await page.locator('[data-line="0"]').getByLabel('الكود').fill('3');
  await page.locator('[data-line="0"]').getByLabel('الكمية').fill(qty);
}

describe('returns in the browser', () => {
  it('saves a customer return and a supplier return with their entries, and the balance falls', async () => {
    await openTab(page, 'العملاء');
    await expect.poll(() => page.locator('.qv-s-bal b').first().textContent()).toBe('1,200 ج.م');
    await sub('مرتجع عميل').click();
    await fillReturn('العميل', 'مخزن الشرق', '2');
    await page.getByPlaceholder('ملاحظة (اختياري)').fill('تالف');
    // the form document: printed from the form's values, one A4 page
    await page.evaluate(() => {
      window.print = () => undefined;
    });
    await page.locator('.qv-ret').getByRole('button', { name: '🖨 طباعة' }).click();
    const file = path.join(OUT, 'return.pdf');
    writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
    expect(execFileSync('qpdf', ['--check', file], { encoding: 'utf8' })).toContain('No syntax or stream encoding errors');
    const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
    expect(info).toMatch(/Pages:\s+1\n/);
    const [w] = /Page size:\s+([\d.]+)/.exec(info)!.slice(1).map(Number);
    expect(w / MM).toBeCloseTo(210, 0);
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));

    await page.getByRole('button', { name: 'حفظ المرتجع' }).click();
    await expect.poll(() => page.locator('.qv-ret .qv-msg').textContent()).toBe('✓ تم حفظ المرتجع، اتخصم من الحساب ورجع للمخزن');
    await page.screenshot({ path: path.join(SHOTS, 'returns-customer-1440.png'), fullPage: true });

    await openTab(page, 'الموردين');
    await sub('مرتجع مورد').click();
    await fillReturn('المورد', 'مصنع الخامات', '3');
    await page.getByRole('button', { name: 'حفظ المرتجع' }).click();
    await expect.poll(() => page.locator('.qv-ret .qv-msg').textContent()).toBe('✓ تم حفظ المرتجع، اتخصم من الحساب واتخصم من المخزن');

    const doc = await waitFor(() => {
      const text = readState(host.root);
      const d = text ? JSON.parse(text) : null;
      return d?.rets?.length === 2 ? d : undefined;
    }, 20_000, 200);
    expect(doc.next).toBe(104);
    expect(doc.rets).toEqual([
      { id: 100, kind: 'c', pid: 2, date: expect.any(String), no: 1, items: [{ name: 'مخدة', qty: 2, price: 120, code: '3' }], amount: 240, note: 'تالف' },
      { id: 102, kind: 's', pid: 3, date: expect.any(String), no: 1, items: [{ name: 'مخدة', qty: 3, price: 70, code: '3' }], amount: 210, note: '' },
    ]);
    expect(doc.xst.map((x: { id: number; text: string; credit: number; ret: number }) => [x.id, x.text, x.credit, x.ret])).toEqual([
      [101, 'مرتجع عميل رقم 1', 240, 100],
      [103, 'مرتجع مورد رقم 1', 210, 102],
    ]);

    await openTab(page, 'العملاء');
    await expect.poll(() => page.locator('.qv-s-bal b').first().textContent()).toBe('960 ج.م');
  });
});
