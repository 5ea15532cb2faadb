// The real window program (WebKitGTK) under Xvfb: the native quillSave, closing, and the
// message when there is no display to show a browser on.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { afterEach, describe, expect, test } from 'vitest';
import {
  BIN,
  DOC_KEY,
  dataRoot,
  hostEnv,
  listBackups,
  localDate,
  newHome,
  prepareRoot,
  readBackup,
  readLog,
  readState,
  sleep,
  startHost,
  waitFor,
  type Host,
} from './harness';

const DOC = JSON.stringify({ next: 4, customers: [{ id: 1, name: 'مخزن الشرق' }] });
const display = Boolean(process.env.DISPLAY);

let host: Host | undefined;
let driver: ChildProcess | undefined;
afterEach(async () => {
  await host?.stop();
  driver?.kill('SIGTERM');
  host = driver = undefined;
});

describe.skipIf(!display)('the window', () => {
  test("writes the day's snapshot through the native binding and closes on SIGTERM", async () => {
    const tz = 'Africa/Cairo';
    host = await startHost({ program: 'zelvar', state: DOC, tz });
    const snapshot = `state-${localDate(tz)}.json`;
    await waitFor(() => listBackups(host!.root).includes(snapshot), 10_000);
    const saved = readBackup(host.root, snapshot);
    expect(() => JSON.parse(saved)).not.toThrow();
    expect(readState(host.root)).toBe(saved);

    expect(await host.stop()).toBe(0);
    expect(host.log()).toMatch(/^\S+ START v99\.0\.4-lite data=\S+ url=http:\/\/127\.0\.0\.1:\d+\/\n\S+ WINDOW-CLOSED\n$/);
  });

  // WebKitWebDriver starts the program with --automation and lets the test write the storage key.
  test('a document stored 100 ms before the close request reaches the state file', async () => {
    const home = newHome();
    const root = prepareRoot(home, { state: DOC });
    const port = await freePort();
    driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: hostEnv(home), stdio: 'ignore' });
    const base = `http://127.0.0.1:${port}`;
    await waitForDriver(base);
    const session = await call(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: path.join(BIN, 'zelvar'), args: ['--automation'] } },
      },
    });
    const id = (session as { sessionId: string }).sessionId;
    const run = (script: string, args: unknown[] = []) =>
      call(base, 'POST', `/session/${id}/execute/sync`, { script, args });
    for (let i = 0; (await run('return typeof window.__quillFlush')) !== 'function'; i++) {
      if (i > 100) throw new Error('the page never ran the bootstrap');
      await sleep(100);
    }
    const edit = JSON.stringify({ next: 5, customers: [{ id: 1, name: 'مخزن الشرق' }, { id: 4, name: 'جديد' }] });
    await run('localStorage.setItem(arguments[0], arguments[1]); return true;', [DOC_KEY, edit]);
    await sleep(100);
    const program = Number(readFileSync(`/proc/${driver.pid}/task/${driver.pid}/children`, 'utf8').trim().split(/\s+/)[0]);
    process.kill(program, 'SIGTERM');
    await waitFor(() => readLog(root).includes('WINDOW-CLOSED'), 10_000);
    expect(readState(root)).toBe(edit);
  });
});

test('without a display it logs WEBVIEW2-MISSING and tells where to get the browser', () => {
  const home = newHome();
  const env = hostEnv(home);
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const result = spawnSync(path.join(BIN, 'zelvar'), [], { env, encoding: 'utf8', timeout: 20_000 });
  expect(result.status).toBe(1);
  expect(result.stderr).toContain(
    'الزلفار - نظام المصنع\n\nالبرنامج محتاج مكوّن Microsoft Edge WebView2، وهو مش متسطّب على الجهاز ده.\n\n' +
      'نزّله من صفحة مايكروسوفت (اسمه Evergreen Bootstrapper، حجمه صغير ومجاني) وبعدها افتح البرنامج تاني:\n' +
      'https://developer.microsoft.com/microsoft-edge/webview2/\n',
  );
  expect(readLog(dataRoot(home))).toMatch(/^\S+ START v99\.0\.4-lite data=\S+ url=\S+\n\S+ WEBVIEW2-MISSING\n$/);
});

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(base: string): Promise<void> {
  for (let i = 0; i < 100; i++) {
    const ok = await fetch(`${base}/status`)
      .then((r) => r.ok)
      .catch(() => false);
    if (ok) return;
    await sleep(100);
  }
  throw new Error('WebKitWebDriver did not start');
}

async function call(base: string, method: string, route: string, body?: unknown): Promise<unknown> {
  const res = await fetch(base + route, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = (await res.json()) as { value: unknown };
  if (!res.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value)}`);
  return json.value;
}
