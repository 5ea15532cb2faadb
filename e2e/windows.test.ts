// The Windows programs under Wine, with Chromium from Linux as their browser: zelvar-serve.exe
// saving and restarting, zelvar.exe without Edge (the missing-runtime road), and zelvar.exe
// with a stand-in msedge.exe whose window is played by Chromium in app mode.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import path from 'node:path';
import { afterEach, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { DOC_KEY, VERSION_MARKER, launchChromium, onlyThePage, sleep, waitFor, type Browsing } from './harness';

const WIN_BIN = process.env.ZELVAR_WINDOWS_BIN ?? path.resolve(__dirname, '..', 'build', 'windows');
const PREFIX = process.env.ZELVAR_WINEPREFIX ?? '';
// ./dev makes the prefix with this user name: the data root's path then holds Arabic.
const WINE_USER = 'مصنع';
const ROOT = path.join(PREFIX, 'drive_c', 'users', WINE_USER, 'AppData', 'Roaming', 'Zelvar');
const WINDOWS_ROOT = `C:\\users\\${WINE_USER}\\AppData\\Roaming\\Zelvar`;
const APP_PATHS = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe';
const STANDIN_DIR = path.join(PREFIX, 'drive_c', 'zelvar-edge');
const STANDIN = path.join(STANDIN_DIR, 'msedge.exe');
const MISSING_LINES = [
  'الزلفار - نظام المصنع',
  'البرنامج محتاج مكوّن Microsoft Edge WebView2، وهو مش متسطّب على الجهاز ده.',
  'نزّله من صفحة مايكروسوفت (اسمه Evergreen Bootstrapper، حجمه صغير ومجاني) وبعدها افتح البرنامج تاني:',
  'https://developer.microsoft.com/microsoft-edge/webview2/',
];

const missing = [
  PREFIX === '' && 'no Wine prefix was made (ZELVAR_WINEPREFIX is empty: wine missing or unable to start here)',
  PREFIX !== '' && !existsSync(path.join(PREFIX, 'system.reg')) && `${PREFIX} is not a Wine prefix`,
  !existsSync(path.join(WIN_BIN, 'zelvar-serve.exe')) && `${WIN_BIN}/zelvar-serve.exe is not built`,
].filter(Boolean);
if (missing.length) console.log(`SKIP Windows end-to-end tests under Wine: ${missing.join('; ')}`);

function wineEnv(): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    WINEPREFIX: PREFIX,
    WINEARCH: 'win64',
    WINEDEBUG: '-all',
    WINEDLLOVERRIDES: 'mscoree,mshtml=',
    USER: WINE_USER,
    TZ: 'UTC',
  };
  // Without a display the message box goes to stderr instead of waiting for a click.
  delete env.DISPLAY;
  return env;
}

function wine(...args: string[]): void {
  const r = spawnSync('wine', args, { env: wineEnv(), encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`wine ${args.join(' ')}: ${r.status}\n${r.stderr}`);
}

const readLog = () => (existsSync(path.join(ROOT, 'logs', 'app.log')) ? readFileSync(path.join(ROOT, 'logs', 'app.log'), 'utf8') : '');
const readState = () => {
  const file = path.join(ROOT, 'data', 'state.json');
  return existsSync(file) ? readFileSync(file, 'utf8') : null;
};

function freshRoot(state?: string): void {
  rmSync(ROOT, { recursive: true, force: true });
  mkdirSync(path.join(ROOT, 'data'), { recursive: true });
  writeFileSync(path.join(ROOT, VERSION_MARKER), '20260101-000000');
  if (state !== undefined) writeFileSync(path.join(ROOT, 'data', 'state.json'), state);
}

interface WineHost {
  proc: ChildProcess;
  url: string;
  stderr(): string;
  exited: Promise<number | null>;
}

/**
 * Starts a Windows program under Wine and waits for its page address (zelvar-serve.exe prints
 * it, zelvar.exe logs it); starts again while the hosts of other tests hold every port.
 */
async function startWine(program: 'zelvar-serve.exe' | 'zelvar.exe', expectAddress = true): Promise<WineHost> {
  // Other tests' hosts come and go on the same eight ports: wait up to two minutes for one.
  const giveUp = Date.now() + 120_000;
  for (;;) {
    const before = readLog().length;
    const proc = spawn('wine', [path.join(WIN_BIN, program)], { env: wineEnv(), stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    proc.stdout!.on('data', (d: Buffer) => (out += d.toString()));
    proc.stderr!.on('data', (d: Buffer) => (err += d.toString()));
    const exited = new Promise<number | null>((resolve) => proc.once('exit', (code) => resolve(code)));
    let code: number | null | undefined;
    void exited.then((c) => (code = c));
    const address = () =>
      program === 'zelvar-serve.exe'
        ? /^(http:\/\/127\.0\.0\.1:\d+\/)\r?$/m.exec(out)?.[1]
        : /START v99\.0\.4-lite data=.* url=(\S+)/.exec(readLog().slice(before))?.[1];
    const end = Date.now() + 30_000;
    while (Date.now() < end && code === undefined && !(expectAddress && address())) await sleep(50);
    const url = address();
    const listenFailed = readLog().slice(before).includes('LISTEN-ERR');
    if (expectAddress ? url && code === undefined : code !== undefined && !listenFailed) {
      return { proc, url: url ?? '', stderr: () => err, exited };
    }
    if (code === undefined) proc.kill('SIGKILL');
    if (!listenFailed || Date.now() > giveUp) {
      throw new Error(`${program} under Wine: no address (exit ${code})\n${readLog()}${err}`);
    }
    // The failed attempt leaves no trace for the test to trip over.
    await exited;
    truncateSync(path.join(ROOT, 'logs', 'app.log'), Buffer.byteLength(readLog().slice(0, before)));
    await sleep(250 + Math.random() * 250);
  }
}

async function stop(host: WineHost): Promise<number | null> {
  // Wine turns SIGINT into the console's Ctrl+C, which the host handles like Ctrl+C on Windows.
  if (host.proc.exitCode === null && host.proc.signalCode === null) host.proc.kill('SIGINT');
  const timer = setTimeout(() => host.proc.kill('SIGKILL'), 15_000);
  const code = await host.exited;
  clearTimeout(timer);
  return code;
}

function getWithHost(url: string, hostHeader: string): Promise<number> {
  return new Promise((resolve, reject) => {
    const u = new URL(url);
    const req = request({ host: u.hostname, port: u.port, path: '/', headers: { Host: hostHeader } }, (res) => {
      res.resume();
      resolve(res.statusCode ?? 0);
    });
    req.on('error', reject);
    req.end();
  });
}

let running: WineHost | undefined;
let browsing: Browsing | undefined;
afterEach(async () => {
  await browsing?.close();
  if (running) await stop(running);
  running = browsing = undefined;
});

// Each test may wait for a free port (startWine) and starts Wine programs more than once.
describe.skipIf(missing.length > 0)('the Windows host under Wine', { timeout: 300_000 }, () => {
  test('zelvar-serve.exe: start, a second start refused, first save, restart with the document back; a foreign Host is refused', async () => {
    freshRoot();
    running = await startWine('zelvar-serve.exe');
    const url = running.url;
    expect(readLog()).toContain(`START v99.0.4-lite data=${WINDOWS_ROOT} url=${url}`);
    expect(await getWithHost(url, `evil.example:${new URL(url).port}`)).toBe(403);
    expect(await getWithHost(url, new URL(url).host)).toBe(200);
    // A second start on the same data root refuses and ends (the folder's lock).
    const second = await startWine('zelvar-serve.exe', false);
    expect(await second.exited).toBe(3);
    expect(second.stderr()).toContain('البرنامج مفتوح بالفعل');
    expect(readLog().trimEnd().split('\n').at(-1)).toMatch(/ ALREADY-RUNNING$/);

    browsing = await launchChromium();
    await onlyThePage(browsing.context);
    let page: Page = await browsing.context.newPage();
    await page.goto(url);
    const doc = JSON.stringify({ next: 2, customers: [{ id: 1, name: 'مخزن الشرق' }] });
    await page.evaluate(([key, text]) => localStorage.setItem(key, text), [DOC_KEY, doc] as const);
    await waitFor(() => readState() === doc, 10_000);
    const today = new Date().toISOString().slice(0, 10);
    expect(readFileSync(path.join(ROOT, 'backups', `state-${today}.json`), 'utf8')).toBe(doc);
    await browsing.close();
    expect(await stop(running)).toBe(0);

    // A new start on the same data root, a browser that holds no copy: the document comes back.
    running = await startWine('zelvar-serve.exe');
    browsing = await launchChromium();
    await onlyThePage(browsing.context);
    page = await browsing.context.newPage();
    await page.goto(running.url);
    expect(await page.evaluate((key) => localStorage.getItem(key), DOC_KEY)).toBe(doc);
    expect(await page.evaluate(() => (window as unknown as { __quillInit: unknown }).__quillInit)).toBe(doc);
  });

  test('zelvar.exe without Edge logs WEBVIEW2-MISSING, says where to get it and ends', async () => {
    freshRoot();
    const host = await startWine('zelvar.exe', false);
    expect(await host.exited).toBe(1);
    const lines = readLog().trimEnd().split('\n');
    expect(lines).toHaveLength(2);
    expect(lines[0]).toMatch(/^\S+ START v99\.0\.4-lite data=.* url=http:\/\/127\.0\.0\.1:\d+\/$/);
    expect(lines[1]).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ WEBVIEW2-MISSING$/);
    expect(host.stderr().replace(/\r/g, '')).toBe(`${MISSING_LINES[0]}\n\n${MISSING_LINES[1]}\n\n${MISSING_LINES.slice(2).join('\n')}\n`);
  });

  test('zelvar.exe opens Edge in app mode, and the last edit before the window closes reaches state.json', async () => {
    // Big enough that the browser would not carry its last save past the page's end by itself.
    const customers = Array.from({ length: 400 }, (_, i) => ({ id: i + 1, name: `عميل رقم ${i + 1}`, phone: '0100000000' }));
    const state = JSON.stringify({ next: customers.length + 1, customers });
    expect(state.length).toBeGreaterThan(20_000);
    freshRoot(state);
    mkdirSync(STANDIN_DIR, { recursive: true });
    copyFileSync(path.join(WIN_BIN, 'zelvar_edge_standin.exe'), STANDIN);
    for (const f of ['.args', '.close']) rmSync(STANDIN + f, { force: true });
    wine('reg', 'add', APP_PATHS, '/ve', '/d', 'C:\\zelvar-edge\\msedge.exe', '/f');
    try {
      running = await startWine('zelvar.exe');
      const args = await waitFor(() => existsSync(STANDIN + '.args') && readFileSync(STANDIN + '.args', 'utf8'), 20_000);
      // The position centres the window on the screen Wine reports.
      expect(args.replace(/--window-position=\d+,\d+ /, '--window-position=X,Y ')).toBe(
        `C:\\zelvar-edge\\msedge.exe --app=${running.url} --user-data-dir=${WINDOWS_ROOT}\\webview ` +
          '--window-size=1440,940 --window-position=X,Y --no-first-run --no-default-browser-check',
      );

      // Chromium plays the Edge window on the address Edge was given.
      browsing = await launchChromium();
      const page = await browsing.context.newPage();
      await page.goto(running.url);
      await page.locator('.qv-tabs').waitFor({ timeout: 30_000 });
      await page.locator('.qv-splash').waitFor({ state: 'detached' });
      // A click first: browsers ask before unloading only a page the user has touched.
      await page.locator('.qv-tabs').click({ position: { x: 2, y: 2 } });

      // In the program's window a push leaves at once, and while the host has not answered it
      // the window asks before closing.
      const pushedAtOnce = await page.evaluate(() => {
        const w = window as unknown as Record<string, unknown> & {
          quillSave: (t: string) => Promise<string>;
          __quillPushText: (t: string) => void;
        };
        const calls: string[] = [];
        w.__realSave = w.quillSave;
        w.quillSave = (t: string) => {
          calls.push(t);
          return new Promise<string>((resolve) => (w.__answer = () => resolve('ok')));
        };
        w.__quillPushText('{"held":true}');
        return calls;
      });
      expect(pushedAtOnce).toEqual(['{"held":true}']);
      const held = page.waitForEvent('dialog');
      await page.close({ runBeforeUnload: true });
      const heldDialog = await held;
      expect(heldDialog.type()).toBe('beforeunload');
      await heldDialog.dismiss();
      await page.evaluate(() => {
        const w = window as unknown as Record<string, () => void>;
        w.__answer();
        w.quillSave = w.__realSave;
      });
      await page.evaluate(() => {
        const set = (window as unknown as { QV_SET: (f: (d: Record<string, unknown>) => unknown) => unknown }).QV_SET;
        set((d) => ({ ...d, customers: [...(d.customers as unknown[]), { id: d.next, name: 'آخر تعديل' }], next: (d.next as number) + 1 }));
      });
      // Closing at once: the store's guard asks, the user stays.
      const asked = page.waitForEvent('dialog');
      await page.close({ runBeforeUnload: true });
      const dialog = await asked;
      expect(dialog.type()).toBe('beforeunload');
      await dialog.dismiss();
      // The store writes the browser's copy; the user closes the window the moment it has. While
      // the host has not answered that save the window asks again; once it has, it closes, and
      // with it the browser: nothing runs in the page after that.
      await page.waitForFunction((key) => (localStorage.getItem(key) ?? '').includes('آخر تعديل'), DOC_KEY, { polling: 10 });
      for (let attempt = 0; !page.isClosed(); attempt++) {
        expect(attempt).toBeLessThan(50);
        const outcome = Promise.race([
          page.waitForEvent('dialog').then((d) => d),
          page.waitForEvent('close').then(() => null),
        ]);
        await page.close({ runBeforeUnload: true });
        const again = await outcome;
        if (again) {
          await again.dismiss();
          await sleep(50);
        }
      }
      await browsing.close();
      browsing = undefined;
      writeFileSync(STANDIN + '.close', '');
      expect(await running.exited).toBe(0);
      expect(readLog().trimEnd().split('\n').at(-1)).toMatch(/ WINDOW-CLOSED$/);
      expect(readState()).toContain('آخر تعديل');
      expect(JSON.parse(readState()!).customers).toHaveLength(401);
    } finally {
      writeFileSync(STANDIN + '.close', '');
      wine('reg', 'delete', APP_PATHS, '/f');
    }
  });
});
