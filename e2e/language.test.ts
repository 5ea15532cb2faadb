// English over the rendered page against the real host: the tab row, the default screen and a
// settings page in English, the root's lang and dir, the button's label; "عربي" brings back the
// exact Arabic page; the choice survives a new page load.
import path from 'node:path';
import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, startHost, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
let host: Host;
let browser: Browsing;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  host = await startHost({ state: JSON.stringify({ next: 10, customers: [{ id: 1, name: 'Nour Stores', code: 1 }] }) });
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

describe('language', () => {
  it('switches the page to English and back exactly, and keeps the choice', async () => {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1440, height: 940 });
    await page.goto(host.url);
    await page.locator('.qv-tabs').waitFor();
    await page.locator('.qv-splash').waitFor({ state: 'detached' });
    const button = page.locator('#qv-langbtn');
    await expect.poll(() => button.innerText()).toBe('English');
    expect(await button.getAttribute('title')).toBe('اللغة');
    await page.locator('#qv-verlabel').waitFor();
    await expect.poll(() => page.evaluate(() => document.querySelector('main.app-shell')?.getAttribute('dir'))).toBe('rtl');
    const before = await page.locator('#root').innerHTML();

    await button.click();
    await expect.poll(() => page.evaluate(() => [document.documentElement.lang, document.documentElement.dir, document.body.classList.contains('qv-en')].join(' '))).toBe('en ltr true');
    expect(await button.innerText()).toBe('عربي');
    const tabs = await page.locator('.qv-tab').allInnerTexts();
    expect(tabs).toContain('Customers');
    expect(tabs).toContain('Settings');
    expect(tabs.join(' ')).not.toMatch(/[\u0600-\u06FF]/);
    expect(await page.evaluate(() => document.querySelector('main.app-shell')?.getAttribute('dir'))).toBe('ltr');
    await page.screenshot({ path: path.join(SHOTS, 'english-main-1440.png') });

    // new screens are translated as they render
    await page.locator('.qv-tab', { hasText: 'Settings' }).click();
    await expect.poll(() => page.locator('.qv-subtab').allInnerTexts()).toContain('General settings');
    await page.screenshot({ path: path.join(SHOTS, 'english-settings-1440.png') });
    await page.locator('.qv-tab', { hasText: 'Customers' }).click();

    await button.click();
    await expect.poll(() => page.evaluate(() => document.documentElement.lang)).toBe('ar');
    await expect.poll(() => page.locator('#root').innerHTML()).toBe(before);

    await button.click();
    await page.reload();
    await page.locator('.qv-tabs').waitFor();
    await expect.poll(() => page.locator('.qv-tab').allInnerTexts()).toContain('Customers');
    await page.evaluate(() => localStorage.setItem('qv-lang', 'ar'));
    await page.close();
  });
});
