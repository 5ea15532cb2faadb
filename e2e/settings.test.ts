// Factory settings against the real host: the factory's name and closing line reach the sheet,
// a chosen invoice look dresses it with its letterhead, words and signatures and reaches
// state.json; the ticker runs; sign-in pictures are refused when they are no picture and a
// photo is stored scaled; the dressed invoice exports as a PDF. Pictures go to build/shots.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const OUT = path.resolve(__dirname, '..', 'build', 'e2e-settings');

// Dated today, so the overdue list has nothing to show over the page.
const now = new Date();
const today = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
const line = (price: number) => ({ dens: 'مخدة', code: '3', qty: 2, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });
const factory = () => ({
  next: 100,
  categories: [{ id: 1, name: 'قطع', calc: 4 }],
  types: [{ id: 3, name: 'مخدة', code: 3, price: 120, cat: 1, unit: 'قطعة', buy: 70 }],
  customers: [{ id: 10, name: 'مخزن الشرق', phone: '01012345678', code: 12 }],
  invoices: [{ id: 50, no: 2001, ser: 's', custId: 10, date: today, lines: [line(6172.75)], prev: 0 }],
});

let host: Host;
let browser: Browsing;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  mkdirSync(OUT, { recursive: true });
  host = await startHost({ state: JSON.stringify(factory()) });
  browser = await launchChromium();
  await browser.context.route('https://wa.me/**', (r) => r.abort());
});
afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

async function openMain(): Promise<Page> {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1440, height: 1000 });
  await page.goto(host.url);
  await page.locator('.qv-tabs').waitFor();
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
  return page;
}

async function settings(page: Page, sub: string) {
  await page.getByRole('tab', { name: 'الإعدادات' }).click();
  await page.getByRole('tab', { name: sub, exact: true }).click();
}

const stored = () => JSON.parse(readState(host.root) ?? '{}');

describe('factory settings', () => {
  it('names the factory, gives tab s a closing line, dresses the sheet in look 3 and exports it', async () => {
    const page = await openMain();
    await settings(page, 'إعدادات عامة');
    await page.getByLabel('اسم المصنع').fill('  مصنع النور للإسفنج ');
    await page.getByLabel('السطر تحت الاسم (اختياري)').fill('فوم وإسفنج');
    await page.getByRole('button', { name: 'حفظ بيانات المصنع' }).click();
    await page.getByText('✓ تم الحفظ').waitFor();
    await page.locator('.qv-footer-card').getByRole('tab').nth(1).click();
    await page.getByLabel('النص').fill('البضاعة لا ترد\nبعد 3 أيام');
    await page.screenshot({ path: path.join(SHOTS, 'settings-general-1440.png'), fullPage: true });

    await page.getByRole('tab', { name: 'شكل الفاتورة', exact: true }).click();
    await page.getByRole('button', { name: '3', exact: true }).click();
    await page.screenshot({ path: path.join(SHOTS, 'settings-look-1440.png'), fullPage: true });
    const doc = await waitFor(() => {
      const d = stored();
      return d.invtpl === 3 && d.brand?.name === 'مصنع النور للإسفنج' ? d : null;
    }, 15_000);
    expect(doc.brand).toEqual({ name: 'مصنع النور للإسفنج', sub: 'فوم وإسفنج' });
    expect(await page.evaluate(() => document.documentElement.getAttribute('data-invtpl'))).toBe('3');

    await page.getByRole('tab', { name: 'العملاء' }).click();
    await page.getByRole('button', { name: 'الفواتير السابقة', exact: true }).click();
    await page.locator('.qv-il-row').filter({ hasText: '2001' }).click();
    const sheet = page.locator('.qv-sheet.qv-sk3');
    await sheet.waitFor();
    // letterhead first, then the bands; words, signatures, strip and the tab's line at the end
    expect(await sheet.evaluate((el) => [...el.children].map((c) => c.className.split(' ')[0]))).toEqual([
      'qv-lh', 'qv-sh-cust', 'qv-st', 'qv-sh-grid', 'qv-sh-final', 'qv-words', 'qv-sigrow', 'qv-strip', 'qv-invfoot',
    ]);
    expect(await sheet.locator('.qv-lh-name').innerText()).toBe('مصنع النور للإسفنج');
    expect(await sheet.locator('.qv-sh-bcell').first().innerText()).toBe('رقم الفاتورة\n2001');
    expect(await sheet.locator('.qv-words').innerText()).toBe('المبلغ كتابة: اثنا عشر ألف وثلاثمائة وستة وأربعون جنيهاً لا غير.');
    expect(await sheet.locator('.qv-invfoot').innerText()).toBe('البضاعة لا ترد\nبعد 3 أيام');
    await sheet.screenshot({ path: path.join(SHOTS, 'sheet-template-3.png') });

    const [d] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'إرسال PDF' }).click()]);
    const file = path.join(OUT, 'invoice.pdf');
    await d.saveAs(file);
    execFileSync('qpdf', ['--check', file], { stdio: 'pipe' });
    expect(execFileSync('pdfinfo', [file], { encoding: 'utf8' })).toMatch(/Pages:\s+1\b/);
    execFileSync('pdftoppm', ['-r', '70', '-png', '-singlefile', file, path.join(SHOTS, 'sheet-template-3-pdf')]);

    // back to look 1: the standard head returns with its number band and no letterhead
    await settings(page, 'شكل الفاتورة');
    await page.getByRole('button', { name: '1', exact: true }).click();
    await page.getByRole('tab', { name: 'العملاء' }).click();
    await page.getByRole('button', { name: 'الفواتير السابقة', exact: true }).click();
    await page.locator('.qv-il-row').filter({ hasText: '2001' }).click();
    const plain = page.locator('.qv-sheet').first();
    await plain.waitFor();
    expect(await plain.locator('.qv-lh, .qv-words, .qv-sigrow').count()).toBe(0);
    expect(await plain.evaluate((el) => el.firstElementChild?.className)).toBe('qv-cap');
    await page.close();
  });

  it('runs the ticker and refuses a text file as a sign-in picture, then stores a photo scaled', async () => {
    const page = await openMain();
    await settings(page, 'الشريط المتحرك');
    await page.getByRole('button', { name: 'الشريط متوقف — اضغط للتشغيل' }).click();
    await page.getByLabel('نص الشريط').fill('  خصم   10% على الفوم  ');
    const bar = page.locator('.qv-head .qv-ticker');
    await bar.waitFor();
    expect(await bar.locator('.qv-ticker-copy').allInnerTexts()).toEqual(['خصم 10% على الفوم', 'خصم 10% على الفوم']);
    expect(await page.evaluate(() => document.documentElement.classList.contains('qv-tick-on'))).toBe(true);

    await settings(page, 'الشاشة الافتتاحية');
    await page.getByRole('button', { name: /خلفية شاشة الدخول/ }).click();
    const wide = page.locator('[data-picture="loginBg"]');
    const before = readState(host.root);
    const fake = path.join(OUT, 'not-a-picture.png');
    writeFileSync(fake, 'just some text, not a picture');
    await wide.locator('input[type=file]:not([capture])').setInputFiles(fake);
    await wide.getByText('الملف ده مش صورة').waitFor();

    // a 4000 × 3000 photo made by the browser itself
    const jpeg = await page.evaluate(async () => {
      const c = document.createElement('canvas');
      c.width = 4000;
      c.height = 3000;
      const g = c.getContext('2d')!;
      g.fillStyle = '#336699';
      g.fillRect(0, 0, 4000, 3000);
      g.fillStyle = '#ffcc00';
      g.fillRect(1000, 800, 1500, 900);
      return c.toDataURL('image/jpeg', 0.9).split(',')[1];
    });
    const photo = path.join(OUT, 'photo.jpg');
    writeFileSync(photo, Buffer.from(jpeg, 'base64'));
    expect(readState(host.root)).toBe(before);
    await wide.locator('input[type=file]:not([capture])').setInputFiles(photo);
    await wide.getByText('✓ تم تغيير خلفية الكمبيوتر').waitFor();
    const bg = await waitFor(() => stored().loginBg as string | undefined, 15_000);
    const size = await page.evaluate(async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    }, bg);
    expect(size).toEqual([1920, 1440]);
    expect(bg.startsWith('data:image/jpeg;base64,')).toBe(true);
    expect(await page.evaluate(() => localStorage.getItem('qv-lgbg')?.length)).toBe(bg.length);
    await page.screenshot({ path: path.join(SHOTS, 'settings-entry-1440.png'), fullPage: true });

    await wide.getByRole('button', { name: 'الرجوع للصورة الأصلية' }).click();
    await wide.getByText('✓ رجعت الصورة الأصلية').waitFor();
    await waitFor(() => !('loginBg' in stored()), 15_000);
    expect(await page.evaluate(() => localStorage.getItem('qv-lgbg'))).toBeNull();
    await page.close();
  });
});
