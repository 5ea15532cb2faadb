// Which copy wins when the page's storage and the state file disagree. Storage belongs to
// an origin, port included, so these tests steer the host onto chosen ports.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterEach, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import {
  DOC_KEY,
  holdPorts,
  launchChromium,
  PORTS,
  newHome,
  onlyThePage,
  readState,
  sleep,
  startHost,
  waitFor,
  type Browsing,
  type Host,
  type HostOptions,
} from './harness';

const OLDER = JSON.stringify({ next: 2, customers: [{ id: 1, name: 'قديم' }] });
const NEWER = JSON.stringify({ next: 3, customers: [{ id: 1, name: 'قديم' }, { id: 2, name: 'جديد' }] });

const running: { host?: Host; browsing?: Browsing } = {};
afterEach(async () => {
  await running.browsing?.close();
  await running.host?.stop();
  running.host = running.browsing = undefined;
});

/**
 * A host on the given port, or on any port but the one to avoid. Other tests' hosts come and
 * go on the same eight ports, so this waits its turn.
 */
async function hostOn(opts: HostOptions, port: { on?: number; avoid?: number }): Promise<Host> {
  for (let attempt = 0; attempt < 60; attempt++) {
    // Hold every other free port (to land on `on`), or just the one to avoid.
    const release = await holdPorts(port.on !== undefined ? [port.on] : PORTS.filter((p) => p !== port.avoid));
    let host: Host | undefined;
    try {
      host = await startHost({ ...opts, retries: 0 });
    } catch {
      // every port was taken for the moment
    } finally {
      await release();
    }
    const fits = host && (port.on !== undefined ? host.port === port.on : host.port !== port.avoid);
    if (fits) return (running.host = host!);
    await host?.stop();
    await sleep(200 + Math.random() * 300);
  }
  throw new Error(`no host on the wanted port ${JSON.stringify(port)}`);
}

async function openPage(profile: string, url: string, withLocalBackend = false): Promise<Page> {
  running.browsing = await launchChromium({ userDataDir: profile });
  // The local backend (a classic script) without the application module, or the page alone.
  if (withLocalBackend) await running.browsing.context.route('**/assets/*.js', (route) => route.abort());
  else await onlyThePage(running.browsing.context);
  const page = running.browsing.context.pages()[0] ?? (await running.browsing.context.newPage());
  await page.goto(url);
  return page;
}

async function closeAll(): Promise<void> {
  await running.browsing?.close();
  await running.host?.stop();
  running.host = running.browsing = undefined;
}

const stored = (page: Page) => page.evaluate((key) => localStorage.getItem(key), DOC_KEY);
const write = (page: Page, text: string) =>
  page.evaluate(([key, t]) => localStorage.setItem(key, t), [DOC_KEY, text] as const);

test('storage ahead of the file on the same port is kept and pushed', async () => {
  const home = newHome();
  const profile = mkdtempSync(path.join(tmpdir(), 'zelvar-profile-'));

  let host = await startHost({ home, state: OLDER });
  running.host = host;
  const port = host.port;
  let page = await openPage(profile, host.url);
  expect(await stored(page)).toBe(OLDER);
  // An edit that misses the file: the host dies before the 600 ms quiet is over.
  await write(page, NEWER);
  await host.stop('SIGKILL');
  await closeAll();
  expect(readState(host.root)).toBe(OLDER);

  host = await hostOn({ home }, { on: port });
  page = await openPage(profile, host.url);
  expect(await stored(page)).toBe(NEWER);
  await waitFor(() => readState(host.root) === NEWER, 4000);
});

test('an older copy on another port never replaces a newer state file', async () => {
  const home = newHome();
  const profile = mkdtempSync(path.join(tmpdir(), 'zelvar-profile-'));

  // Port A's storage takes the older document.
  let host = await startHost({ home, state: OLDER });
  running.host = host;
  const portA = host.port;
  let page = await openPage(profile, host.url);
  expect(await stored(page)).toBe(OLDER);
  await sleep(1800); // its first push has run
  await closeAll();

  // With A busy the next start serves on B; the document is edited there.
  host = await hostOn({ home }, { avoid: portA });
  page = await openPage(profile, host.url);
  expect(await stored(page)).toBe(OLDER);
  await write(page, NEWER);
  await waitFor(() => readState(host.root) === NEWER, 4000);
  await closeAll();

  // Back on A, whose storage still holds the older copy.
  host = await hostOn({ home }, { on: portA });
  page = await openPage(profile, host.url);
  expect(await stored(page)).toBe(NEWER);
  const seen = new Set<string | null>();
  for (let t = 0; t < 2500; t += 50) {
    seen.add(readState(host.root));
    await sleep(50);
  }
  expect([...seen]).toEqual([NEWER]);
});

test('an older copy that cannot take the newer file is dropped, and the page opens the file', async () => {
  const home = newHome();
  const profile = mkdtempSync(path.join(tmpdir(), 'zelvar-profile-'));
  const api = 'https://qv-backend.invalid/rest/v1/app_state?id=eq.2';

  let host = await startHost({ home, state: OLDER });
  running.host = host;
  const portA = host.port;
  let page = await openPage(profile, host.url);
  expect(await stored(page)).toBe(OLDER);
  await sleep(1800);
  await closeAll();

  // On B the document outgrows the browser's storage; it reaches the file all the same.
  host = await hostOn({ home }, { avoid: portA });
  page = await openPage(profile, host.url, true);
  page.setDefaultTimeout(90_000);
  await page.waitForFunction(() => document.getElementById('qv-off-badge')?.textContent);
  const big = await page.evaluate(async (url) => {
    const customers = [];
    for (let i = 1; i <= 70000; i++) customers.push({ id: i, code: i, name: 'عميل مصنع الإسفنج والفوم رقم ' + i + ' — شارع الجمهورية' });
    const text = JSON.stringify({ customers, next: 70001 });
    await fetch(url + '&version=eq.1', { method: 'PATCH', body: '{"data":' + text + ',"version":2}' });
    return text;
  }, api);
  await waitFor(() => readState(host.root) === big, 30_000, 100);
  await closeAll();

  // Back on A: its small older copy cannot be replaced by the big file, so it must go.
  host = await hostOn({ home }, { on: portA });
  page = await openPage(profile, host.url, true);
  page.setDefaultTimeout(90_000);
  await page.waitForFunction(() => document.getElementById('qv-off-badge')?.textContent);
  expect(await stored(page)).toBeNull();
  const count = await page.evaluate(
    async (url) => ((await (await fetch(url + '&select=data,version')).json()) as { data: { customers: unknown[] } }[])[0].data.customers.length,
    api,
  );
  expect(count).toBe(70000);
  for (let t = 0; t < 2500; t += 250) {
    expect(readState(host.root) === big).toBe(true);
    await sleep(250);
  }
}, 180_000);
