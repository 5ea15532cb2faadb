// The workers tab against the real host: a worker added from the keyboard, an out time changed,
// an advance, an instalment plan and its deduction, the salary ticked and unticked — each
// checked in state.json — then a pay slip and the pay sheet exported as PDFs. Pictures of the
// tab at two widths and of the PDFs go to build/shots.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const OUT = path.resolve(__dirname, '..', 'build', 'e2e-payroll');
const TZ = 'Africa/Cairo';
// 15 March 2026, 10:00 in Cairo
const NOW = new Date('2026-03-15T08:00:00Z');

interface Doc {
  next: number;
  employees?: { id: number; name: string; title: string; salary: number; hired?: string }[];
  attendance?: { id: number; empId: number; date: string; pairs?: { in: string; out: string }[] }[];
  cashbook: Record<string, unknown>[];
  advplan?: Record<string, unknown>[];
  advded?: Record<string, unknown>[];
}

let host: Host;
let browser: Browsing;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  mkdirSync(OUT, { recursive: true });
  const state = {
    next: 50,
    brand: { name: 'مصنع الاختبار' },
    employees: [{ id: 10, name: 'حسن <b>قديم</b>', title: 'سائق', salary: 2400, hired: '2025-11-10' }],
    cashbook: [],
  };
  host = await startHost({ state: JSON.stringify(state), tz: TZ });
  browser = await launchChromium();
  await browser.context.route('https://wa.me/**', (r) => r.abort());
});
afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

const stateOf = () => JSON.parse(readState(host.root) ?? '{}') as Doc;
/** Waits until state.json satisfies `ok` (a save takes about 2 s to reach the file). */
const stateWhere = (ok: (d: Doc) => boolean) => waitFor(() => (ok(stateOf()) ? stateOf() : null), 15_000);

function tool(cmd: string, args: string[]): string {
  return execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

async function openTab(): Promise<Page> {
  const page = await browser.context.newPage();
  await page.clock.setFixedTime(NOW);
  await page.setViewportSize({ width: 1440, height: 1000 });
  await page.goto(host.url);
  await page.locator('.qv-tabs').waitFor();
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
  await page.getByRole('tab', { name: 'العاملين' }).click();
  await page.getByText('١) أسماء العاملين').waitFor();
  return page;
}

describe('payroll on the real host', () => {
  it('records a month for a new worker and pays him from his slip', async () => {
    const page = await openTab();
    // the stored name stays text
    expect(await page.locator('.qv-pr-wname b').first().innerText()).toBe('حسن <b>قديم</b>');

    await page.getByLabel('الاسم', { exact: true }).click();
    await page.keyboard.type('أحمد علي');
    await page.keyboard.press('Tab');
    await page.keyboard.type('قص');
    await page.keyboard.press('Tab');
    await page.keyboard.type('٣٠٠٠');
    await page.keyboard.press('Enter');
    let st = await stateWhere((d) => (d.employees?.length ?? 0) === 2);
    expect(st.employees?.[1]).toEqual({ id: 50, name: 'أحمد علي', title: 'قص', salary: 3000 });
    expect(await page.getByLabel('الاسم', { exact: true }).inputValue()).toBe('');

    // out time of 2 March: the assumed day is written whole
    await page.getByRole('button', { name: 'الحضور والانصراف' }).click();
    await page.getByLabel('العامل').selectOption({ label: 'أحمد علي' });
    const row = page.locator('tr[data-date="2026-03-02"]');
    await row.getByLabel('انصراف').fill('19:00');
    st = await stateWhere((d) => (d.attendance?.length ?? 0) === 1);
    expect(st.attendance?.[0]).toMatchObject({ id: 51, empId: 50, date: '2026-03-02', pairs: [{ in: '09:00', out: '19:00' }] });

    const slip = page.locator('.qv-pr-slipcard').filter({ hasText: 'أحمد علي' });
    // two hours over: 2 × 1.5 × 3,000 ÷ 240 = 37.5
    await expect.poll(() => slip.locator('.qv-pr-net b').innerText()).toBe('3,037.5');

    await slip.getByLabel('سلفة', { exact: true }).fill('500');
    await slip.getByRole('button', { name: '+ سلفة', exact: true }).click();
    st = await stateWhere((d) => d.cashbook.length === 1);
    expect(st.cashbook[0]).toEqual({ id: 52, date: '2026-03-15', kind: 'out', amount: 500, note: '', cat: 'سلف', empId: 50 });

    await slip.getByLabel('المبلغ', { exact: true }).fill('1200');
    await slip.getByLabel('القسط', { exact: true }).fill('300');
    await slip.getByRole('button', { name: '+ سلفة بالتقسيط' }).click();
    st = await stateWhere((d) => (d.advplan?.length ?? 0) === 1);
    expect(st.advplan?.[0]).toMatchObject({ id: 53, empId: 50, date: '2026-03-15', total: 1200, inst: 300 });
    expect(st.cashbook[1]).toMatchObject({ id: 54, kind: 'out', amount: 1200, cat: 'سلف', note: 'سلفة بالتقسيط', planId: 53, empId: 50 });
    await slip.getByText('سلفة بالتقسيط · متبقي 1,200').waitFor();

    await slip.getByRole('button', { name: '+ خصم الشهر' }).click();
    st = await stateWhere((d) => (d.advded?.length ?? 0) === 1);
    expect(st.advded?.[0]).toMatchObject({ id: 55, planId: 53, empId: 50, date: '2026-03-15', month: '2026-03', amount: 300 });
    await expect.poll(() => slip.locator('.qv-pr-net b').innerText()).toBe('2,237.5');

    const box = slip.getByLabel('تم استلام المرتب');
    await box.check();
    st = await stateWhere((d) => d.cashbook.some((m) => m.cat === 'مرتبات'));
    const paid = st.cashbook.filter((m) => m.cat === 'مرتبات');
    expect(paid).toEqual([{ id: 56, date: '2026-03-15', kind: 'out', amount: 2237.5, note: 'مرتب مارس ٢٠٢٦', cat: 'مرتبات', empId: 50, sal: '2026-03-01' }]);
    for (const m of st.cashbook) expect([m.who, m.pm]).toEqual([undefined, undefined]);
    await slip.getByText('✓ تم الاستلام').waitFor();
    await box.uncheck();
    st = await stateWhere((d) => !d.cashbook.some((m) => m.cat === 'مرتبات'));
    expect(st.cashbook.map((m) => m.id)).toEqual([52, 54]);
    await box.check();
    await stateWhere((d) => d.cashbook.filter((m) => m.cat === 'مرتبات').length === 1);

    // nothing of the tab, its documents included, widens the right-to-left page
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBe(1440);
    await page.screenshot({ path: path.join(SHOTS, 'payroll-1440.png'), fullPage: true });
    await page.setViewportSize({ width: 600, height: 1000 });
    await page.waitForTimeout(200);
    await page.screenshot({ path: path.join(SHOTS, 'payroll-600.png'), fullPage: true });
    await page.setViewportSize({ width: 1440, height: 1000 });

    // the slip as a PDF
    const [d1] = await Promise.all([page.waitForEvent('download'), slip.getByRole('button', { name: 'إرسال PDF' }).click()]);
    expect(d1.suggestedFilename()).toBe('Salary-50-2026-03-01.pdf');
    const slipFile = path.join(OUT, 'slip.pdf');
    await d1.saveAs(slipFile);
    expect(tool('qpdf', ['--check', slipFile])).toContain('No syntax or stream encoding errors');
    expect(tool('pdfinfo', [slipFile])).toMatch(/Pages:\s+1\b/);
    tool('pdftoppm', ['-r', '70', '-png', '-singlefile', slipFile, path.join(SHOTS, 'payroll-slip-pdf')]);

    // the pay sheet as a PDF
    const sheet = page.locator('.qv-pr-sheetcard');
    expect(await sheet.locator('.qv-stcap.qv-stx').innerText()).toContain('كشف مرتبات مارس ٢٠٢٦');
    const [d2] = await Promise.all([page.waitForEvent('download'), sheet.getByRole('button', { name: 'إرسال PDF' }).click()]);
    expect(d2.suggestedFilename()).toBe('كشف-مرتبات-2026-03-01.pdf');
    const sheetFile = path.join(OUT, 'sheet.pdf');
    await d2.saveAs(sheetFile);
    expect(tool('qpdf', ['--check', sheetFile])).toContain('No syntax or stream encoding errors');
    const info = tool('pdfinfo', [sheetFile]);
    expect(info).toMatch(/Pages:\s+1\b/);
    tool('pdftoppm', ['-r', '70', '-png', '-singlefile', sheetFile, path.join(SHOTS, 'payroll-sheet-pdf')]);

    // the treasury counts the payroll's movements as cash held by no custodian
    await page.getByRole('tab', { name: 'الخزنة' }).click();
    const table = page.locator('.qv-t-balances');
    await table.waitFor();
    const totals = await table.locator('tr.qv-t-totals td').allInnerTexts();
    expect(totals).toEqual(['-3,937.5', '-3,937.5', '0', '0', '0']);
    const rows = table.locator('tbody tr:not(.qv-t-totals)');
    expect(await rows.count()).toBeGreaterThan(0);
    for (const r of await rows.all()) expect((await r.locator('td').allInnerTexts()).every((t) => t === '0')).toBe(true);
    await page.getByText('صرف: مرتب أحمد علي - مرتب مارس ٢٠٢٦').waitFor();
    await page.close();
  });
});
