// Appearance against the real host: the owner's theme survives a restart; "كبير" zooms #root at
// once; a chosen font survives a restart with its files served by the host; a checkerboard
// ornament is stored transparent; a theme made from a picture lands in cth. Pictures go to build/shots.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const OUT = path.resolve(__dirname, '..', 'build', 'e2e-appearance');

let host: Host;
let browser: Browsing;
const profile = path.join(OUT, 'profile-' + process.pid);

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  mkdirSync(OUT, { recursive: true });
  host = await startHost({ state: JSON.stringify({ next: 10, customers: [{ id: 1, name: 'مخزن الشرق', code: 1 }] }) });
  browser = await launchChromium({ userDataDir: profile });
});
afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

async function openMain(width = 1440): Promise<Page> {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width, height: 940 });
  await page.goto(host.url);
  await page.locator('.qv-tabs').waitFor();
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
  return page;
}

const stored = () => JSON.parse(readState(host.root) ?? '{}');
const rootZoom = (page: Page) => page.evaluate(() => document.getElementById('root')?.style.zoom);

describe('appearance', () => {
  it('keeps the owner’s theme and font across a restart, and zooms at once for "كبير"', async () => {
    let page = await openMain();
    expect(await rootZoom(page)).toBe('1.5');
    await page.getByRole('tab', { name: 'الثيمات' }).click();
    const tiles = page.locator('.qv-thm-tile');
    // the tab's screen loads on first use
    await tiles.first().waitFor();
    expect(await tiles.count()).toBe(43);
    await page.locator('[data-theme="plum"] .qv-thm-pick').click();
    await expect.poll(() => page.evaluate(() => document.documentElement.getAttribute('data-fath'))).toBe('plum');
    await waitFor(() => stored().oth?.[''] === 'plum', 15_000);
    await page.screenshot({ path: path.join(SHOTS, 'themes-plum-1440.png'), fullPage: true });

    await page.getByRole('tab', { name: 'الإعدادات' }).click();
    await page.getByRole('tab', { name: 'الشاشة الافتتاحية', exact: true }).click();
    await page.getByRole('button', { name: /الخطوط \(النوع والحجم والسُمك\)/ }).click();
    await page.getByRole('button', { name: 'كبير', exact: true }).click();
    expect(await rootZoom(page)).toBe('1.8');
    await page.getByRole('button', { name: /القاهرة \(Cairo\)/ }).click();
    // the card may have fetched it already while loading every font: ask the page what it fetched
    await expect
      .poll(() => page.evaluate(() => performance.getEntriesByType('resource').some((e) => e.name.startsWith(location.origin + '/fonts/cairo/files/') && e.name.endsWith('.woff2'))))
      .toBe(true);
    await page.getByRole('button', { name: /القاهرة \(Cairo\) ✓/ }).waitFor();
    expect(await page.evaluate(() => document.getElementById('qv-fontcss')?.textContent)).toContain("'Cairo'");
    await page.screenshot({ path: path.join(SHOTS, 'fonts-cairo-large-1440.png') });
    await page.close();

    // a new page load keeps this device's size and font
    page = await openMain();
    expect(await rootZoom(page)).toBe('1.8');
    await expect.poll(() => page.evaluate(() => document.getElementById('qv-fontcss')?.textContent ?? '')).toContain("'Cairo'");
    await page.close();

    // the host restarted on its data root: the theme comes back from the document, on any port
    const home = host.home;
    await host.stop();
    host = await startHost({ home });
    page = await openMain();
    await expect.poll(() => page.evaluate(() => document.documentElement.getAttribute('data-fath'))).toBe('plum');
    await page.close();
  });

  it('stores a checkerboard ornament transparent and adds a theme made from a picture', async () => {
    const page = await openMain();
    const pngs = await page.evaluate(() => {
      const board = document.createElement('canvas');
      board.width = 120;
      board.height = 60;
      const g = board.getContext('2d')!;
      for (let y = 0; y < 6; y++) for (let x = 0; x < 12; x++) {
        g.fillStyle = (x + y) % 2 ? '#cccccc' : '#ffffff';
        g.fillRect(x * 10, y * 10, 10, 10);
      }
      g.fillStyle = '#8a2b2b';
      g.fillRect(40, 20, 40, 20);
      const poster = document.createElement('canvas');
      poster.width = 200;
      poster.height = 200;
      const p = poster.getContext('2d')!;
      const grad = p.createLinearGradient(0, 0, 0, 120);
      grad.addColorStop(0, '#101a33');
      grad.addColorStop(1, '#3c5a8a');
      p.fillStyle = grad;
      p.fillRect(0, 0, 200, 120);
      p.fillStyle = '#f1e6d0';
      p.fillRect(0, 120, 200, 80);
      p.fillStyle = '#c9a14a';
      p.fillRect(0, 110, 200, 12);
      return [board.toDataURL('image/png'), poster.toDataURL('image/png')].map((d) => d.split(',')[1]);
    });
    const boardFile = path.join(OUT, 'board.png');
    const posterFile = path.join(OUT, 'poster.png');
    writeFileSync(boardFile, Buffer.from(pngs[0], 'base64'));
    writeFileSync(posterFile, Buffer.from(pngs[1], 'base64'));

    await page.getByRole('tab', { name: 'الإعدادات' }).click();
    await page.getByRole('tab', { name: 'الشاشة الافتتاحية', exact: true }).click();
    await page.getByRole('button', { name: /الزخرفة/ }).click();
    await page.locator('.qv-fold.qv-open input[type=file]').last().setInputFiles(boardFile);
    await page.getByText('✓ تم تغيير الزخرفة، واتشالت المربعات الرمادية من الصورة').waitFor();
    const orn = await waitFor(() => stored().ornImg as string | undefined, 15_000);
    const alpha = await page.evaluate(async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const g = c.getContext('2d')!;
      g.drawImage(img, 0, 0);
      const at = (x: number, y: number) => g.getImageData(x, y, 1, 1).data[3];
      return [at(2, 2), at(15, 5), at(60, 30)];
    }, orn);
    expect(alpha).toEqual([0, 0, 255]);

    await page.getByRole('tab', { name: 'الثيمات' }).click();
    await page.locator('.qv-addtheme input[type=file]:not([capture])').setInputFiles(posterFile);
    await page.getByText(/✓ طلعت الألوان من الصورة/).waitFor();
    await page.locator('.qv-addtheme').getByRole('button', { name: 'حفظ الثيم الجديد' }).click();
    await page.getByText('اكتب اسم الثيم').waitFor();
    await page.getByLabel('اسم الثيم').fill('بوستر المعرض');
    await page.locator('.qv-addtheme').getByRole('button', { name: 'حفظ الثيم الجديد' }).click();
    await page.getByText('✓ تمت إضافة الثيم وتطبيقه').waitFor();
    const theme = await waitFor(() => (stored().cth as { k: string; n: string; c: string }[] | undefined)?.[0], 15_000);
    expect(theme.n).toBe('بوستر المعرض');
    expect(theme.k).toMatch(/^cx[0-9a-z]+$/);
    await expect.poll(() => page.evaluate(() => document.documentElement.getAttribute('data-fath'))).toBe(theme.k);
    await page.screenshot({ path: path.join(SHOTS, 'themes-own-1440.png'), fullPage: true });
    await page.close();
  });
});
