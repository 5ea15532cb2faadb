// Roads that used to lose the factory's data, in Chromium against the real host: a damaged state
// file, pages opened after a save, failed writes, two hosts on one data root, edits that never
// stop, slow clients, and a start on another port.
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { afterEach, describe, expect, test } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import {
  BIN,
  DOC_KEY,
  dataRoot,
  TIME_SCALE,
  hostEnv,
  launchChromium,
  newHome,
  prepareRoot,
  readState,
  sleep,
  startHost,
  waitFor,
  type Browsing,
  type Host,
} from './harness';

const DAMAGED = 'ملف البيانات بايظ واتحفظ نسخة منه';
const STOPPED = 'الحفظ في ملف البرنامج متوقف: ';

let hosts: Host[] = [];
let browsing: Browsing | undefined;
afterEach(async () => {
  await browsing?.close();
  for (const h of hosts) await h.stop();
  hosts = [];
  browsing = undefined;
});

async function host(opts: Parameters<typeof startHost>[0] = {}): Promise<Host> {
  const h = await startHost(opts);
  hosts.push(h);
  return h;
}

async function context(): Promise<BrowserContext> {
  browsing ??= await launchChromium();
  return browsing.context;
}

async function openMain(h: Host, ctx?: BrowserContext): Promise<Page> {
  const page = await (ctx ?? (await context())).newPage();
  page.on('dialog', (d) => void d.accept().catch(() => {}));
  await page.goto(h.url);
  await page.locator('.qv-tabs').waitFor({ timeout: 30_000 });
  return page;
}

/** One edit through the store, as a screen makes it: a new customer named `name`. */
function addCustomer(page: Page, name: string): Promise<unknown> {
  return page.evaluate((n) => {
    const w = window as unknown as { QV_SET: (f: (d: Record<string, unknown>) => unknown) => { ok: boolean } };
    return w.QV_SET((d) => {
      const next = Number(d.next) || 1;
      const customers = Array.isArray(d.customers) ? d.customers : [];
      return { ...d, customers: [...customers, { id: next, name: n }], next: next + 1 };
    }).ok;
  }, name);
}

const names = (text: string | null): string[] =>
  text ? ((JSON.parse(text) as { customers?: { name: string }[] }).customers ?? []).map((c) => c.name) : [];

function token(pageText: string): string {
  return /token="([0-9a-f]{32})"/.exec(pageText)![1];
}

/** A document too large for Chromium's local storage (about 12 MB). */
function bigDoc(): string {
  const customers = [];
  for (let i = 1; i <= 60_000; i++) {
    customers.push({ id: i, code: i, name: 'عميل مصنع الإسفنج والفوم رقم ' + i + ' — شارع الجمهورية، المنصورة' });
  }
  return JSON.stringify({ next: 60_001, customers });
}

describe('a damaged state file', () => {
  const root = process.getuid?.() === 0;
  const cases: { name: string; write: (file: string) => void; bytes?: Buffer; good?: boolean }[] = [
    { name: 'truncated', write: (f) => writeFileSync(f, '{"next":3,"customers":[{"id":1,"name":"مخزن'), bytes: Buffer.from('{"next":3,"customers":[{"id":1,"name":"مخزن') },
    { name: 'typo', write: (f) => writeFileSync(f, '{"next":3,,"customers":[]}'), bytes: Buffer.from('{"next":3,,"customers":[]}') },
    {
      name: 'unreadable',
      // root reads every mode: a link that loops cannot be read by anyone
      write: (f) => (root ? symlinkSync(path.basename(f), f) : (writeFileSync(f, '{"next":1}'), chmodSync(f, 0))),
    },
    { name: 'random', write: (f) => writeFileSync(f, Buffer.from([0x89, 0, 0xff, 0x13, 0x7f, 0x42, 0xc3])), bytes: Buffer.from([0x89, 0, 0xff, 0x13, 0x7f, 0x42, 0xc3]) },
    { name: 'array', write: (f) => writeFileSync(f, '[{"id":1}]'), bytes: Buffer.from('[{"id":1}]') },
    { name: 'directory', write: (f) => mkdirSync(path.join(f, 'inner'), { recursive: true }) },
    { name: 'BOM', write: (f) => writeFileSync(f, '\ufeff{"next":3,"customers":[{"id":2,"name":"مخزن الشرق"}]}'), good: true },
  ];

  test.each(cases)('$name', async ({ name, write, bytes, good }) => {
    const home = newHome();
    const r = prepareRoot(home);
    mkdirSync(path.join(r, 'data'), { recursive: true });
    mkdirSync(path.join(r, 'backups'), { recursive: true });
    const snapshot = JSON.stringify({ next: 9, customers: [{ id: 8, name: 'من النسخة' }], invoices: [] });
    writeFileSync(path.join(r, 'backups', 'state-2026-01-05.json'), snapshot);
    writeFileSync(path.join(r, 'backups', 'state-2026-01-06.json'), '{"torn":');
    const h = await startDamaged(home, () => write(path.join(r, 'data', 'state.json')));
    const page = await openMain(h);
    if (good) {
      expect(await page.locator('#qv-off-damaged').count()).toBe(0);
      await page.getByText('مخزن الشرق').first().waitFor({ state: 'attached' });
      expect(h.log()).not.toContain('STATE-DAMAGED');
      return;
    }
    const aside = readdirSync(path.join(r, 'data')).filter((n) => /^state-damaged-\d{8}-\d{6}\.json$/.test(n));
    expect(aside, name).toHaveLength(1);
    if (bytes) expect(readFileSync(path.join(r, 'data', aside[0]))).toEqual(bytes);
    expect(h.log()).toMatch(new RegExp(`STATE-DAMAGED .* -> ${aside[0]}`));
    const line = page.locator('#qv-off-damaged');
    await line.waitFor();
    expect(await line.textContent()).toContain(`${DAMAGED} باسم ${aside[0]}`);
    expect(await page.locator('#qv-off-badge').textContent()).toContain('رجّع نسخة يوم 2026-01-05');

    // One press takes the good snapshot in; the red line stays, the set-aside copy too.
    await page.locator('#qv-off-snapshot').click();
    await waitFor(() => names(readState(r)).includes('من النسخة'), 20_000);
    await page.getByText('✓ اترجعت نسخة يوم 2026-01-05').waitFor();
    expect(await line.isVisible()).toBe(true);
    if (bytes) expect(readFileSync(path.join(r, 'data', aside[0]))).toEqual(bytes);
  });
});

/**
 * A start that finds every port taken ends after it set the file aside; the next attempt
 * must meet the damaged file again, or there is nothing left to report.
 */
async function startDamaged(home: string, write: () => void): Promise<Host> {
  const data = path.join(dataRoot(home), 'data');
  for (let attempt = 0; ; attempt++) {
    for (const n of readdirSync(data)) if (n.startsWith('state-damaged-') || n === 'state.json') rmSync(path.join(data, n), { recursive: true });
    write();
    try {
      return await host({ home, retries: 0 });
    } catch (e) {
      if (attempt > 40 || !String(e).includes('LISTEN-ERR')) throw e;
      rmSync(path.join(dataRoot(home), 'logs'), { recursive: true, force: true });
      await sleep(250 + Math.random() * 250);
    }
  }
}

describe('the newest document for every page', () => {
  test('over the storage quota: edit, reload, edit, a second tab, edit: every edit is in state.json', async () => {
    const h = await host({ state: bigDoc() });
    const page = await openMain(h);
    expect(await page.evaluate((k) => localStorage.getItem(k), DOC_KEY)).toBeNull();
    expect(await addCustomer(page, 'قبل التحديث')).toBe(true);
    await waitFor(() => names(readState(h.root)).includes('قبل التحديث'), 15_000, 100);

    await page.reload();
    await page.locator('.qv-tabs').waitFor({ timeout: 30_000 });
    expect(await addCustomer(page, 'بعد التحديث')).toBe(true);
    await waitFor(() => names(readState(h.root)).includes('بعد التحديث'), 15_000, 100);
    expect(names(readState(h.root))).toContain('قبل التحديث');

    const second = await openMain(h);
    expect(await addCustomer(second, 'من التاب التاني')).toBe(true);
    await waitFor(() => names(readState(h.root)).includes('من التاب التاني'), 15_000, 100);
    expect(names(readState(h.root)).slice(-3)).toEqual(['قبل التحديث', 'بعد التحديث', 'من التاب التاني']);
  }, 120_000);
});

describe('the storage quota remembered', () => {
  test('the refused size is remembered, and a document that shrank goes back into the storage', async () => {
    // Just over Chromium's 10 MiB of UTF-16: the storage is asked once and refuses.
    const base = JSON.stringify({ next: 2, customers: [{ id: 1, name: 'باقي' }], pad: '' });
    const doc = base.replace('"pad":""', `"pad":"${'x'.repeat(5_262_000 - base.length)}"`);
    const h = await host({ state: doc });
    const page = await openMain(h);
    expect(await page.evaluate((k) => localStorage.getItem(k), DOC_KEY)).toBeNull();
    expect(Number(await page.evaluate(() => localStorage.getItem('qv-desk-quota')))).toBe(doc.length);
    // The same text again is refused at once, without the storage being asked.
    const again = await page.evaluate(
      ([k, text]) => {
        try {
          localStorage.setItem(k, text);
          return 'stored';
        } catch (e) {
          return (e as DOMException).name + ' ' + (e as DOMException).message;
        }
      },
      [DOC_KEY, doc] as [string, string],
    );
    expect(again).toBe('QuotaExceededError The storage refused a document of this size before');
    // The padding goes: the smaller document fits and is stored again.
    await page.evaluate(() => {
      const w = window as unknown as { QV_SET: (f: (d: Record<string, unknown>) => unknown) => unknown };
      w.QV_SET((d) => ({ ...d, pad: 'short' }));
    });
    let stored: string | null = null;
    for (let i = 0; i < 150 && stored === null; i++) {
      await sleep(100);
      stored = await page.evaluate((k) => localStorage.getItem(k), DOC_KEY);
    }
    expect(JSON.parse(stored!).pad).toBe('short');
    await page.reload();
    await page.locator('.qv-tabs').waitFor({ timeout: 30_000 });
    expect(JSON.parse((await page.evaluate((k) => localStorage.getItem(k), DOC_KEY))!).pad).toBe('short');
  }, 90_000);

  test('a text longer than any browser storage holds is never offered to it', async () => {
    const h = await host({ state: bigDoc() });
    const page = await openMain(h);
    expect(await page.evaluate((k) => localStorage.getItem(k), DOC_KEY)).toBeNull();
    expect(await page.evaluate(() => localStorage.getItem('qv-desk-quota'))).toBeNull();
    expect(await page.locator('#qv-off-badge').textContent()).toContain('بيتحفظ في ملف البرنامج مباشرة');
  }, 60_000);
});

describe('saves answer the truth', () => {
  test('a failed write turns the bar red until a retry lands, without a new edit', async () => {
    const h = await host({ state: JSON.stringify({ next: 1, customers: [] }) });
    const page = await openMain(h);
    await sleep(2000); // past the first push
    // A folder where this host writes its temporary file: every write fails.
    const blocker = path.join(h.root, 'data', `state.json.tmp-${h.proc.pid}`);
    mkdirSync(path.join(blocker, 'x'), { recursive: true });
    expect(await addCustomer(page, 'وقت العطل')).toBe(true);
    const red = page.locator('#qv-off-savefail');
    await red.waitFor({ timeout: 10_000 });
    expect(await red.textContent()).toBe(STOPPED + 'تعذر الكتابة على القرص');
    expect(names(readState(h.root))).not.toContain('وقت العطل');

    rmSync(blocker, { recursive: true });
    await waitFor(() => names(readState(h.root)).includes('وقت العطل'), 20_000, 100);
    await red.waitFor({ state: 'detached', timeout: 5000 });
    expect(await page.locator('#qv-off-badge').textContent()).toContain('كل البيانات محفوظة');
    const log = h.log();
    expect(log.match(/SAVE-ERR write: Is a directory/g)).toHaveLength(1);
    expect(log.indexOf('SAVE-OK')).toBeGreaterThan(log.indexOf('SAVE-ERR'));
  }, 60_000);

  test.each([
    ['invalid JSON', '{"next":', 422],
    ['null', 'null', 422],
    ['an array', '[]', 422],
    ['a number', '5', 422],
  ])('%s is refused and changes nothing', async (_name, body, status) => {
    const state = JSON.stringify({ next: 2, customers: [{ id: 1, name: 'باقي' }] });
    const h = await host({ state });
    const t = token(await (await fetch(h.url)).text());
    const res = await fetch(new URL('/__quill/save', h.url), { method: 'POST', headers: { 'X-Quill-Token': t }, body });
    expect(res.status).toBe(status);
    expect(await res.text()).toMatch(/^error not-(json|object)$/);
    expect(readState(h.root)).toBe(state);
  });
});

describe('one host per data root', () => {
  test('a second start says so and ends; the first keeps serving the page', async () => {
    const first = await host({ state: JSON.stringify({ next: 1 }) });
    const second = spawnSync(path.join(BIN, 'zelvar-serve'), [], { env: hostEnv(first.home), encoding: 'utf8', timeout: 10_000 });
    expect(second.status).toBe(3);
    expect(second.stderr).toBe('البرنامج مفتوح بالفعل\n');
    expect(second.stdout).toBe('');
    expect(first.log()).toMatch(/ALREADY-RUNNING\n$/);
    const page = await openMain(first);
    expect(await addCustomer(page, 'واحد بس')).toBe(true);
    await waitFor(() => names(readState(first.root)).includes('واحد بس'), 10_000);
    // One host's files and no stray temporary ones.
    expect(readdirSync(path.join(first.root, 'data')).filter((n) => n !== 'device.json')).toEqual(['state.json']);
  });
});

describe('bounded waits', () => {
  test('with an edit every 400 ms, each reaches state.json within 3 s', async () => {
    const h = await host({ state: JSON.stringify({ next: 1, customers: [] }) });
    const page = await openMain(h);
    await sleep(2000);
    const made = new Map<string, number>();
    const seen = new Map<string, number>();
    let watching = true;
    const watch = (async () => {
      while (watching) {
        const now = Date.now();
        for (const n of names(readState(h.root))) if (!seen.has(n)) seen.set(n, now);
        await sleep(25);
      }
    })();
    for (let i = 0; i < 20; i++) {
      const name = 'تعديل ' + i;
      made.set(name, Date.now());
      expect(await addCustomer(page, name)).toBe(true);
      await sleep(400);
    }
    await waitFor(() => seen.has('تعديل 19'), 10_000);
    watching = false;
    await watch;
    const waits = [...made].map(([n, at]) => seen.get(n)! - at);
    expect(Math.max(...waits)).toBeLessThan(3000 * TIME_SCALE);
  }, 60_000);
});

describe('slow and idle clients', () => {
  test('the page loads while many clients dribble headers or sit idle, and SIGTERM ends the host at once', async () => {
    const h = await host({ state: JSON.stringify({ next: 1, customers: [{ id: 1, name: 'ثابت' }] }) });
    const sockets: net.Socket[] = [];
    const connect = () =>
      new Promise<net.Socket>((resolve) => {
        const s = net.connect(h.port, '127.0.0.1', () => resolve(s));
        s.on('error', () => {});
        sockets.push(s);
      });
    for (let i = 0; i < 200; i++) await connect();
    const dribblers = await Promise.all(Array.from({ length: 20 }, connect));
    let dribbling = true;
    const dribble = (async () => {
      const head = `GET / HTTP/1.1\r\nHost: 127.0.0.1:${h.port}\r\nX-Slow: ${'a'.repeat(200)}`;
      for (let i = 0; dribbling && i < head.length; i++) {
        for (const s of dribblers) s.write(head[i]);
        await sleep(1000);
      }
    })();
    await sleep(500);
    const started = Date.now();
    const page = await openMain(h);
    expect(Date.now() - started).toBeLessThan(5000 * TIME_SCALE);
    await page.getByText('ثابت').first().waitFor({ state: 'attached' });

    // Without the token nothing is read: a huge announced body is refused from its headers.
    const t0 = Date.now();
    const refused = await rawRequest(h.port, `POST /__quill/save HTTP/1.1\r\nHost: 127.0.0.1:${h.port}\r\nContent-Length: 1073741824\r\n\r\n{`);
    expect(refused.slice(0, 12)).toBe('HTTP/1.1 403');
    expect(Date.now() - t0).toBeLessThan(2000);
    // A chunked body counts against the cap like any other.
    const t = token(await (await fetch(h.url)).text());
    const chunked = await chunkedFlood(h.port, t);
    expect(chunked.slice(0, 12)).toBe('HTTP/1.1 413');

    const stopAt = Date.now();
    expect(await h.stop()).toBe(0);
    expect(Date.now() - stopAt).toBeLessThan(2000);
    dribbling = false;
    await dribble;
    for (const s of sockets) s.destroy();
    expect(h.log()).toContain('SAVE-REFUSED token');
  }, 90_000);
});

function rawRequest(port: number, text: string): Promise<string> {
  return new Promise((resolve) => {
    let got = '';
    const s = net.connect(port, '127.0.0.1', () => s.write(text));
    s.on('data', (d) => {
      got += d.toString();
      if (got.includes('\r\n\r\n')) {
        s.destroy();
        resolve(got);
      }
    });
    s.on('error', () => resolve(got));
    s.on('close', () => resolve(got));
  });
}

/** Sends 1 MiB chunks until the host answers; the cap is 256 MiB. */
function chunkedFlood(port: number, tok: string): Promise<string> {
  return new Promise((resolve) => {
    let got = '';
    let done = false;
    const chunk = Buffer.alloc(1 << 20, 0x20);
    const s = net.connect(port, '127.0.0.1', async () => {
      s.write(
        `POST /__quill/save HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nX-Quill-Token: ${tok}\r\nTransfer-Encoding: chunked\r\n\r\n`,
      );
      for (let i = 0; i < 400 && !done; i++) {
        s.write(`${chunk.length.toString(16)}\r\n`);
        s.write(chunk);
        if (!s.write('\r\n')) await new Promise((r) => s.once('drain', r));
      }
    });
    s.on('data', (d) => {
      got += d.toString();
      done = true;
      s.destroy();
      resolve(got);
    });
    s.on('error', () => resolve(got));
    s.on('close', () => resolve(got));
  });
}

describe('device keys', () => {
  test('settings of this device survive a start on another port', async () => {
    const home = newHome();
    const h = await host({ home, state: JSON.stringify({ next: 1, customers: [] }) });
    const page = await openMain(h);
    await page.evaluate(() => {
      localStorage.setItem('qv-print', '{"paper":"A5"}');
      localStorage.setItem('qv-theme', 'night');
      sessionStorage.setItem('qv-tab-only', 'x');
    });
    const device = path.join(h.root, 'data', 'device.json');
    await waitFor(() => {
      try {
        return JSON.parse(readFileSync(device, 'utf8'))['qv-theme'] === 'night';
      } catch {
        return false;
      }
    }, 10_000);
    const saved = JSON.parse(readFileSync(device, 'utf8')) as Record<string, string>;
    expect(saved['qv-print']).toBe('{"paper":"A5"}');
    expect(Object.keys(saved)).not.toContain(DOC_KEY);
    expect(Object.keys(saved)).not.toContain('qv-tab-only');
    await browsing!.close();
    browsing = undefined;
    await h.stop();
    hosts = [];

    // The old port is taken by another program now.
    const blocker = net.createServer();
    await new Promise<void>((resolve) => blocker.listen(h.port, '127.0.0.1', () => resolve()));
    let again: Host;
    try {
      again = await host({ home });
    } finally {
      blocker.close();
    }
    expect(again.port).not.toBe(h.port);
    const fresh = await openMain(again);
    expect(await fresh.evaluate(() => [localStorage.getItem('qv-theme'), localStorage.getItem('qv-print')])).toEqual([
      'night',
      '{"paper":"A5"}',
    ]);
  }, 60_000);
});
