// Shared helpers for the end-to-end tests: a real host (zelvar-serve, or the window
// program) on a fresh temporary data root, and Debian's Chromium through playwright-core.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, truncateSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:net';
import { cpus, tmpdir } from 'node:os';
import path from 'node:path';
import { chromium, type BrowserContext } from 'playwright-core';

export const BIN = process.env.ZELVAR_BIN ?? '/work/main/build/shell';
/** The page's storage key of the factory document. */
export const DOC_KEY = 'qv-off-alhilmareg-data';
export const VERSION_MARKER = '.zero-start-99.0.4';
export const PORTS = [47831, 47832, 47833, 47834, 47835, 47836, 47837, 47838];

export interface HostOptions {
  /** Text for data/state.json, written before the start. */
  state?: string;
  /** Time zone of the host process (default UTC). */
  tz?: string;
  /** Reuse this home folder (a restart on the same data root); default a new temp folder. */
  home?: string;
  /** Leave the version marker out, so the start sets earlier `data`/`webview` aside. */
  firstStart?: boolean;
  /** Default zelvar-serve; the window program is `zelvar`. */
  program?: 'zelvar-serve' | 'zelvar';
  args?: string[];
  env?: Record<string, string>;
  /** How long to wait for the page address (default 10 s). */
  timeoutMs?: number;
  /** Starts again while every port is taken (other hosts of parallel tests); default 40 times. */
  retries?: number;
}

export interface Host {
  home: string;
  /** The data root: home/.config/Zelvar. */
  root: string;
  url: string;
  port: number;
  proc: ChildProcess;
  /** SIGTERM (or the given signal), then the exit code; SIGKILL after 10 s. */
  stop(signal?: NodeJS.Signals): Promise<number | null>;
  log(): string;
}

/**
 * Time budgets asserted by the tests were measured on a machine of many cores, running test
 * files side by side; on a machine of two they get three times the room.
 */
export const TIME_SCALE = cpus().length < 4 ? 3 : 1;

export function newHome(): string {
  return mkdtempSync(path.join(tmpdir(), 'zelvar-e2e-'));
}

export function dataRoot(home: string): string {
  return path.join(home, '.config', 'Zelvar');
}

/** Writes the version marker (unless firstStart) and state.json (when given) under a home folder. */
export function prepareRoot(home: string, opts: Pick<HostOptions, 'state' | 'firstStart'> = {}): string {
  const root = dataRoot(home);
  if (!opts.firstStart) {
    mkdirSync(root, { recursive: true });
    const marker = path.join(root, VERSION_MARKER);
    if (!existsSync(marker)) writeFileSync(marker, '20260101-000000');
  }
  if (opts.state !== undefined) {
    mkdirSync(path.join(root, 'data'), { recursive: true });
    writeFileSync(path.join(root, 'data', 'state.json'), opts.state);
  }
  return root;
}

export function hostEnv(home: string, tz = 'UTC', extra: Record<string, string> = {}): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), TZ: tz };
  delete env.APPDATA;
  return { ...env, ...extra };
}

/** Starts a host and waits for its address line; retries while every port is taken for a moment. */
export async function startHost(opts: HostOptions = {}): Promise<Host> {
  const home = opts.home ?? newHome();
  const root = prepareRoot(home, opts);
  const logFile = path.join(root, 'logs', 'app.log');
  for (let attempt = 0; ; attempt++) {
    const before = readLog(root).length;
    try {
      return await launch(home, root, opts);
    } catch (e) {
      const busy = readLog(root).slice(before).includes('LISTEN-ERR');
      if (!busy || attempt >= (opts.retries ?? 40)) throw e;
      // The failed attempt leaves no trace for the test to trip over.
      truncateSync(logFile, Buffer.byteLength(readLog(root).slice(0, before)));
      await sleep(250 + Math.random() * 250);
    }
  }
}

function launch(home: string, root: string, opts: HostOptions): Promise<Host> {
  const program = opts.program ?? 'zelvar-serve';
  const proc = spawn(path.join(BIN, program), opts.args ?? [], {
    env: hostEnv(home, opts.tz, opts.env),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const exited = new Promise<number | null>((resolve) => proc.once('exit', (code) => resolve(code)));
  const stop = async (signal: NodeJS.Signals = 'SIGTERM') => {
    if (proc.exitCode === null && proc.signalCode === null) proc.kill(signal);
    const timer = setTimeout(() => proc.kill('SIGKILL'), 10_000);
    const code = await exited;
    clearTimeout(timer);
    return code;
  };
  const log = () => readLog(root);
  const timeoutMs = opts.timeoutMs ?? 10_000;
  return new Promise<Host>((resolve, reject) => {
    let out = '';
    let err = '';
    let done = false;
    proc.stdout!.on('data', (d: Buffer) => (out += d.toString()));
    proc.stderr!.on('data', (d: Buffer) => (err += d.toString()));
    const end = Date.now() + timeoutMs;
    // zelvar-serve prints its address; the window program only logs it.
    const address = () =>
      program === 'zelvar-serve' ? /^(http:\/\/127\.0\.0\.1:\d+\/)$/m.exec(out)?.[1] : startLine(log());
    const poll = setInterval(() => {
      const url = address();
      if (url) {
        done = true;
        clearInterval(poll);
        resolve({ home, root, url, port: Number(new URL(url).port), proc, stop, log });
      } else if (Date.now() > end) {
        done = true;
        clearInterval(poll);
        void stop('SIGKILL');
        reject(new Error(`${program}: no address within ${timeoutMs} ms\n${log()}${err}`));
      }
    }, 20);
    void exited.then((code) => {
      if (done) return;
      done = true;
      clearInterval(poll);
      reject(new Error(`${program} exited (${code}) before serving\n${log()}${err}`));
    });
  });
}

function startLine(log: string): string | undefined {
  return /START v99\.0\.4-lite data=.* url=(\S+)/.exec(log)?.[1];
}

export function readLog(root: string): string {
  try {
    return readFileSync(path.join(root, 'logs', 'app.log'), 'utf8');
  } catch {
    return '';
  }
}

export function readState(root: string): string | null {
  try {
    return readFileSync(path.join(root, 'data', 'state.json'), 'utf8');
  } catch {
    return null;
  }
}

export function listBackups(root: string): string[] {
  const dir = path.join(root, 'backups');
  return existsSync(dir) ? readdirSync(dir).sort() : [];
}

export function readBackup(root: string, name: string): string {
  return readFileSync(path.join(root, 'backups', name), 'utf8');
}

/** Today's local date YYYY-MM-DD in a time zone: the snapshot name's date. */
export function localDate(tz = 'UTC', at = new Date()): string {
  return new Intl.DateTimeFormat('en-CA', { timeZone: tz, year: 'numeric', month: '2-digit', day: '2-digit' }).format(at);
}

export const CHROMIUM_ARGS = [
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

/** The program's language, as the window sets it and WebView2 is given it: dates read day first. */
export const LOCALE = 'ar-EG';

export interface Browsing {
  context: BrowserContext;
  close(): Promise<void>;
}

/**
 * Headless Chromium. With userDataDir the context is persistent: its local storage
 * survives closing and relaunching on the same folder.
 */
/**
 * Chromium on a fresh profile (or the given one). Unless `summary` is set, the owner's summary
 * is told not to open by itself (this device's `qv-dash-auto` setting), so tests of the screens
 * under it meet the page they drive.
 */
export async function launchChromium(opts: { userDataDir?: string; summary?: boolean } = {}): Promise<Browsing> {
  const launch = { executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, headless: true };
  const quiet = async (context: BrowserContext) => {
    if (!opts.summary)
      await context.addInitScript(() => {
        try {
          localStorage.setItem('qv-dash-auto', '0');
        } catch {
          // a page without storage opens the summary as usual
        }
      });
    return context;
  };
  if (opts.userDataDir) {
    const context = await quiet(await chromium.launchPersistentContext(opts.userDataDir, { ...launch, acceptDownloads: true, locale: LOCALE }));
    return { context, close: () => context.close() };
  }
  const browser = await chromium.launch(launch);
  const context = await quiet(await browser.newContext({ acceptDownloads: true, locale: LOCALE }));
  return { context, close: () => browser.close() };
}

/**
 * Load only the page itself and the host's own routes: the inline bootstrap runs, none of
 * the application's scripts, styles or fonts do. Requests made while a page unloads die
 * with it under interception, so tests of the unload push leave this out.
 */
export async function onlyThePage(context: BrowserContext): Promise<void> {
  await context.route('**/*', (route) => {
    const request = route.request();
    const own = new URL(request.url()).pathname.startsWith('/__quill');
    return request.resourceType() === 'document' || own ? route.continue() : route.abort();
  });
}

/** Holds every free port of the range except the given ones; returns the release. */
export async function holdPorts(except: number[] = []): Promise<() => Promise<void>> {
  const held: Server[] = [];
  for (const port of PORTS) {
    if (except.includes(port)) continue;
    const server = createServer();
    const ok = await new Promise<boolean>((resolve) => {
      server.once('error', () => resolve(false));
      server.listen({ port, host: '127.0.0.1', exclusive: true }, () => resolve(true));
    });
    if (ok) held.push(server);
  }
  return async () => {
    await Promise.all(held.map((s) => new Promise<void>((resolve) => s.close(() => resolve()))));
  };
}

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Polls until fn gives a value other than undefined/null/false. */
export async function waitFor<T>(fn: () => T | undefined | null | false, timeoutMs = 10_000, stepMs = 50): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = fn();
    if (v !== undefined && v !== null && v !== false) return v;
    if (Date.now() > end) throw new Error(`waitFor: nothing within ${timeoutMs} ms`);
    await sleep(stepMs);
  }
}
