// The few WebDriver calls the tests of the real window need (WebKitWebDriver, W3C protocol),
// and the window program started through it.
import { spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { BIN, dataRoot, hostEnv, readLog, sleep } from './harness';

/** A port nobody listens on right now, for the driver. */
export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

export async function waitForDriver(base: string): Promise<void> {
  for (let i = 0; i < 100; i++) {
    if (await fetch(`${base}/status`).then((r) => r.ok, () => false)) return;
    await sleep(100);
  }
  throw new Error('WebKitWebDriver did not start');
}

/** One WebDriver command; answers its `value`, throws on an error answer. */
export async function call(base: string, method: string, route: string, body?: unknown): Promise<unknown> {
  const res = await fetch(base + route, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = (await res.json()) as { value: unknown };
  if (!res.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value).slice(0, 500)}`);
  return json.value;
}

/**
 * Starts the window through WebKitWebDriver and waits for the bootstrap; run executes a script.
 * Starts again while hosts of tests running beside this one hold every port.
 */
export async function driveWindow(home: string, env: Record<string, string> = {}, onDriver: (driver: ChildProcess) => void = () => {}) {
  const root = dataRoot(home);
  const busy = (from: number) => readLog(root).slice(from).includes('LISTEN-ERR');
  for (const end = Date.now() + 40_000; ; ) {
    const before = readLog(root).length;
    const port = await freePort();
    const proc = spawn('WebKitWebDriver', [`--port=${port}`], { env: hostEnv(home, 'UTC', env), stdio: 'ignore' });
    onDriver(proc);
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
    for (let i = 0; (await run('return typeof window.__quillFlush')) !== 'function'; i++) {
      if (i > 100) throw new Error('the page never ran the bootstrap');
      await sleep(100);
    }
    /** the session's address, for commands other than scripts */
    const at = `${base}/session/${id}`;
    return { run, proc, program, at };
  }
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
