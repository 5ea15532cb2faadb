// The real window program driven through WebKitWebDriver under Xvfb.
import { spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { BIN, dataRoot, hostEnv, readLog, sleep } from './harness';
import { call, freePort, waitForDriver } from './webdriver';

export interface WindowSession {
  /** The WebKitWebDriver process. */
  proc: ChildProcess;
  /** The window program the driver started. */
  program: number;
  /** Runs a script in the page (WebDriver execute/sync) and answers its value. */
  run(script: string, args?: unknown[]): Promise<unknown>;
  /** Runs an async script: the last argument is the callback to call with the answer. */
  runAsync(script: string, args?: unknown[]): Promise<unknown>;
  /** A PNG of the window's page. */
  screenshot(): Promise<Buffer>;
  /** A PNG of the first element the CSS selector finds, as the window draws it. */
  elementShot(selector: string): Promise<Buffer>;
  /** Types into the first element the CSS selector finds, as keys pressed in the window. */
  type(selector: string, text: string): Promise<void>;
  /** Clicks the first element the CSS selector finds. */
  click(selector: string): Promise<void>;
  /** Polls a script until it answers something truthy. */
  until(script: string, timeoutMs?: number): Promise<unknown>;
  /** Any other command of the session (route after /session/ID), such as the alert's. */
  command(method: string, route: string, body?: unknown): Promise<unknown>;
  /** Ends the window and the driver. */
  end(): Promise<void>;
}

/**
 * Starts the window through WebKitWebDriver and waits for the bootstrap.
 * Starts again while hosts of tests running beside this one hold every port.
 */
export async function drive(home: string, env: Record<string, string> = {}): Promise<WindowSession> {
  const root = dataRoot(home);
  const busy = (from: number) => readLog(root).slice(from).includes('LISTEN-ERR');
  for (const end = Date.now() + 40_000; ; ) {
    const before = readLog(root).length;
    const port = await freePort();
    const proc = spawn('WebKitWebDriver', [`--port=${port}`], { env: hostEnv(home, 'UTC', env), stdio: 'ignore' });
    const base = `http://127.0.0.1:${port}`;
    await waitForDriver(base);
    let failure: unknown;
    const session = call(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: path.join(BIN, 'zelvar'), args: ['--automation'] } },
      },
    }).then(
      (value) => (value as { sessionId: string }).sessionId,
      (e: unknown) => void (failure = e),
    );
    let settled = false;
    const refused = (async () => {
      while (!settled && !busy(before)) await sleep(50);
    })();
    const id = await Promise.race([session, refused]);
    settled = true;
    if (!id) {
      if (!busy(before) || Date.now() > end) throw failure ?? new Error('no session');
      proc.kill('SIGTERM');
      // The failed start leaves no trace for the test to trip over.
      writeFileSync(path.join(root, 'logs', 'app.log'), readLog(root).slice(0, before));
      await sleep(250 + Math.random() * 250);
      continue;
    }
    const program = Number(readFileSync(`/proc/${proc.pid}/task/${proc.pid}/children`, 'utf8').trim().split(/\s+/)[0]);
    const run = (script: string, args: unknown[] = []) =>
      call(base, 'POST', `/session/${id}/execute/sync`, { script, args });
    const runAsync = (script: string, args: unknown[] = []) =>
      call(base, 'POST', `/session/${id}/execute/async`, { script, args });
    const screenshot = async () => Buffer.from((await call(base, 'GET', `/session/${id}/screenshot`)) as string, 'base64');
    const find = async (selector: string) => {
      const found = (await call(base, 'POST', `/session/${id}/element`, { using: 'css selector', value: selector })) as
        Record<string, string>;
      return Object.values(found)[0];
    };
    const elementShot = async (selector: string) =>
      Buffer.from((await call(base, 'GET', `/session/${id}/element/${await find(selector)}/screenshot`)) as string, 'base64');
    const type = async (selector: string, text: string) => {
      await call(base, 'POST', `/session/${id}/element/${await find(selector)}/value`, { text });
    };
    const click = async (selector: string) => {
      await call(base, 'POST', `/session/${id}/element/${await find(selector)}/click`, {});
    };
    const until = async (script: string, timeoutMs = 10_000) => {
      for (const end = Date.now() + timeoutMs; ; ) {
        const v = await run(script).catch(() => undefined);
        if (v) return v;
        if (Date.now() > end) throw new Error(`nothing within ${timeoutMs} ms: ${script}`);
        await sleep(100);
      }
    };
    const endAll = async () => {
      // The driver leaves its window running when it goes, holding a port until Xvfb ends.
      await endProcess(program);
      proc.kill('SIGTERM');
    };
    for (let i = 0; (await run('return typeof window.__quillFlush')) !== 'function'; i++) {
      if (i > 100) {
        await endAll();
        throw new Error('the page never ran the bootstrap');
      }
      await sleep(100);
    }
    const command = (method: string, route: string, body?: unknown) => call(base, method, `/session/${id}${route}`, body);
    return { proc, program, run, runAsync, screenshot, elementShot, type, click, until, command, end: endAll };
  }
}

/** SIGTERM, then SIGKILL after 10 s; done once the process is gone or a zombie. */
export async function endProcess(pid: number): Promise<void> {
  const alive = () => {
    try {
      return !/^\d+ \(.*\) Z /.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
    } catch {
      return false;
    }
  };
  if (!alive()) return;
  process.kill(pid, 'SIGTERM');
  for (let i = 0; i < 200 && alive(); i++) await sleep(50);
  if (alive()) process.kill(pid, 'SIGKILL');
}

/**
 * The user's default browser for http(s), as GIO finds it: a desktop file under
 * XDG_DATA_HOME named in XDG_CONFIG_HOME's mimeapps.list, running a script that writes down
 * each address. Returns the file the addresses go to.
 */
export function fakeBrowser(home: string): string {
  const apps = path.join(home, '.local', 'share', 'applications');
  mkdirSync(apps, { recursive: true });
  const opened = path.join(home, 'opened.txt');
  const script = path.join(home, 'browser.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  writeFileSync(
    path.join(apps, 'zelvar-test-browser.desktop'),
    '[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\n' +
      `Exec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  writeFileSync(
    path.join(home, '.config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=zelvar-test-browser.desktop\n' +
      'x-scheme-handler/https=zelvar-test-browser.desktop\n',
  );
  return opened;
}

export function readOpened(file: string): string[] {
  return existsSync(file) ? readFileSync(file, 'utf8').split('\n').filter(Boolean) : [];
}
