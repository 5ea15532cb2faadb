// Backups in Chromium against the real host: the automatic backup, merging a copy back by file
// and by pasted text, a bad file, a cleared section merged back, and the invoice table opened
// by LibreOffice.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Download, Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { launchChromium, readState, sleep, startHost, waitFor, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const TMP = mkdtempSync(path.join(tmpdir(), 'zelvar-backup-'));
const line = { dens: 'فوم 30', qty: 2, w: 100, l: 200, h: 10, price: 1000, disc: 0 };
// Sold today: no customer is overdue yet, so no overdue box waits for the first press.
const TODAY = new Date().toISOString().slice(0, 10);
const FACTORY = {
  next: 10,
  customers: [
    { id: 1, name: 'مخزن الشرق', code: 1, phone: '01012345678' },
    { id: 2, name: '=SUM(1+2)', code: 2 },
  ],
  invoices: [
    { id: 3, no: 2001, custId: 1, date: TODAY, lines: [line], disc: 5 },
    { id: 4, no: 2002, custId: 2, date: TODAY, lines: [{ ...line, qty: 1, price: 2500 / 3, u: 'قطعة' }], cash: true, down: 833 },
  ],
  receipts: [{ id: 5, invId: 3, amount: 100.5, date: TODAY }],
  types: [{ id: 6, name: 'فوم 30', price: 1000 }],
};
const recent = () => ({ last: new Date().toISOString() });

let host: Host | undefined;
let browser: Browsing | undefined;
afterEach(async () => {
  await browser?.close();
  await host?.stop();
  host = browser = undefined;
});

async function open(state: object, width = 1440): Promise<{ page: Page; downloads: Download[] }> {
  host = await startHost({ state: JSON.stringify(state) });
  browser = await launchChromium();
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: host.url });
  const page = await browser.context.newPage();
  const downloads: Download[] = [];
  page.on('download', (d) => downloads.push(d));
  await page.setViewportSize({ width, height: 900 });
  await page.goto(host.url);
  await page.locator('.qv-tabs').waitFor();
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
  return { page, downloads };
}

const stateDoc = () => JSON.parse(readState(host!.root) ?? 'null') as Record<string, unknown[]> & { bk?: { last?: string } };

async function settings(page: Page, sub: string) {
  await page.getByRole('tab', { name: 'الإعدادات' }).click();
  await page.getByRole('tab', { name: sub }).click();
}

async function downloaded(d: Download): Promise<string> {
  return readFileSync((await d.path())!, 'utf8');
}

function shoot(page: Page, name: string) {
  mkdirSync(SHOTS, { recursive: true });
  return page.screenshot({ path: path.join(SHOTS, name), fullPage: true });
}

describe('backups', () => {
  it('downloads the due backup by itself once the main screen shows, then records it', async () => {
    const { page, downloads } = await open(FACTORY);
    const toast = page.locator('[data-slot="backup"]');
    const name = `backup-${new Date().toISOString().slice(0, 10)}.json`;
    await expect.poll(() => toast.textContent()).toBe('✓ نزلت نسخة احتياطية تلقائي: ' + name);
    expect(downloads.map((d) => d.suggestedFilename())).toEqual([name]);
    expect(JSON.parse(await downloaded(downloads[0]))).toEqual({ ...FACTORY, suppliers: [], purchases: [], payouts: [], cashbook: [] });
    await waitFor(() => typeof stateDoc().bk?.last === 'string', 15_000);
    // The same page load does not download again.
    await page.reload();
    await page.locator('.qv-tabs').waitFor();
    await sleep(500);
    expect(downloads).toHaveLength(1);
  });

  it('merges a backup file and a pasted one, asking first and downloading the document before', async () => {
    const { page, downloads } = await open({ ...FACTORY, bk: recent() });
    await settings(page, 'نسخ احتياطي');
    await shoot(page, 'backup-1440.png');
    const other = {
      customers: [{ id: 1, name: 'ورشة النصر', phone: '0111' }],
      invoices: [{ id: 2, no: 2001, custId: 1, date: TODAY, lines: [line] }],
      receipts: [{ id: 3, invId: 2, amount: 50, date: TODAY }],
    };
    const file = path.join(TMP, 'other.json');
    writeFileSync(file, '\uFEFF' + JSON.stringify({ kind: 'quill-backup', data: other }));
    const questions: string[] = [];
    page.on('dialog', (d) => {
      questions.push(d.message());
      void d.accept();
    });
    await page.locator('input[type=file]').setInputFiles(file);
    const report = page.locator('.qv-msg-ok');
    await expect.poll(() => report.textContent()).toMatch(/^تم الدمج ✓/);
    expect(questions).toEqual(['هيتم إضافة الناقص من النسخة دي للبيانات الحالية بدون حذف. متأكد؟']);
    const before = downloads.find((d) => d.suggestedFilename().startsWith('backup-before-merge-'))!;
    expect(before.suggestedFilename()).toMatch(/^backup-before-merge-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.json$/);
    expect(await report.textContent()).toBe(
      'تم الدمج ✓ (لم يُحذف أو يُعدّل أي شيء). المضاف: عملاء 1 · موردين 0 · فواتير 1 · دفعات 1 · مشتريات 0 · سداد موردين 0 · حركات خزنة 0. تم تخطي 0 سجل موجود بالفعل.' +
        ' فواتير رقمها كان مستخدم فاتخذت رقم جديد (القديم ← الجديد): 2001 ← 2003. راجعها.' +
        ` نزل ملف نسخة قبل الدمج: ${before.suggestedFilename()} ، احتفظ بيه.`,
    );
    expect(JSON.parse(await downloaded(before)).customers).toHaveLength(2);
    await waitFor(() => stateDoc().customers.length === 3, 15_000);
    // Ids continue above the document's own: the customer 10, its invoice 11.
    expect(stateDoc().invoices.at(-1)).toMatchObject({ id: 11, no: 2003, custId: 10 });

    // The same copy pasted again adds nothing.
    await page.getByPlaceholder('أو الصق النص هنا').fill(JSON.stringify(other));
    await page.getByRole('button', { name: 'دمج من النص' }).click();
    await expect.poll(() => report.textContent()).toContain('المضاف: عملاء 0 · موردين 0 · فواتير 0 · دفعات 0');
    await expect.poll(() => report.textContent()).toContain('تم تخطي 2 سجل موجود بالفعل.');
    await sleep(2500);
    expect(stateDoc().invoices).toHaveLength(3);
  });

  it('refuses a bad file in red and leaves the state file as it was', async () => {
    const { page } = await open({ ...FACTORY, bk: recent() });
    await settings(page, 'نسخ احتياطي');
    await waitFor(() => readState(host!.root) !== null);
    const stored = readState(host!.root);
    for (const [name, content] of [
      ['notes.txt', 'ملاحظات عن النسخة'],
      ['cut.json', JSON.stringify(FACTORY).slice(0, 200)],
      ['wrong.json', JSON.stringify({ ...FACTORY, receipts: [{ id: 'x' }] })],
    ]) {
      const file = path.join(TMP, name);
      writeFileSync(file, content);
      await page.locator('input[type=file]').setInputFiles(file);
      await expect.poll(() => page.locator('.qv-msg-bad').textContent()).toBe('الملف أو النص مش نسخة صحيحة');
      await page.getByPlaceholder('أو الصق النص هنا').fill('');
    }
    await sleep(2500);
    expect(readState(host!.root)).toBe(stored);
  });

  it('clears a section after the typed word and its backup, and merging that backup brings it back', async () => {
    const { page, downloads } = await open({ ...FACTORY, bk: recent() });
    await settings(page, 'إعدادات عامة');
    const card = page.getByRole('region', { name: 'حذف قسم كامل' });
    await expect.poll(() => card.locator('[data-section="customers"] .qv-bk-blocked').textContent()).toBe(
      'مش هينفع الحذف دلوقتي: لسه فيه بيانات مرتبطة في (الفواتير). امسحها الأول.',
    );
    await card.getByRole('button', { name: 'حذف كل الفواتير' }).click();
    const confirm = card.getByRole('button', { name: 'تأكيد حذف الفواتير' });
    await card.getByPlaceholder('حذف').fill('حذ');
    expect(await confirm.isDisabled()).toBe(true);
    await card.getByPlaceholder('حذف').fill(' حذف ');
    await shoot(page, 'section-delete-1440.png');
    await confirm.click();
    const done = card.locator('.qv-msg-ok');
    await expect.poll(() => done.textContent()).toMatch(/^✓ اتمسح قسم الفواتير \(2\)\. نزل ملف نسخة قبل الحذف: backup-before-delete-invoices-/);
    const before = downloads.find((d) => d.suggestedFilename().startsWith('backup-before-delete-invoices-'))!;
    expect(await done.textContent()).toBe(
      `✓ اتمسح قسم الفواتير (2). نزل ملف نسخة قبل الحذف: ${before.suggestedFilename()} ، احتفظ بيه. تقدر ترجّع منه من «دمج بيانات من نسخة أخرى».`,
    );
    await waitFor(() => stateDoc().invoices.length === 0 && stateDoc().receipts.length === 0, 15_000);

    const file = path.join(TMP, before.suggestedFilename());
    await before.saveAs(file);
    page.on('dialog', (d) => void d.accept());
    await settings(page, 'نسخ احتياطي');
    await page.locator('input[type=file]').setInputFiles(file);
    await expect.poll(() => page.locator('.qv-msg-ok').textContent()).toMatch(/^تم الدمج ✓.*فواتير 2 · دفعات 1 /);
    await waitFor(() => stateDoc().invoices.length === 2, 15_000);
    expect(stateDoc().invoices.map((i) => (i as { no: number }).no)).toEqual([2001, 2002]);
    expect(stateDoc().receipts).toEqual([{ ...FACTORY.receipts[0], id: expect.any(Number), invId: (stateDoc().invoices[0] as { id: number }).id }]);
  });

  it('copies the invoice table, which LibreOffice opens as ten columns of Arabic text without formulas', async () => {
    const { page } = await open({ ...FACTORY, bk: recent() }, 800);
    await settings(page, 'نسخ احتياطي');
    await shoot(page, 'backup-800.png');
    await page.getByRole('button', { name: 'نسخ جدول الفواتير' }).click();
    await expect.poll(() => page.getByRole('button', { name: 'تم النسخ ✓' }).count()).toBe(1);
    const csv = await page.evaluate(() => navigator.clipboard.readText());
    const file = path.join(TMP, 'invoices.csv');
    writeFileSync(file, csv);
    const out = path.join(TMP, 'html');
    // Read as UTF-8 comma-separated text, as the import dialog is set for it.
    const filter = '--infilter=Text - txt - csv (StarCalc):44,34,76,1';
    execFileSync('soffice', ['--headless', `-env:UserInstallation=file://${path.join(TMP, 'lo')}`, filter, '--convert-to', 'html', '--outdir', out, file], {
      stdio: 'ignore',
      timeout: 120_000,
    });
    const html = readFileSync(path.join(out, readdirSync(out)[0]), 'utf8');
    const rows = [...html.matchAll(/<tr[^>]*>([\s\S]*?)<\/tr>/g)].map((m) =>
      [...m[1].matchAll(/<td[^>]*>([\s\S]*?)<\/td>/g)].map((c) => c[1].replace(/<[^>]+>/g, '').replace(/&#39;|&apos;/g, "'").trim()),
    );
    expect(rows.map((r) => r.length)).toEqual([10, 10, 10]);
    expect(rows[0]).toEqual(['رقم', 'التاريخ', 'العميل', 'نوع', 'الحجم م3', 'خصم %', 'قيمة الخصم', 'قيمة الفاتورة', 'المدفوع', 'المتبقي']);
    expect(rows[1][2]).toBe('مخزن الشرق');
    // The name that looks like a formula stays text.
    expect(rows[2][2]).toBe("'=SUM(1+2)");
    expect(rows[2].slice(3)).toEqual(['نقدي', '0', '0', '0', '833', '833', '0']);
  }, 180_000);
});
