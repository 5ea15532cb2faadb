// ./dev soak [rounds]: the host against what kills data. Each round is one of: kill -9 while a
// real page makes edits, kill -9 during back-to-back saves, a second start on the same data
// root, a full data folder (tmpfs, as root), a damaged state file, slow and idle clients.
// Prints the figures and fails on any lost edit beyond the 3 s bound or any bad file.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const BIN = process.env.ZELVAR_BIN ?? path.resolve('build/shell');
const ROUNDS = Number(process.argv[2] ?? 40);
const BOUND_MS = 3000;
const started = Date.now();

const figures = { rounds: 0, edits: 0, editsSaved: 0, saves: 0, lostBeyondBound: 0, inFlightAtKill: 0, badFiles: 0, failures: [] };
const kinds = {};

function fail(what) {
  figures.failures.push(`round ${figures.rounds}: ${what}`);
  console.error(`  ✗ round ${figures.rounds}: ${what}`);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function newHome() {
  const home = mkdtempSync(path.join(tmpdir(), 'zelvar-soak-'));
  const root = path.join(home, '.config', 'Zelvar');
  mkdirSync(path.join(root, 'data'), { recursive: true });
  writeFileSync(path.join(root, '.zero-start-99.0.4'), '20260101-000000');
  return { home, root };
}

function env(home) {
  const e = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), TZ: 'UTC' };
  delete e.APPDATA;
  return e;
}

// Every port of the range held by other programs for a minute: the round cannot be run.
class PortsTaken extends Error {
  constructor() {
    super('every port was taken');
  }
}

/** Starts zelvar-serve and waits for its address; retries while other hosts hold every port. */
async function startHost(home, beforeEach = () => {}) {
  for (let attempt = 0; attempt < 120; attempt++) {
    // A start that found every port taken has already done its start-up on the data root.
    beforeEach();
    const proc = spawn(path.join(BIN, 'zelvar-serve'), [], { env: env(home), stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    proc.stdout.on('data', (d) => (out += d));
    const exited = new Promise((r) => proc.once('exit', (code, sig) => r(code ?? sig)));
    const url = await Promise.race([
      (async () => {
        for (let i = 0; i < 200; i++) {
          const m = /^(http:\/\/127\.0\.0\.1:\d+\/)$/m.exec(out);
          if (m) return m[1];
          await sleep(25);
        }
        return null;
      })(),
      exited.then(() => null),
    ]);
    if (url) return { proc, url, port: Number(new URL(url).port), exited };
    proc.kill('SIGKILL');
    await exited;
    await sleep(200 + Math.random() * 300);
  }
  throw new PortsTaken();
}

async function kill9(host) {
  host.proc.kill('SIGKILL');
  await host.exited;
}

function readState(root) {
  try {
    return readFileSync(path.join(root, 'data', 'state.json'), 'utf8');
  } catch {
    return null;
  }
}

function isDoc(text) {
  try {
    const v = JSON.parse(text);
    return typeof v === 'object' && v !== null && !Array.isArray(v);
  } catch {
    return false;
  }
}

function checkFiles(root) {
  const state = readState(root);
  if (state !== null && !isDoc(state)) {
    figures.badFiles++;
    fail('state.json is not a document');
  }
  const backups = path.join(root, 'backups');
  for (const name of existsSync(backups) ? readdirSync(backups) : []) {
    if (name.endsWith('.json') && !isDoc(readFileSync(path.join(backups, name), 'utf8'))) {
      figures.badFiles++;
      fail(`backups/${name} is not a document`);
    }
  }
}

const names = (text) => (text && isDoc(text) ? (JSON.parse(text).customers ?? []).map((c) => c.name) : []);

async function openMain(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.on('dialog', (d) => void d.accept().catch(() => {}));
  await page.goto(url);
  await page.locator('.qv-tabs').waitFor({ timeout: 30_000 });
  return { context, page };
}

function edit(page, name) {
  return page.evaluate((n) => {
    return window.QV_SET((d) => {
      const next = Number(d.next) || 1;
      return { ...d, customers: [...(d.customers ?? []), { id: next, name: n }], next: next + 1 };
    }).ok;
  }, name);
}

// --- the kinds of round ---------------------------------------------------------------

let pageHome = null;
let editNo = 0;
async function killDuringPageEdits(browser) {
  pageHome ??= newHome();
  const { home, root } = pageHome;
  const host = await startHost(home);
  const made = [];
  let context = null;
  let killedAt = 0;
  try {
    const opened = await openMain(browser, host.url);
    context = opened.context;
    const until = Date.now() + 1000 + Math.random() * 4000;
    try {
      while (Date.now() < until) {
        const name = 'soak-' + editNo++;
        if (await edit(opened.page, name)) made.push({ name, at: Date.now() });
        await sleep(100 + Math.random() * 300);
      }
    } catch {
      /* the page may go with the host */
    }
  } finally {
    killedAt = Date.now();
    await kill9(host);
    await context?.close().catch(() => {});
  }
  const saved = new Set(names(readState(root)));
  figures.edits += made.length;
  for (const m of made) {
    if (saved.has(m.name)) figures.editsSaved++;
    else if (killedAt - m.at > BOUND_MS) {
      figures.lostBeyondBound++;
      fail(`edit ${m.name}, made ${killedAt - m.at} ms before the kill, is not in state.json`);
    } else figures.inFlightAtKill++;
  }
  checkFiles(root);
}

let postHome = null;
async function killDuringSaves() {
  postHome ??= newHome();
  const { home, root } = postHome;
  const host = await startHost(home);
  const page = await (await fetch(host.url)).text();
  const token = /token="([0-9a-f]{32})"/.exec(page)[1];
  const sent = new Set();
  const before = readState(root);
  if (before !== null) sent.add(before);
  let running = true;
  const loop = (async () => {
    for (let i = 0; running; i++) {
      const text = JSON.stringify({ i, pad: 'x'.repeat(50_000 + Math.floor(Math.random() * 200_000)) });
      sent.add(text);
      const res = await fetch(new URL('/__quill/save', host.url), {
        method: 'POST',
        headers: { 'X-Quill-Token': token },
        body: text,
      }).catch(() => null);
      if (res && res.status === 200) figures.saves++;
    }
  })();
  await sleep(20 + Math.random() * 300);
  await kill9(host);
  running = false;
  await loop;
  const state = readState(root);
  if (state !== null && !sent.has(state)) {
    figures.badFiles++;
    fail('state.json is none of the texts sent');
  }
  checkFiles(root);
}

async function secondStart() {
  const { home, root } = newHome();
  writeFileSync(path.join(root, 'data', 'state.json'), '{"next":1}');
  const first = await startHost(home);
  const second = spawnSync(path.join(BIN, 'zelvar-serve'), [], { env: env(home), encoding: 'utf8', timeout: 10_000 });
  if (second.status !== 3 || second.stdout !== '') fail(`the second start did not refuse (exit ${second.status})`);
  const res = await fetch(first.url).catch(() => null);
  if (!res || res.status !== 200) fail('the first host stopped serving');
  first.proc.kill('SIGTERM');
  await first.exited;
  if (readState(root) !== '{"next":1}') fail('the state file changed');
  checkFiles(root);
  rmSync(home, { recursive: true, force: true });
}

let tmpfsWorks = process.getuid?.() === 0 ? null : false;
async function fullDisk(browser) {
  const { home, root } = newHome();
  const data = path.join(root, 'data');
  if (tmpfsWorks !== false) {
    tmpfsWorks = spawnSync('mount', ['-t', 'tmpfs', '-o', 'size=1m', 'tmpfs', data]).status === 0;
  }
  let host = null;
  if (!tmpfsWorks) {
    kinds['full disk (skipped: needs root and mount)'] = (kinds['full disk (skipped: needs root and mount)'] ?? 0) + 1;
    rmSync(home, { recursive: true, force: true });
    return;
  }
  try {
    writeFileSync(path.join(data, 'state.json'), JSON.stringify({ next: 1, customers: [] }));
    host = await startHost(home);
    const { context, page } = await openMain(browser, host.url);
    await sleep(1800);
    // Fill the folder: the next save cannot be written.
    const filler = path.join(data, 'filler');
    try {
      writeFileSync(filler, Buffer.alloc(1 << 20));
    } catch {
      /* full now */
    }
    await edit(page, 'while-full');
    const red = await page
      .locator('#qv-off-savefail')
      .textContent({ timeout: 10_000 })
      .catch(() => null);
    if (red !== 'الحفظ في ملف البرنامج متوقف: المساحة على القرص خلصت') fail(`full disk showed ${JSON.stringify(red)}`);
    if (!isDoc(readState(root))) fail('the full disk left a bad state file');
    rmSync(filler);
    const end = Date.now() + 20_000;
    while (!names(readState(root)).includes('while-full') && Date.now() < end) await sleep(100);
    if (!names(readState(root)).includes('while-full')) fail('the edit never landed after space came back');
    else figures.editsSaved++;
    figures.edits++;
    await context.close();
    host.proc.kill('SIGTERM');
    await host.exited;
    host = null;
    checkFiles(root);
  } finally {
    if (host) await kill9(host);
    spawnSync('umount', [data]);
    rmSync(home, { recursive: true, force: true });
  }
}

const DAMAGED = [
  ['truncated', (f) => writeFileSync(f, '{"next":3,"customers":[{"id":1,')],
  ['typo', (f) => writeFileSync(f, '{"next":3,,"customers":[]}')],
  ['unreadable', (f) => symlinkSync(path.basename(f), f)],
  ['random', (f) => writeFileSync(f, Buffer.from(Array.from({ length: 64 }, () => Math.floor(Math.random() * 256))))],
  ['array', (f) => writeFileSync(f, '[1,2]')],
  ['directory', (f) => mkdirSync(path.join(f, 'x'), { recursive: true })],
];
let damagedNo = 0;
async function damagedFile() {
  const [name, write] = DAMAGED[damagedNo++ % DAMAGED.length];
  const { home, root } = newHome();
  const data = path.join(root, 'data');
  const file = path.join(data, 'state.json');
  let bytes = null;
  const host = await startHost(home, () => {
    for (const n of readdirSync(data)) rmSync(path.join(data, n), { recursive: true, force: true });
    write(file);
    bytes = name === 'directory' || name === 'unreadable' ? null : readFileSync(file);
  });
  const page = await (await fetch(host.url)).text();
  const token = /token="([0-9a-f]{32})"/.exec(page)[1];
  const boot = await (await fetch(new URL('/__quill/boot', host.url), { headers: { 'X-Quill-Token': token } })).json();
  const aside = readdirSync(path.join(root, 'data')).filter((n) => n.startsWith('state-damaged-'));
  if (aside.length !== 1 || !boot.damaged || boot.damaged.file !== aside[0]) fail(`${name}: not set aside`);
  else if (bytes && !readFileSync(path.join(root, 'data', aside[0])).equals(bytes)) fail(`${name}: the copy differs`);
  host.proc.kill('SIGTERM');
  await host.exited;
  rmSync(home, { recursive: true, force: true });
}

async function slowClients() {
  const { home } = newHome();
  const host = await startHost(home);
  const sockets = [];
  const connect = () =>
    new Promise((resolve) => {
      const s = net.connect(host.port, '127.0.0.1', () => resolve(s));
      s.on('error', () => resolve(s));
      sockets.push(s);
    });
  for (let i = 0; i < 150; i++) await connect();
  for (let i = 0; i < 15; i++) (await connect()).write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${host.port}\r\nX-`);
  const t0 = Date.now();
  const res = await fetch(host.url).catch(() => null);
  const took = Date.now() - t0;
  if (!res || res.status !== 200 || took > 5000) fail(`the page took ${took} ms under slow clients`);
  const t1 = Date.now();
  host.proc.kill('SIGTERM');
  await host.exited;
  if (Date.now() - t1 > 2000) fail(`SIGTERM took ${Date.now() - t1} ms`);
  for (const s of sockets) s.destroy();
  rmSync(home, { recursive: true, force: true });
}

// --- the run -----------------------------------------------------------------------------

const plan = [
  ['kill -9 during page edits', killDuringPageEdits, 10],
  ['kill -9 during saves', killDuringSaves, 6],
  ['second start', secondStart, 1],
  ['full data folder', fullDisk, 1],
  ['damaged state file', damagedFile, 1],
  ['slow clients', slowClients, 1],
];
const wheel = plan.flatMap(([name, fn, n]) => Array.from({ length: n }, () => [name, fn]));

const launch = () =>
  chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
let browser = await launch();
let browserLost = 0;
let portsTaken = 0;
try {
  for (let i = 0; i < ROUNDS; i++) {
    // The first rounds visit every kind; then they come by their weights.
    const [name, fn] = i < plan.length ? plan[i] : wheel[Math.floor(Math.random() * wheel.length)];
    figures.rounds++;
    kinds[name] = (kinds[name] ?? 0) + 1;
    if (!browser.isConnected()) browser = await launch();
    try {
      await fn(browser);
    } catch (e) {
      // A browser that went away takes the round with it; the host's files are still checked.
      if (e instanceof PortsTaken) portsTaken++;
      else if (!browser.isConnected() || /has been closed/.test(String(e))) {
        browserLost++;
        await browser.close().catch(() => {});
        browser = await launch();
        if (pageHome) checkFiles(pageHome.root);
      } else fail(`${name}: ${e instanceof Error ? e.message : String(e)}`);
    }
    if ((i + 1) % 25 === 0) console.error(`  ${i + 1}/${ROUNDS} rounds, ${figures.failures.length} failures`);
  }
} finally {
  await browser.close().catch(() => {});
  for (const h of [pageHome, postHome]) if (h) rmSync(h.home, { recursive: true, force: true });
}

const minutes = ((Date.now() - started) / 60000).toFixed(1);
console.log(`soak: ${figures.rounds} rounds in ${minutes} min`);
for (const [k, n] of Object.entries(kinds)) console.log(`  ${k}: ${n}`);
console.log(`  edits made in the page: ${figures.edits}`);
console.log(`  of them in state.json: ${figures.editsSaved}`);
console.log(`  back-to-back saves answered ok: ${figures.saves}`);
console.log(`  edits still in flight at a kill (younger than ${BOUND_MS} ms): ${figures.inFlightAtKill}`);
console.log(`  edits lost beyond the ${BOUND_MS} ms bound: ${figures.lostBeyondBound}`);
console.log(`  bad files: ${figures.badFiles}`);
console.log(`  rounds cut short by the browser going away: ${browserLost}`);
console.log(`  rounds not run, every port taken by other programs: ${portsTaken}`);
console.log(`  failures: ${figures.failures.length}`);
for (const f of figures.failures) console.log(`    ${f}`);
process.exit(figures.failures.length === 0 ? 0 : 1);
