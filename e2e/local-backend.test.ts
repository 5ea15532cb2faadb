// The local backend in Chromium against the real host: first start, saves reaching state.json,
// and a document larger than the browser's storage surviving a restart through the state file.
import { afterEach, describe, expect, it } from 'vitest';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { BrowserContext, Page } from 'playwright-core';
import {
  BIN,
  DOC_KEY,
  hostEnv,
  launchChromium,
  newHome,
  prepareRoot,
  readLog,
  readState,
  sleep,
  startHost,
  waitFor,
  type Browsing,
  type Host,
} from './harness';
import { call, freePort, waitForDriver } from './webdriver';

const API = 'https://qv-backend.invalid/rest/v1/app_state?id=eq.2';
const LOCAL_TEXT = 'نسخة محلية — كل البيانات محفوظة على هذا الجهاز';
const QUOTA_TEXT = 'المستند أكبر من مساحة المتصفح — بيتحفظ في ملف البرنامج مباشرة';

const cleanup: (() => Promise<unknown> | void)[] = [];
afterEach(async () => {
  while (cleanup.length) await cleanup.pop()!();
});

/** Opens the page with the application module held back: only the classic scripts run. */
async function open(context: BrowserContext, url: string): Promise<Page> {
  await context.route('**/assets/*.js', (route) => route.abort());
  const page = await context.newPage();
  // A page carrying a document of several megabytes inline loads slowly.
  page.setDefaultTimeout(90_000);
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('qv-off-badge')?.textContent);
  return page;
}

const read = (page: Page) =>
  page.evaluate(async (api) => (await fetch(api + '&select=data,version')).json(), API);

/** Writes a document through the page's fetch; the text travels as made in the page. */
const writeText = (page: Page, dataText: string, version: number) =>
  page.evaluate(
    async ([api, text, v]) =>
      (
        await fetch(api + '&version=eq.' + v, {
          method: 'PATCH',
          headers: { 'Content-Type': 'application/json', Prefer: 'return=representation' },
          body: '{"data":' + text + ',"version":' + (Number(v) + 1) + '}',
        })
      ).json(),
    [API, dataText, String(version)],
  );

async function host(home?: string): Promise<Host> {
  const h = await startHost(home ? { home } : {});
  cleanup.push(() => h.stop());
  return h;
}

async function chromium(userDataDir?: string): Promise<Browsing> {
  const b = await launchChromium(userDataDir ? { userDataDir } : {});
  let closed: Promise<void> | null = null;
  const close = () => (closed ??= b.close());
  cleanup.push(close);
  return { context: b.context, close };
}

describe('local backend in the page', () => {
  it('first start: owner session, version 1, first save is version 2 and reaches state.json', async () => {
    const h = await host();
    const b = await chromium();
    const page = await open(b.context, h.url);

    const start = await page.evaluate(() => ({
      scripts: [...document.scripts].map((s) => s.id || (s.src ? s.src.split('/').pop() : 'inline')),
      session: JSON.parse(localStorage.getItem('qv-session-v1') ?? 'null'),
      now: Date.now(),
      merge: typeof window.__qvMerge,
      filter: window.__qvSync96,
      badge: document.getElementById('qv-off-badge')!.textContent,
    }));
    expect(start.scripts.slice(0, 5)).toEqual(['qv-desk-init', 'merge.js', 'inline', 'localonly.js', 'qv-sync96.js']);
    expect([start.merge, start.filter, start.badge]).toEqual(['function', true, LOCAL_TEXT]);
    expect(start.session.access.split('.')).toHaveLength(1);
    expect(start.session.refresh).toBeTruthy();
    expect(Math.abs(start.session.exp - start.now - 31536000000)).toBeLessThan(60_000);

    expect(await read(page)).toEqual([{ data: {}, version: 1 }]);
    const doc = { customers: [{ id: 1, name: 'مصنع الشرق', code: 1 }], next: 2 };
    expect(await writeText(page, JSON.stringify(doc), 1)).toEqual([{ id: 2, version: 2 }]);
    const text = await waitFor(() => readState(h.root), 5000);
    expect(JSON.parse(text)).toEqual(doc);
    expect(await page.evaluate(() => window.__QV_OFFLINE_STATUS!())).toEqual({ pending: 1, version: 2 });
    expect(await page.evaluate(() => window.__qvLog)).toEqual([
      'GET /rest/v1/app_state?id=eq.2&select=version',
      'GET /rest/v1/app_state?id=eq.2&select=data,version',
      'PATCH /rest/v1/app_state?id=eq.2&version=eq.1',
    ]);
  });

  it('a document larger than the browser storage survives a restart through state.json', async () => {
    const home = newHome();
    const profile = mkdtempSync(path.join(tmpdir(), 'zelvar-profile-'));
    cleanup.push(() => rmSync(profile, { recursive: true, force: true }));

    const h1 = await host(home);
    const b1 = await chromium(profile);
    const page = await open(b1.context, h1.url);
    // A small copy stored first: it must not survive as a stale copy once the big one is refused.
    await writeText(page, '{"customers":[],"next":1}', 1);
    expect(await page.evaluate((k) => localStorage.getItem(k), DOC_KEY)).toBe('{"customers":[],"next":1}');

    const made = await page.evaluate(() => {
      const customers = [];
      for (let i = 1; i <= 70000; i++) customers.push({ id: i, code: i, name: 'عميل مصنع الإسفنج والفوم رقم ' + i + ' — شارع الجمهورية، المنصورة' });
      // backed up just now, so the next start's automatic backup leaves the document alone
      const text = JSON.stringify({ customers, next: 70001, bk: { last: new Date().toISOString() } });
      return { text, length: text.length };
    });
    expect(made.length).toBeGreaterThan(6_000_000);
    expect(await writeText(page, made.text, 2)).toEqual([{ id: 2, version: 3 }]);
    const after = await page.evaluate((k) => ({
      stored: localStorage.getItem(k),
      badge: document.getElementById('qv-off-badge')!.textContent,
    }), DOC_KEY);
    expect(after).toEqual({ stored: null, badge: LOCAL_TEXT + QUOTA_TEXT });
    await waitFor(() => readState(h1.root) === made.text, 15_000, 100);

    await b1.close();
    await h1.stop();

    const h2 = await host(home);
    const b2 = await chromium(profile);
    const page2 = await open(b2.context, h2.url);
    const back = await page2.evaluate(async (api) => {
      const text = await (await fetch(api + '&select=data,version')).text();
      return { text, badge: document.getElementById('qv-off-badge')!.textContent };
    }, API);
    expect(back.badge).toBe(LOCAL_TEXT + QUOTA_TEXT);
    // Storage belongs to the origin, port included: on another port the version starts afresh.
    const version = h2.port === h1.port ? 3 : 1;
    // Compared as a flag: a failing comparison of 6 M characters would flood the output.
    expect(back.text === '[{"data":' + made.text + ',"version":' + version + '}]').toBe(true);

    // Later writes keep going to the file directly.
    const edited = made.text.replace('"next":70001', '"next":70002');
    expect(await writeText(page2, edited, version)).toEqual([{ id: 2, version: version + 1 }]);
    await waitFor(() => readState(h2.root) === edited, 15_000, 100);
  }, 180_000);
});

// The window program counts storage at two bytes per character once Arabic text is present, so
// its quota is reached far earlier than Chromium's; WebKitWebDriver drives the real window.
describe.skipIf(!process.env.DISPLAY)('local backend in the window', () => {
  it('an over-quota document reaches state.json and comes back after a restart', async () => {
    const home = newHome();
    // Backed up just now: no automatic backup changes the document under the test's writes.
    const root = prepareRoot(home, { state: JSON.stringify({ customers: [], invoices: [], bk: { last: new Date().toISOString() } }) });

    // One driver per start: it owns one session, and that session the program it launched.
    const open = async () => {
      const port = await freePort();
      const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: hostEnv(home), stdio: 'ignore' });
      cleanup.push(() => {
        driver.kill('SIGTERM');
      });
      const base = `http://127.0.0.1:${port}`;
      await waitForDriver(base);
      const session = (await call(base, 'POST', '/session', {
        capabilities: {
          alwaysMatch: { 'webkitgtk:browserOptions': { binary: path.join(BIN, 'zelvar'), args: ['--automation'] } },
        },
      })) as { sessionId: string };
      const at = `${base}/session/${session.sessionId}`;
      for (let i = 0; ; i++) {
        const painted = await call(at, 'POST', '/execute/sync', {
          script: 'return !!document.getElementById("qv-off-badge")',
          args: [],
        });
        if (painted) break;
        if (i > 600) throw new Error('the local backend never painted its bar');
        await sleep(100);
      }
      const run = (script: string) => call(at, 'POST', '/execute/async', { script, args: [] });
      const close = async (closes: number) => {
        const children = readFileSync(`/proc/${driver.pid}/task/${driver.pid}/children`, 'utf8').trim().split(/\s+/);
        process.kill(Number(children[0]), 'SIGTERM');
        await waitFor(() => readLog(root).split('WINDOW-CLOSED').length > closes, 20_000);
        driver.kill('SIGTERM');
      };
      return { run, close };
    };

    const first = await open();
    const made = (await first.run(
      `const done = arguments[arguments.length - 1];
       const customers = [];
       for (let i = 1; i <= 70000; i++) customers.push({ id: i, code: i, name: 'عميل مصنع الإسفنج والفوم رقم ' + i + ' — شارع الجمهورية، المنصورة' });
       // backed up just now, so the second start's automatic backup leaves the document alone
       const text = JSON.stringify({ customers, next: 70001, bk: { last: new Date().toISOString() } });
       fetch('${API}&version=eq.1', { method: 'PATCH', body: '{"data":' + text + ',"version":2}' })
         .then((r) => r.json())
         .then((rows) => done({ rows, text, stored: localStorage.getItem('${DOC_KEY}'),
           badge: document.getElementById('qv-off-badge').textContent }));`,
    )) as { rows: unknown; text: string; stored: string | null; badge: string };
    expect([made.rows, made.stored, made.badge]).toEqual([[{ id: 2, version: 2 }], null, LOCAL_TEXT + QUOTA_TEXT]);
    await waitFor(() => readState(root) === made.text, 20_000, 100);
    await first.close(1);

    const second = await open();
    const back = (await second.run(
      `const done = arguments[arguments.length - 1];
       fetch('${API}&select=data,version').then((r) => r.text())
         .then((text) => done({ text, badge: document.getElementById('qv-off-badge').textContent }));`,
    )) as { text: string; badge: string };
    expect(back.badge).toBe(LOCAL_TEXT + QUOTA_TEXT);
    expect(back.text.startsWith('[{"data":' + made.text + ',"version":')).toBe(true);
    await second.close(2);
  }, 240_000);
});
