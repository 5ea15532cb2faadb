// Arabic letters whose dots the font may draw as separate marks: the real window (WebKitGTK)
// must draw them where Chromium does, with the page's own fonts.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { decode } from 'fast-png';
import { afterEach, describe, expect, test } from 'vitest';
import { launchChromium, newHome, prepareRoot, sleep, startHost, type Browsing, type Host } from './harness';
import { drive, type WindowSession } from './window-session';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const display = Boolean(process.env.DISPLAY);

// Each pair differs only in the dots of one letter: final ي against ى, ث against ت.
const PAIRS: [string, string][] = [
  ['نقدي', 'نقدى'],
  ['الحالي', 'الحالى'],
  ['بدوي', 'بدوى'],
  ['كثافة', 'كتافة'],
];

// Lays the pairs out one word to a box at fixed places, in the page's font, regular and bold;
// answers each box's rectangle in CSS pixels.
// The body of a function (pairs, done).
const LAYOUT = `
  document.body.innerHTML = '';
  const boxes = [];
  let top = 10;
  for (const weight of [400, 700]) for (const pair of pairs) {
    const row = [];
    pair.forEach((word, i) => {
      const s = document.createElement('span');
      s.textContent = word;
      s.style.cssText = 'position:absolute;top:' + top + 'px;left:' + (20 + i * 320) + 'px;width:300px;height:90px;' +
        'font:' + weight + ' 44px var(--qv-font);line-height:90px;direction:rtl;text-align:right;background:#fff;color:#000';
      document.body.appendChild(s);
      row.push(s);
    });
    boxes.push(row);
    top += 100;
  }
  document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() =>
    done(boxes.map((row) => row.map((s) => { const r = s.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; }))))));
`;

type Box = [number, number, number, number];

/**
 * The ink the first word of a pair has and the second has not (its dots): the number of dark
 * pixels of the first with no ink of the second within 2 px, and their centre relative to the
 * box. The margin lets the engines place glyphs a fraction of a pixel apart.
 */
function dots(png: Buffer, [a, b]: Box[], scale: number): { count: number; x: number; y: number } {
  const img = decode(png);
  const grey = (box: Box, x: number, y: number) => {
    const i = ((Math.round(box[1] * scale) + y) * img.width + Math.round(box[0] * scale) + x) * img.channels;
    return img.data[i];
  };
  const w = Math.round(a[2] * scale);
  const h = Math.round(a[3] * scale);
  let count = 0;
  let sx = 0;
  let sy = 0;
  for (let y = 2; y < h - 2; y++) {
    for (let x = 2; x < w - 2; x++) {
      if (grey(a, x, y) >= 100) continue;
      let near = false;
      for (let dy = -2; dy <= 2 && !near; dy++) for (let dx = -2; dx <= 2 && !near; dx++) near = grey(b, x + dx, y + dy) < 200;
      if (near) continue;
      count++;
      sx += x;
      sy += y;
    }
  }
  return { count, x: count ? sx / count / scale : 0, y: count ? sy / count / scale : 0 };
}

let host: Host | undefined;
let browser: Browsing | undefined;
let win: WindowSession | undefined;
afterEach(async () => {
  await browser?.close();
  await host?.stop();
  await win?.end();
  host = browser = win = undefined;
});

describe.skipIf(!display)('Arabic in the window', () => {
  test('the dots of final ي and of ث are drawn, and where Chromium draws them, regular and bold', async () => {
    const state = JSON.stringify({ next: 1 });
    host = await startHost({ state });
    browser = await launchChromium();
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1000, height: 900 });
    await page.goto(host.url);
    await page.locator('.qv-tabs').waitFor();
    const chromeBoxes = (await page.evaluate(
      ({ script, pairs }) => new Promise((resolve) => new Function('pairs', 'done', script)(pairs, resolve)),
      { script: LAYOUT, pairs: PAIRS },
    )) as Box[][];
    const chrome = await page.screenshot();

    const home = newHome();
    prepareRoot(home, { state });
    win = await drive(home);
    for (let i = 0; !(await win.run("return !!document.querySelector('.qv-tabs')")); i++) {
      if (i > 100) throw new Error('no main screen in the window');
      await sleep(100);
    }
    const windowBoxes = (await win.runAsync(
      "new Function('pairs', 'done', arguments[0])(arguments[1], arguments[arguments.length - 1]);",
      [LAYOUT, PAIRS],
    )) as Box[][];
    const shot = await win.screenshot();
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(path.join(SHOTS, 'arabic-window.png'), shot);
    writeFileSync(path.join(SHOTS, 'arabic-chromium.png'), chrome);
    const scale = decode(shot).width / (await win.run('return window.innerWidth') as number);

    const words = [...PAIRS, ...PAIRS].map(([a], i) => `${a} ${i < PAIRS.length ? 400 : 700}`);
    const seen = windowBoxes.map((boxes, i) => ({ word: words[i], window: dots(shot, boxes, scale), chromium: dots(chrome, chromeBoxes[i], 1) }));
    for (const { word, window, chromium } of seen) {
      // The dots are there at all (a few dozen pixels at this size).
      expect(chromium.count, word).toBeGreaterThan(6);
      expect(window.count, word).toBeGreaterThan(chromium.count * 0.5);
      expect(window.count, word).toBeLessThan(chromium.count * 2);
      // ... and under or over the same letter.
      expect(Math.abs(window.x - chromium.x), word).toBeLessThan(3);
      expect(Math.abs(window.y - chromium.y), word).toBeLessThan(3);
    }
  });
});
