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

/** A host on the given port (every other free port held while it starts), or avoiding one. */
async function hostOn(opts: HostOptions, port: { on?: number; avoid?: number }): Promise<Host> {
  const release = port.on !== undefined ? await holdPorts([port.on]) : await holdPorts(allBut(port.avoid!));
  try {
    running.host = await startHost(opts);
  } finally {
    await release();
  }
  if (port.on !== undefined) expect(running.host.port, 'host on the chosen port').toBe(port.on);
  if (port.avoid !== undefined) expect(running.host.port).not.toBe(port.avoid);
  return running.host;
}

function allBut(port: number): number[] {
  return [47831, 47832, 47833, 47834, 47835, 47836, 47837, 47838].filter((p) => p !== port);
}

async function openPage(profile: string, url: string): Promise<Page> {
  running.browsing = await launchChromium({ userDataDir: profile });
  await onlyThePage(running.browsing.context);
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
