// One-off: renders tools/icon.svg into the PNG sizes kept in public/icons (committed).
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
const svg = readFileSync(new URL('./icon.svg', import.meta.url), 'utf8');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
const page = await browser.newPage();
for (const s of [16, 24, 32, 48, 64, 128, 192, 256, 512]) {
  await page.setViewportSize({ width: s, height: s });
  await page.setContent(`<html><body style="margin:0;background:transparent">${svg.replace('<svg ', `<svg width="${s}" height="${s}" `)}</body></html>`);
  await page.screenshot({ path: new URL(`../public/icons/icon-${s}.png`, import.meta.url).pathname, omitBackground: true });
}
await browser.close();
