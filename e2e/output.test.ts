// Print, image and PDF output in Chromium: test documents are put into the served page with DOM
// calls, the pipeline's globals make the files, and the real PDF tools read them.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium, type Browser, type BrowserContext, type Download, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { BIN, CHROMIUM_ARGS, startHost, type Host } from './harness';

const APP = path.resolve(__dirname, '..', 'build', 'app');
const OUT = mkdtempSync(path.join(tmpdir(), 'zelvar-output-'));
const MM = 72 / 25.4; // points per millimetre

// ---------------------------------------------------------------- page and server

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

/** The page tree on 127.0.0.1, for as long as the host program is not built. */
function staticServer(): Promise<{ url: string; close: () => Promise<void> }> {
  const server: Server = createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(APP, rel);
    if (!file.startsWith(APP) || !existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
    res.end(readFileSync(file));
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => {
      const port = (server.address() as { port: number }).port;
      resolve({ url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(() => r())) });
    }),
  );
}

let browser: Browser;
let context: BrowserContext;
let page: Page;
let baseUrl = '';
let stopServer: () => Promise<unknown> = async () => undefined;

beforeAll(async () => {
  if (!existsSync(path.join(APP, 'qv-print81.js'))) throw new Error('build the page first: node web/build.mjs');
  if (existsSync(path.join(BIN, 'zelvar-serve'))) {
    const host: Host = await startHost();
    baseUrl = host.url;
    stopServer = () => host.stop();
  } else {
    const s = await staticServer();
    baseUrl = s.url;
    stopServer = s.close;
  }
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, headless: true });
});

afterAll(async () => {
  await browser?.close();
  await stopServer();
});

/** A fresh page with the chat address answered locally (the tests never leave the machine). */
async function openPage(paper = { paper: 'A4', orient: 'portrait' }, extra: Record<string, string> = {}): Promise<Page> {
  context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1440, height: 900 } });
  await context.route('https://wa.me/**', (r) => r.fulfill({ contentType: 'text/html', body: '<title>wa</title>' }));
  await context.addInitScript(
    ([p, e]) => {
      localStorage.setItem('qv-print', p);
      // the owner's summary would open over the mounted documents
      localStorage.setItem('qv-dash-auto', '0');
      for (const [k, v] of Object.entries(JSON.parse(e) as Record<string, string>)) localStorage.setItem(k, v);
    },
    [JSON.stringify(paper), JSON.stringify(extra)],
  );
  page = await context.newPage();
  await page.goto(baseUrl);
  await page.waitForFunction(() => !!(window as unknown as { __qv81?: unknown }).__qv81);
  await page.evaluate(() => document.fonts.ready);
  return page;
}

afterEach(async () => {
  await context?.close();
});

// ---------------------------------------------------------------- test documents

/** A node of a test document, built in the page with createElement and textContent only. */
interface N {
  tag: string;
  cls?: string;
  text?: string;
  attrs?: Record<string, string>;
  style?: string;
  kids?: N[];
}

const h = (tag: string, cls: string, style: string, kids: N[] | string = [], attrs: Record<string, string> = {}): N =>
  typeof kids === 'string' ? { tag, cls, style, text: kids, attrs } : { tag, cls, style, kids, attrs };

const HEADS = ['العدد', 'العرض', 'الطول', 'الارتفاع', 'البيان', 'السعر', 'الخصم', 'سعر الوحدة', 'الإجمالي'];
const CELL = 'border:1px solid #999;padding:4px 6px;font-size:12px;height:20px;';
const NAVY = 'background:#1F2A44;color:#fff;';
const RED = 'background:#ff0000;color:#fff;';

function itemTable(rows: number): N {
  return h('table', 'qv-st', 'width:100%;border-collapse:collapse;', [
    h('thead', '', '', [h('tr', '', '', HEADS.map((t) => h('th', '', CELL + 'background:#ddd;', t)))]),
    h(
      'tbody',
      '',
      '',
      Array.from({ length: rows }, (_, i) =>
        h(
          'tr',
          '',
          i % 2 ? 'background:#f3f3f3;' : '',
          ['2', '90', '190', '10', `فوم كثافة ٣٠ مقاس خاص ${i + 1}`, '4,000', '', '684', '1,368'].map((t) => h('td', '', CELL, t)),
        ),
      ),
    ),
  ]);
}

interface SheetOpts {
  rows?: number;
  no?: string;
  party?: string;
  phone?: string;
  tallPx?: number;
  widthPx?: number;
  id?: string;
}

/** An invoice sheet in its card with its send bar: navy header band, red final band. */
function invoiceCard(o: SheetOpts = {}): N {
  const kids: N[] = [
    h('div', 'qv-cap', NAVY + 'height:70px;font-size:22px;font-weight:700;padding:8px;', 'مصنع النور للاسفنج والفوم'),
    h('div', 'qv-cust', 'padding:8px;font-size:17px;font-weight:800;', `المطلوب من السيد 305 ${o.party ?? 'مخزن الشرق'}`),
  ];
  if (o.rows) kids.push(itemTable(o.rows));
  if (o.tallPx) kids.push(h('div', '', `height:${o.tallPx}px;background:#e0e7ff;`, 'ملاحظات طويلة بدون جدول أصناف'));
  kids.push(
    h('div', 'qv-sh-grid', 'padding:8px;font-size:14px;', [h('span', '', '', 'قيمة الفاتورة '), h('b', '', '', '82,080')]),
    h('div', 'qv-sh-final', RED + 'height:50px;font-size:18px;padding:8px;', [h('span', '', '', 'إجمالي الحساب '), h('b', '', '', '82,080 ج.م')]),
    h('div', 'no-print', 'height:40px;background:#00ff00;', 'لا يطبع'),
  );
  const attrs: Record<string, string> = {};
  if (o.no !== undefined) attrs['data-no'] = o.no;
  if (o.party !== undefined) attrs['data-party'] = o.party;
  const sheet = h('div', 'qv-sheet', `background:#fff;padding:0;font-family:'Noto Sans Arabic',sans-serif;${o.widthPx ? `min-width:${o.widthPx}px;` : ''}`, kids, attrs);
  return h('div', 'qv-card', 'width:900px;margin:10px;', [
    sheet,
    h('div', 'qv-sendbar no-print', '', [h('button', 'qv-btn', '', 'إرسال صورة'), h('button', 'qv-btn', '', 'إرسال PDF')], {
      'data-doc-name': `فاتورة-${o.no ?? ''}`,
      'data-phone': o.phone ?? '',
    }),
  ], o.id ? { id: o.id } : {});
}

/** A statement of account: caption classes, title, long ledger table and bottom band. */
function statementCard(rows: number, title = 'كشف حساب 305 - مخزن الشرق'): N {
  const ledger = h('table', '', 'width:100%;border-collapse:collapse;table-layout:fixed;', [
    h('thead', '', '', [h('tr', '', '', ['التاريخ', 'البيان', 'رقم البيان', 'مدين', 'دائن', 'رصيد'].map((t) => h('th', '', CELL + 'background:#ddd;', t)))]),
    h(
      'tbody',
      '',
      '',
      Array.from({ length: rows }, (_, i) =>
        h('tr', '', '', ['2026-03-01', `فاتورة فوم ${i + 1}`, String(100 + i), '1,000', '', String((i + 1) * 1000)].map((t) => h('td', '', CELL, t))),
      ),
    ),
  ]);
  return h('div', 'qv-card', 'width:900px;margin:10px;', [
    h('div', 'qv-stcap qv-stx', "background:#fff;width:718px;font-family:'Noto Sans Arabic',sans-serif;", [
      h('div', '', NAVY + 'height:60px;padding:8px;', [h('div', 'qv-sx-title', 'font-size:18px;font-weight:700;', title)]),
      ledger,
      h('div', '', RED + 'height:52px;padding:8px;', 'الرصيد الحالي 80,000'),
    ]),
    h('div', 'qv-sendbar no-print', '', [h('button', 'qv-btn', '', 'إرسال صورة'), h('button', 'qv-btn', '', 'إرسال PDF')], {
      'data-doc-name': 'كشف-حساب-مخزن الشرق',
      'data-phone': '01012345678',
    }),
  ]);
}

/** A salary slip: any other document (no marker classes). */
function slip(lines: number): N {
  return h('div', 'qv-slip', "background:#fff;width:640px;padding:12px;font-family:'Noto Sans Arabic',sans-serif;", [
    h('div', '', NAVY + 'padding:8px;font-size:18px;', 'مفردات مرتب مارس ٢٠٢٦ — أحمد علي'),
    ...Array.from({ length: lines }, (_, i) => h('p', '', 'margin:6px 0;font-size:14px;', `بند رقم ${i + 1}: أيام الغياب والسلف والإضافي`)),
  ], { id: 'slip' });
}

/** An item report: any other document, with an item table. */
function report(rows: number): N {
  return h('div', 'qv-report', "background:#fff;width:700px;font-family:'Noto Sans Arabic',sans-serif;", [
    h('div', '', NAVY + 'padding:8px;font-size:18px;', 'تقرير الأصناف — مارس ٢٠٢٦'),
    h('table', '', 'width:100%;border-collapse:collapse;', [
      h('thead', '', '', [h('tr', '', '', ['الصنف', 'الكمية', 'القيمة'].map((t) => h('th', '', CELL + 'background:#ddd;', t)))]),
      h('tbody', '', '', Array.from({ length: rows }, (_, i) => h('tr', '', '', [`صنف ${i + 1}`, String(i + 3), '1,250'].map((t) => h('td', '', CELL, t))))),
    ]),
    h('div', '', RED + 'height:40px;', 'الإجمالي'),
  ], { id: 'report' });
}

/** Headless Chromium's print would hold the page; the tests count the call and print with page.pdf. */
async function stubPrint(p: Page): Promise<void> {
  await p.evaluate(() => {
    const w = window as unknown as { __prints: number };
    w.__prints = 0;
    window.print = () => {
      w.__prints++;
    };
  });
}

const prints = (p: Page) => p.evaluate(() => (window as unknown as { __prints: number }).__prints);

/** The desktop host's bootstrap names statement PDFs itself ("كشف حساب - " + name). */
const hostNamesPdfs = (p: Page) => p.evaluate(() => !!document.getElementById('qv-desk-init'));

async function mount(p: Page, node: N): Promise<void> {
  await p.evaluate((tree) => {
    const make = (n: N): HTMLElement => {
      const el = document.createElement(n.tag);
      if (n.cls) el.className = n.cls;
      if (n.style) el.setAttribute('style', n.style);
      for (const [k, v] of Object.entries(n.attrs ?? {})) el.setAttribute(k, v);
      if (n.text !== undefined) el.textContent = n.text;
      for (const k of n.kids ?? []) el.appendChild(make(k));
      return el;
    };
    document.body.appendChild(make(tree));
  }, node);
}

/** Wires the test send bars to the pipeline, as a screen does. */
async function wireBars(p: Page): Promise<void> {
  await p.evaluate(() => {
    const out = (window as unknown as { __qv81: { run: (b: Element) => void; runImage: (b: Element) => void } }).__qv81;
    for (const bar of document.querySelectorAll('.qv-sendbar')) {
      const [img, pdf] = bar.querySelectorAll('button');
      img.onclick = () => out.runImage(img);
      pdf.onclick = () => out.run(pdf);
    }
  });
}

// ---------------------------------------------------------------- file checks

function tool(cmd: string, args: string[]): string {
  return execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

/** The text of a PDF without blanks and direction marks: pdftotext splits Arabic words apart. */
function textOf(file: string): string {
  return squash(tool('pdftotext', [file, '-']));
}
const squash = (t: string) => t.replace(/[\s\u200e\u200f\u202a-\u202e]+/g, '');

async function save(d: Download): Promise<string> {
  const file = path.join(OUT, `${Date.now()}-${Math.random().toString(36).slice(2)}-${d.suggestedFilename()}`);
  await d.saveAs(file);
  return file;
}

function pdfInfo(file: string): { pages: number; w: number; h: number; raw: string } {
  expect(tool('qpdf', ['--check', file])).toContain('No syntax or stream encoding errors');
  const raw = tool('pdfinfo', [file]);
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(raw)!;
  return { pages: Number(/Pages:\s+(\d+)/.exec(raw)![1]), w: Number(size[1]), h: Number(size[2]), raw };
}

/** Image sizes in pixels, in page order. */
function imageSizes(file: string): { w: number; h: number }[] {
  return tool('pdfimages', ['-list', file])
    .split('\n')
    .slice(2)
    .filter((l) => /\bimage\b/.test(l))
    .map((l) => l.trim().split(/\s+/))
    .map((c) => ({ w: Number(c[3]), h: Number(c[4]) }));
}

/** The image placement matrices (w 0 0 h x y cm) of every page, from the uncompressed file. */
function placements(file: string): { w: number; h: number; x: number; y: number }[] {
  const qdf = `${file}.qdf`;
  tool('qpdf', ['--qdf', '--object-streams=disable', file, qdf]);
  const text = readFileSync(qdf, 'latin1');
  return [...text.matchAll(/([\d.]+) 0 0 ([\d.]+) ([\d.]+) ([\d.]+) cm/g)].map((m) => ({
    w: Number(m[1]),
    h: Number(m[2]),
    x: Number(m[3]),
    y: Number(m[4]),
  }));
}

interface Raster {
  w: number;
  h: number;
  px: (x: number, y: number) => [number, number, number];
}

/** Renders every page with pdftoppm (PPM) and reads the pixels. */
function render(file: string, dpi = 30, png = false): Raster[] {
  const dir = mkdtempSync(path.join(OUT, 'pages-'));
  tool('pdftoppm', ['-r', String(dpi), file, path.join(dir, 'p')]);
  if (png) tool('pdftoppm', ['-r', '60', '-png', file, path.join(dir, 'view')]);
  return readdirSync(dir)
    .filter((f) => f.endsWith('.ppm'))
    .sort()
    .map((f) => {
      const buf = readFileSync(path.join(dir, f));
      const head = buf.toString('latin1', 0, 40).split(/\s+/);
      const w = Number(head[1]);
      const hh = Number(head[2]);
      const start = buf.length - w * hh * 3;
      return { w, h: hh, px: (x: number, y: number) => [0, 1, 2].map((c) => buf[start + (y * w + x) * 3 + c]) as [number, number, number] };
    });
}

const near = (a: [number, number, number], b: [number, number, number], tol = 40) => a.every((v, i) => Math.abs(v - b[i]) <= tol);
const NAVY_RGB: [number, number, number] = [0x1f, 0x2a, 0x44];
const RED_RGB: [number, number, number] = [255, 0, 0];

/** Whether some pixel of the page has the colour. */
function has(r: Raster, rgb: [number, number, number]): boolean {
  for (let y = 0; y < r.h; y += 2) for (let x = 0; x < r.w; x += 2) if (near(r.px(x, y), rgb)) return true;
  return false;
}

/** Downloads that a page action starts within a time. */
async function downloadsDuring(p: Page, action: () => Promise<unknown>, ms: number): Promise<Download[]> {
  const got: Download[] = [];
  const on = (d: Download) => got.push(d);
  p.on('download', on);
  await action();
  await p.waitForTimeout(ms);
  p.off('download', on);
  return got;
}

const toastText = (p: Page) => p.locator('#qv-wa-toast').textContent();

// ---------------------------------------------------------------- tests

describe('document export', () => {
  it('cuts a long invoice into equal A4 pages that each open with the header band, totals on the last', async () => {
    const p = await openPage();
    await mount(p, invoiceCard({ rows: 70, no: '12', party: 'مخزن الشرق', phone: '0020 10 1234 5678' }));
    await wireBars(p);
    const popup = context.waitForEvent('page');
    const [d] = await Promise.all([p.waitForEvent('download'), p.getByRole('button', { name: 'إرسال PDF' }).click()]);
    expect(d.suggestedFilename()).toBe('فاتورة 12 - مخزن الشرق.pdf');
    expect((await popup).url()).toBe('https://wa.me/201012345678');
    await expect.poll(() => toastText(p)).toBe('نزّلنا «فاتورة 12 - مخزن الشرق.pdf» وفتحنا شات العميل — اسحب الملف على الشات');

    const file = await save(d);
    const info = pdfInfo(file);
    expect(info.pages).toBeGreaterThanOrEqual(2);
    expect(info.w).toBeCloseTo(210 * MM, 0);
    expect(info.h).toBeCloseTo(297 * MM, 0);
    expect(info.raw).toMatch(/Title:\s+فاتورة 12 - مخزن الشرق/);
    expect(info.raw).toMatch(/Creator:\s+Zelvar/);
    const sizes = imageSizes(file);
    expect(sizes).toHaveLength(info.pages);
    expect(new Set(sizes.map((s) => `${s.w}x${s.h}`)).size).toBe(1);
    expect(sizes[0].w).toBe(1436);
    expect(sizes[0].h).toBe(Math.round(1436 * 1.3));

    // 190 mm wide at 10 mm from the left and top edges, on every page
    for (const at of placements(file)) {
      expect(at.w / MM).toBeCloseTo(190, 0);
      expect(at.x / MM).toBeCloseTo(10, 1);
      expect((info.h - at.y - at.h) / MM).toBeCloseTo(10, 1);
    }
    const pages = render(file, 30, true);
    const top = (r: Raster) => r.px(Math.round(r.w / 2), Math.round(14 * (30 / 25.4)));
    for (const r of pages) expect(near(top(r), NAVY_RGB)).toBe(true);
    expect(pages.slice(0, -1).some((r) => has(r, RED_RGB))).toBe(false);
    expect(has(pages[pages.length - 1], RED_RGB)).toBe(true);
    // the `no-print` strip never reaches the file
    expect(pages.some((r) => has(r, [0, 255, 0]))).toBe(false);
  });

  it('keeps a document without an item table on one page, shrunk when too tall', async () => {
    const p = await openPage();
    await mount(p, invoiceCard({ no: '13', party: 'ورشة الأمل', tallPx: 2600, phone: '' }));
    await wireBars(p);
    const [d] = await Promise.all([p.waitForEvent('download'), p.getByRole('button', { name: 'إرسال PDF' }).click()]);
    const file = await save(d);
    expect(pdfInfo(file).pages).toBe(1);
    const [at] = placements(file);
    expect(at.h / MM).toBeCloseTo(277, 0);
    expect(at.w / MM).toBeLessThan(120);
    expect(at.h / at.w).toBeCloseTo(imageSizes(file)[0].h / imageSizes(file)[0].w, 2);
    await expect.poll(() => toastText(p)).toContain('مفيش رقم محفوظ للعميل — نزّلنا «فاتورة 13 - ورشة الأمل.pdf»');
  });

  it('lays the PDF out on A5 at 128 mm, and shrinks a sheet wider than 718 px', async () => {
    const p = await openPage({ paper: 'A5', orient: 'landscape' });
    await mount(p, invoiceCard({ rows: 8, no: '14', party: 'أ', widthPx: 1000 }));
    await mount(p, invoiceCard({ rows: 8, no: '15', party: 'ب' }));
    await wireBars(p);
    const buttons = p.getByRole('button', { name: 'إرسال PDF' });
    const [wide] = await Promise.all([p.waitForEvent('download'), buttons.nth(0).click()]);
    await p.waitForFunction(() => !(window as unknown as { __qv81: { exportBusy: () => boolean } }).__qv81.exportBusy());
    const [plain] = await Promise.all([p.waitForEvent('download'), buttons.nth(1).click()]);
    for (const d of [wide, plain]) {
      const info = pdfInfo(await save(d));
      // always portrait, whatever the orientation setting
      expect(info.w).toBeCloseTo(148 * MM, 0);
      expect(info.h).toBeCloseTo(210 * MM, 0);
    }
    const wideAt = placements(await save(wide))[0];
    const plainAt = placements(await save(plain))[0];
    expect(plainAt.w / MM).toBeCloseTo(128, 0);
    expect(wideAt.w / MM).toBeCloseTo(128, 0);
    expect(imageSizes(await save(wide))[0].w).toBeGreaterThan(1436);
  });

  it('makes one file for two quick presses, and downloads when the pop-up is blocked', async () => {
    const p = await openPage();
    await mount(p, invoiceCard({ rows: 5, no: '16', party: 'مخزن الشرق', phone: '0020 10 1234 5678' }));
    await wireBars(p);
    await p.evaluate(() => {
      // a browser that blocks pop-ups answers window.open with null
      window.open = () => null;
    });
    const got = await downloadsDuring(
      p,
      () =>
        p.evaluate(() => {
          const b = [...document.querySelectorAll('button')].find((x) => x.textContent === 'إرسال PDF')!;
          b.click();
          b.click();
        }),
      4000,
    );
    expect(got).toHaveLength(1);
    expect(got[0].suggestedFilename()).toBe('فاتورة 16 - مخزن الشرق.pdf');
    expect(await toastText(p)).toBe('نزّلنا «فاتورة 16 - مخزن الشرق.pdf» — المتصفح منع فتح واتساب لوحده، دوس هنا:افتح واتساب');
    const link = p.locator('#qv-wa-toast a');
    expect(await link.getAttribute('href')).toBe('https://wa.me/201012345678');
    expect(await link.getAttribute('target')).toBe('_blank');
  });

  it('exports one whole PNG, and keeps document texts as text in names and notices', async () => {
    const p = await openPage();
    const hostile = '<img src=x onerror="window.__pwned=1">';
    await mount(p, invoiceCard({ rows: 40, no: '17', party: hostile, phone: '01012345678' }));
    await wireBars(p);
    const [d] = await Promise.all([p.waitForEvent('download'), p.getByRole('button', { name: 'إرسال صورة' }).click()]);
    expect(d.suggestedFilename()).toBe('فاتورة 17 - -img src=x onerror=-window.__pwned=1-.png');
    const png = readFileSync(await save(d));
    expect(png.readUInt32BE(16)).toBe(1436); // IHDR width: 718 px at ratio 2
    expect(png.readUInt32BE(20)).toBeGreaterThan(Math.round(1436 * 1.3)); // taller than a page: not cut
    await expect.poll(() => toastText(p)).toContain('-img src=x onerror=-window.__pwned=1-.png');
    expect(await p.locator('#qv-wa-toast img').count()).toBe(0);
    expect(await p.evaluate(() => (window as unknown as { __pwned?: number }).__pwned)).toBeUndefined();
  });

  it('retries a library whose script failed, and tells a library that never loads', async () => {
    const p = await openPage();
    await mount(p, invoiceCard({ rows: 3, no: '18', party: 'م' }));
    await wireBars(p);
    // every script load of the vendor files fails; the text fetch of html-to-image still works
    await p.route('**/vendor/**', (r) => (r.request().resourceType() === 'script' ? r.abort() : r.continue()));
    const alerts: string[] = [];
    p.on('dialog', (dl) => {
      alerts.push(dl.message());
      void dl.dismiss();
    });
    await p.route('**/vendor/jspdf.umd.min.js*', (r) => r.abort());
    await p.getByRole('button', { name: 'إرسال PDF' }).click();
    await expect.poll(() => alerts.length, { timeout: 15_000 }).toBe(1);
    expect(alerts[0]).toBe(
      'مش اتعمل الملف: مكتبة الملفات مش اتحمّلت (مكتبة الـPDF (jspdf) مش اتحمّلت). اتأكد من النت وجرّب تاني — لو المشكلة فضلت، اعمل تحديث للصفحة.',
    );
    // html-to-image came through the inline fallback meanwhile
    await p.waitForFunction(() => typeof (window as unknown as { htmlToImage?: unknown }).htmlToImage === 'object');
    await p.unroute('**/vendor/jspdf.umd.min.js*');
    const [d] = await Promise.all([p.waitForEvent('download'), p.getByRole('button', { name: 'إرسال PDF' }).click()]);
    expect(pdfInfo(await save(d)).pages).toBe(1);
    expect(await p.locator('.qv-capture-holder').count()).toBe(0);
  });
});

describe('statement-type documents', () => {
  it('prints a statement as its PDF pages, titled after the customer, and steps aside when it goes', async () => {
    const p = await openPage();
    await stubPrint(p);
    await mount(p, statementCard(90));
    // Nothing is built before a print is asked for.
    await p.waitForTimeout(1500);
    expect(await p.locator('#qv-stmt99-host').count()).toBe(0);
    const file = path.join(OUT, 'raster.pdf');
    const before = await p.title();
    await p.evaluate(() => (window as unknown as { __qv81: { rasterPrint: () => Promise<void> } }).__qv81.rasterPrint());
    const count = await p.locator('#qv-stmt99-host .qv-p99-page').count();
    expect(count).toBeGreaterThanOrEqual(2);
    // The host waits off screen without widening the page.
    expect(await p.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth)).toBeLessThanOrEqual(0);
    expect(await p.title()).toBe('كشف حساب - مخزن الشرق');
    await p.waitForTimeout(100); // the print itself starts 40 ms later
    expect(await prints(p)).toBe(1);
    writeFileSync(file, await p.pdf({ format: 'A4' }));
    expect(await p.title()).toBe(before);
    expect(pdfInfo(file).pages).toBe(count);
    expect(tool('pdftotext', [file, '-']).trim()).toBe(''); // pages are images
    const pages = render(file, 30, true);
    for (const r of pages) expect(has(r, NAVY_RGB)).toBe(true);
    expect(has(pages[pages.length - 1], RED_RGB)).toBe(true);

    // once the statement is gone, an invoice prints through the print root, not as images
    await p.evaluate(() => document.querySelector('.qv-stcap')!.closest('.qv-card')!.remove());
    await p.waitForFunction(() => !document.getElementById('qv-stmt99-host') && !document.body.classList.contains('qv-p99-ready'));
    await mount(p, invoiceCard({ rows: 4, no: '20', party: 'م', id: 'inv' }));
    await stubPrint(p);
    await p.evaluate(() => (window as unknown as { __qv81: { printDocument: (e: Element) => void } }).__qv81.printDocument(document.querySelector('#inv .qv-sheet')!));
    await p.waitForTimeout(800);
    const inv = path.join(OUT, 'after-statement.pdf');
    writeFileSync(inv, await p.pdf({ preferCSSPageSize: true }));
    expect(pdfInfo(inv).pages).toBe(1);
    expect(imageSizes(inv)).toHaveLength(0);
    expect(textOf(inv)).toContain(squash('مصنع النور'));
  });

  it('exports a statement named after its customer, with the statement document as the source of the name', async () => {
    const p = await openPage();
    await p.evaluate(() => {
      (window as unknown as { __qv99: unknown }).__qv99 = { width: () => 718, docName: () => 'مخزن الشرق', fitCard: () => undefined };
    });
    await mount(p, statementCard(60));
    await wireBars(p);
    const [d] = await Promise.all([p.waitForEvent('download'), p.getByRole('button', { name: 'إرسال PDF' }).click()]);
    expect(d.suggestedFilename()).toBe((await hostNamesPdfs(p)) ? 'كشف حساب - مخزن الشرق.pdf' : 'مخزن الشرق.pdf');
    const file = await save(d);
    expect(pdfInfo(file).pages).toBeGreaterThanOrEqual(2);
    for (const at of placements(file)) expect(at.w / MM).toBeCloseTo(190, 0);
  });
});

describe('print root', () => {
  const printNow = async (p: Page, selector: string, multi: boolean) => {
    await stubPrint(p);
    await p.evaluate(
      ([sel, m]) => (window as unknown as { __qv81: { printDocument: (e: Element, m: boolean) => void } }).__qv81.printDocument(document.querySelector(sel as string)!, m as boolean),
      [selector, multi] as const,
    );
    await p.waitForTimeout(800);
    expect(await prints(p)).toBe(1);
    const file = path.join(OUT, `print-${Date.now()}.pdf`);
    writeFileSync(file, await p.pdf({ preferCSSPageSize: true }));
    return file;
  };

  it.each([
    [{ paper: 'A4', orient: 'portrait' }, 210, 297],
    [{ paper: 'A4', orient: 'landscape' }, 297, 210],
    [{ paper: 'A5', orient: 'portrait' }, 148, 210],
    [{ paper: 'A5', orient: 'landscape' }, 210, 148],
  ])('prints one invoice on one page of %j', async (paper, w, hh) => {
    const p = await openPage(paper);
    await mount(p, h('p', '', '', 'نص خارج المستند'));
    await mount(p, invoiceCard({ rows: 4, no: '21', party: 'مخزن الشرق', id: 'inv' }));
    const file = await printNow(p, '#inv .qv-sheet', false);
    const info = pdfInfo(file);
    expect(info.pages).toBe(1);
    expect(info.w / MM).toBeCloseTo(w, 0);
    expect(info.h / MM).toBeCloseTo(hh, 0);
    const text = textOf(file);
    expect(text).toContain(squash('مصنع النور'));
    expect(text).not.toContain(squash('نص خارج المستند'));
    expect(text).not.toContain(squash('لا يطبع'));
    render(file, 30, true);
    // cleaned up after printing
    expect(await p.locator('#qv-printroot').count()).toBe(0);
    expect(await p.evaluate(() => ['qv-p1', 'qv-pm', 'qv-narrow'].filter((c) => document.body.classList.contains(c)))).toEqual([]);
  });

  it('takes the paper chosen in the top bar for the next print', async () => {
    const p = await openPage();
    const size = p.getByRole('combobox', { name: 'مقاس الورق' });
    await size.waitFor({ timeout: 20_000 });
    await size.selectOption('A5');
    await p.getByRole('combobox', { name: 'اتجاه الورق' }).selectOption({ label: 'عرضي' });
    expect(JSON.parse((await p.evaluate(() => localStorage.getItem('qv-print')))!)).toEqual({ paper: 'A5', orient: 'landscape' });
    await mount(p, invoiceCard({ rows: 3, no: '23', party: 'م', id: 'inv' }));
    const info = pdfInfo(await printNow(p, '#inv .qv-sheet', false));
    expect([info.w / MM, info.h / MM].map(Math.round)).toEqual([210, 148]);
  });

  it('fits a long invoice onto one A5 page by zooming it down', async () => {
    const p = await openPage({ paper: 'A5', orient: 'portrait' });
    await stubPrint(p);
    await mount(p, invoiceCard({ rows: 45, no: '22', party: 'مخزن الشرق', id: 'inv' }));
    await p.evaluate(() => (window as unknown as { __qv81: { printDocument: (e: Element) => void } }).__qv81.printDocument(document.querySelector('#inv .qv-sheet')!));
    await p.waitForTimeout(800);
    expect(await p.evaluate(() => document.body.classList.contains('qv-narrow'))).toBe(true);
    const zoom = Number(await p.evaluate(() => document.querySelector<HTMLElement>('#qv-printroot .qv-pz')!.style.zoom));
    expect(zoom).toBeGreaterThan(0.2);
    expect(zoom).toBeLessThan(1);
    const file = path.join(OUT, 'a5-fit.pdf');
    writeFileSync(file, await p.pdf({ preferCSSPageSize: true }));
    expect(pdfInfo(file).pages).toBe(1);
    const pages = render(file, 30, true);
    expect(has(pages[0], RED_RGB)).toBe(true); // the totals made it onto the page
  });

  it('flows a multi-page slip over several A5 pages at its natural size, without the statement beside it', async () => {
    const p = await openPage({ paper: 'A5', orient: 'portrait' });
    await mount(p, statementCard(30, 'كشف مرتبات مارس'));
    // the sheet was printed once: its page images wait on the page
    await stubPrint(p);
    await p.evaluate(() => (window as unknown as { __qv81: { rasterPrint: () => Promise<void> } }).__qv81.rasterPrint());
    await p.waitForFunction(() => document.body.classList.contains('qv-p99-ready'), undefined, { timeout: 15_000 });
    await p.waitForTimeout(100);
    await mount(p, slip(60));
    const file = await printNow(p, '#slip', true);
    const info = pdfInfo(file);
    expect(info.pages).toBeGreaterThanOrEqual(2);
    expect(info.w / MM).toBeCloseTo(148, 0);
    const text = textOf(file);
    expect(text).toMatch(/بندرقم:?60/); // the last line made it, on a later page
    expect(text).not.toContain(squash('كشف مرتبات مارس'));
    expect(imageSizes(file)).toHaveLength(0); // the statement's page images stood aside
    expect(await p.evaluate(() => document.querySelector<HTMLElement>('#qv-printroot .qv-pz')?.style.zoom ?? '')).toBe('');
  });
});

describe('form documents', () => {
  const values = {
    kind: 'return',
    side: 'c',
    party: 'مخزن الشرق',
    date: '2027-03-05',
    lines: [
      { item: 'فوم كثافة 30', qty: '2', price: '1250.5' },
      { item: 'سوست', qty: '3', price: '40' },
    ],
    note: 'بضاعة تالفة',
    total: 2621,
  };

  it.each([
    ['ar', 'A4', ['مرتجع عميل', 'العميل', 'مخزن الشرق', 'الصنف', 'إجمالي المرتجع', '2,621', '2,501', 'بضاعة تالفة'], 210],
    ['en', 'A5', ['Customer return', 'Customer', 'Return total', '2,621'], 148],
  ])('prints the return form in %s on %s', async (lang, paper, texts, width) => {
    const p = await openPage({ paper, orient: 'portrait' }, { 'qv-lang': lang });
    await mount(p, h('p', '', '', 'نص خارج المستند'));
    await stubPrint(p);
    await p.evaluate((v) => (window as unknown as { __qv81: { printForm: (v: unknown) => void } }).__qv81.printForm(v), values);
    expect(await p.evaluate(() => document.documentElement.classList.contains('qv-doc-on') && document.body.classList.contains('qv-doc-on'))).toBe(true);
    const file = path.join(OUT, `form-${lang}.pdf`);
    writeFileSync(file, await p.pdf({ preferCSSPageSize: true }));
    const info = pdfInfo(file);
    expect(info.pages).toBe(1);
    expect(info.w / MM).toBeCloseTo(width, 0);
    const text = textOf(file);
    for (const t of texts) expect(text).toContain(squash(t));
    expect(text).not.toContain(squash('نص خارج المستند'));
    render(file, 30, true);
    // afterprint empties the root and takes the classes away
    expect(await p.locator('#qv-docroot').evaluate((e) => e.childElementCount)).toBe(0);
    expect(await p.evaluate(() => document.body.classList.contains('qv-doc-on'))).toBe(false);
  });
});

describe('snapshot export', () => {
  it.each([
    [{ paper: 'A4', orient: 'portrait' }, '595 x 842'],
    [{ paper: 'A4', orient: 'landscape' }, '842 x 595'],
    [{ paper: 'A5', orient: 'portrait' }, '420 x 595'],
  ])('writes the own PDF of a slip on %j', async (paper, size) => {
    const p = await openPage(paper);
    await mount(p, report(70));
    const [d, note] = await Promise.all([
      p.waitForEvent('download'),
      p.evaluate(() =>
        (window as unknown as { __qv81: { snapshot: (e: Element, b: string, f: string) => Promise<string> } }).__qv81.snapshot(
          document.getElementById('report')!,
          'Salary-3-2026-03-01',
          'pdf',
        ),
      ),
    ]);
    expect(note).toBe('تم تنزيل الملف على الجهاز، أرسله من واتساب كمرفق.');
    expect(d.suggestedFilename()).toBe('Salary-3-2026-03-01.pdf');
    const file = await save(d);
    const info = pdfInfo(file);
    expect(info.raw).toMatch(new RegExp(`Page size:\\s+${size} pts`));
    expect(info.pages).toBeGreaterThanOrEqual(2);
    expect(info.raw).toMatch(/PDF version:\s+1\.4/);
    const pages = render(file, 30, true);
    for (const r of pages) expect(has(r, NAVY_RGB)).toBe(true);
  });

  it('writes numbered PNG pages for a long report, one PNG for a short one', async () => {
    const p = await openPage();
    await mount(p, report(70));
    const snap = (sel: string, base: string) =>
      p.evaluate(
        ([s, b]) =>
          (window as unknown as { __qv81: { snapshot: (e: Element, b: string, f: string) => Promise<string> } }).__qv81.snapshot(document.querySelector(s)!, b, 'png'),
        [sel, base],
      );
    const long = await downloadsDuring(p, () => snap('#report', 'Salary-3'), 1500);
    expect(long.map((d) => d.suggestedFilename())).toEqual(long.map((_, i) => `Salary-3-${i + 1}.png`));
    expect(long.length).toBeGreaterThanOrEqual(2);
    await p.evaluate(() => document.getElementById('report')!.remove());
    await mount(p, report(3));
    const short = await downloadsDuring(p, () => snap('#report', 'Salary-4'), 1500);
    expect(short.map((d) => d.suggestedFilename())).toEqual(['Salary-4.png']);
  });
});

describe('zoom guard', () => {
  it('asks the size rule again, once, when the zoom of #root goes missing', async () => {
    const p = await openPage();
    const count = await p.evaluate(async () => {
      let n = 0;
      window.addEventListener('qv-size', () => n++);
      const root = document.getElementById('root')!;
      root.style.zoom = '1.2';
      await new Promise((r) => setTimeout(r, 30));
      root.style.removeProperty('zoom');
      root.style.color = 'red';
      await new Promise((r) => setTimeout(r, 30));
      return n;
    });
    expect(count).toBe(1);
  });
});
