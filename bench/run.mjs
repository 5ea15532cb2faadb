#!/usr/bin/env node
// ./dev bench [S|M|L|XL ...] [--runs N] [--no-host] [--no-window] [--profile] [--backup-due]
// (--backup-due: the factory was never backed up, so the start downloads a backup by itself)
//
// For each size: the synthetic factory as state.json in a temporary data root, the real host
// (build/shell/zelvar-serve) on it, Debian's Chromium through playwright-core, and timings taken
// with the page's own clock (performance.now), median of several runs. Every figure is printed
// with its ratio to JSON.parse of the same document in the same page, and the whole run is kept
// as JSON in bench/results/. What cannot be measured yet (a screen that is not built) is "n/a".

import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, tmpdir, totalmem } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { collectionSizes, generateFactory, importSheets } from './generate.mjs';
import { execFileSync } from 'node:child_process';
import { benchWindow } from './window.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, '..');
const SERVE = path.join(process.env.ZELVAR_BIN ?? path.join(ROOT, 'build', 'shell'), 'zelvar-serve');
const CHROMIUM = '/usr/bin/chromium';
const TZ = 'Africa/Cairo';
const DOC_KEY = 'qv-off-alhilmareg-data';
// Without the version marker the host's first start would set the prepared data folder aside.
const VERSION_MARKER = '.zero-start-99.0.4';
const TABS = ['العملاء', 'الموردين', 'الخزنة', 'قائمة الدخل', 'العاملين', 'الأصناف', 'المخزن', 'الثيمات', 'الإعدادات'];
const READY_MS = { S: 30_000, M: 90_000, L: 180_000, XL: 400_000 };

/**
 * @typedef {{ name: string, ms: number | null, runs?: number[], note?: string }} Row
 * @typedef {{ sync: number, settle: number, frame: number, changed: boolean }} Settle
 */

// ---------------------------------------------------------------------------------------------
// Arguments

const argv = process.argv.slice(2);
/** @type {('S'|'M'|'L'|'XL')[]} */
const sizes = [];
let runs = 5;
let hostBench = true;
let profile = false;
let windowRoad = true;
let backupDue = false;
for (let i = 0; i < argv.length; i++) {
  const a = argv[i];
  if (a === 'S' || a === 'M' || a === 'L' || a === 'XL') sizes.push(a);
  else if (a === '--runs') runs = Math.max(1, Number(argv[++i]) || 5);
  else if (a === '--no-host') hostBench = false;
  else if (a === '--profile') profile = true;
  else if (a === '--no-window') windowRoad = false;
  else if (a === '--backup-due') backupDue = true;
  else {
    console.error('usage: ./dev bench [S|M|L|XL ...] [--runs N] [--no-host] [--no-window] [--profile] [--backup-due]');
    process.exit(2);
  }
}
if (!sizes.length) sizes.push('S', 'M', 'L');

// ---------------------------------------------------------------------------------------------
// Helpers

/** @param {number[]} xs */
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
/** @param {number} ms */
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const todayIn = (/** @type {string} */ zone) => new Intl.DateTimeFormat('en-CA', { timeZone: zone }).format(new Date());

/**
 * Starts the host on a data root; while other hosts on this machine hold every port of its range,
 * tries again for up to two minutes. @param {string} home
 */
async function startHost(home) {
  for (const end = Date.now() + 120_000; ; ) {
    try {
      return await startHostOnce(home);
    } catch (e) {
      if (Date.now() > end) throw e;
      await sleep(1000 + Math.random() * 1000);
    }
  }
}

/** @param {string} home */
function startHostOnce(home) {
  const proc = spawn(SERVE, [], {
    env: { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), TZ },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  return new Promise((resolve, reject) => {
    let out = '', err = '';
    const timer = setTimeout(() => { proc.kill('SIGKILL'); reject(new Error(`zelvar-serve gave no address\n${err}`)); }, 30_000);
    proc.stderr.on('data', (d) => (err += d));
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /^(http:\/\/127\.0\.0\.1:\d+\/)$/m.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ proc, url: m[1] });
      }
    });
    proc.once('exit', (code) => { clearTimeout(timer); reject(new Error(`zelvar-serve exited (${code})\n${err}`)); });
  });
}
/** @param {import('node:child_process').ChildProcess} proc */
async function stopHost(proc) {
  if (proc.exitCode !== null || proc.signalCode !== null) return;
  const done = new Promise((r) => proc.once('exit', r));
  proc.kill('SIGTERM');
  const t = setTimeout(() => proc.kill('SIGKILL'), 10_000);
  await done;
  clearTimeout(t);
}

// In-page helpers, installed before any page script on every load. They only add globals.
const PAGE_HELPERS = () => {
  const w = /** @type {any} */ (window);
  // The moment the automatic backup's download link is clicked.
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (!w.__benchBackupAt && /^backup-\d/.test(this.download)) w.__benchBackupAt = performance.now();
    return click.call(this);
  };
  /** The element showing exactly `label`, preferring buttons; the innermost one. */
  w.__benchFind = (/** @type {string} */ label, /** @type {Element | undefined} */ scope) => {
    const root = scope ?? document;
    for (const sel of ['button, [role="tab"]', 'a, li, span, div, label']) {
      let best = null;
      for (const el of root.querySelectorAll(sel)) {
        const h = /** @type {HTMLElement} */ (el);
        if ((h.textContent ?? '').trim() === label && h.getClientRects().length) best = h;
      }
      if (best) return best;
    }
    return null;
  };
  /**
   * Runs `action` and waits until the page's tree has been quiet for `quiet` ms: the time of the
   * last change (settle) and of the frame after it (frame), from just before the action.
   */
  w.__benchSettle = (/** @type {() => void} */ action, quiet = 300, limit = 60000) =>
    new Promise((resolve, reject) => {
      let last = -1, frame = -1;
      /** @type {ReturnType<typeof setTimeout> | undefined} */
      let timer;
      const target = document.getElementById('root') ?? document.body;
      const done = () => {
        mo.disconnect();
        clearTimeout(cap);
        resolve({ sync: t1 - t0, settle: Math.max(last, t1) - t0, frame: Math.max(frame, t1) - t0, changed: last >= 0 });
      };
      // One timer, pushed back by every change: the wait itself runs next to no script.
      const mo = new MutationObserver(() => {
        last = performance.now();
        requestAnimationFrame(() => (frame = performance.now()));
        clearTimeout(timer);
        timer = setTimeout(done, quiet);
      });
      mo.observe(target, { subtree: true, childList: true, characterData: true, attributes: true });
      const cap = setTimeout(done, limit);
      const t0 = performance.now();
      try {
        action();
      } catch (e) {
        mo.disconnect();
        clearTimeout(cap);
        reject(e);
        return;
      }
      const t1 = performance.now();
      if (last < 0) timer = setTimeout(done, quiet);
    });
  /** Types into an input the way React hears it: the native value setter, then one input event. */
  w.__benchType = (/** @type {HTMLInputElement} */ el, /** @type {string} */ value) => {
    const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value')?.set?.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  };
};

// This device's opening balances for the treasury, as the owner would have typed them once.
const OPENINGS_SEED = () => {
  if (localStorage.getItem('qv-openbal-v1') === null)
    localStorage.setItem('qv-openbal-v1', JSON.stringify({ 'سامح': { cash: 25000, cheque: 4000 }, 'ناجي': { cash: 8000, kash: 1500 }, 'رامي': { instapay: 2500 } }));
};

/**
 * The tab bar is up: the labels of the main tabs that are on screen.
 * @param {import('playwright-core').Page} page
 * @param {number} timeout
 * @returns {Promise<{ at: number, tabs: string[] } | null>}
 */
async function waitReady(page, timeout) {
  try {
    const h = await page.waitForFunction((labels) => {
      const w = /** @type {any} */ (window);
      if (!w.__benchFind) return null;
      const tabs = labels.filter((l) => w.__benchFind(l));
      return tabs.length && tabs.includes(labels[0]) ? { at: performance.now(), tabs } : null;
    }, TABS, { polling: 'raf', timeout });
    return /** @type {{ at: number, tabs: string[] }} */ (await h.jsonValue());
  } catch {
    return null;
  }
}

/**
 * The backup screen's actions, each from the press to its message on screen.
 * @param {import('playwright-core').Page} page @param {string} text @param {string} home @param {number} n
 * @returns {Promise<[string, number[] | null, string?][]>}
 */
async function backupScreens(page, text, home, n) {
  /** @param {string} label */
  const press = (label) =>
    page.evaluate((l) => {
      const w = /** @type {any} */ (window);
      const el = w.__benchFind(l);
      return el ? /** @type {Promise<Settle>} */ (w.__benchSettle(() => el.click())) : null;
    }, label);
  /** Presses and waits for a new element matching `selector` whose text starts with `start`. */
  const until = (/** @type {string} */ label, /** @type {string} */ selector, /** @type {string} */ start) =>
    page.evaluate(([l, sel, st]) => {
      const w = /** @type {any} */ (window);
      const old = new Set(document.querySelectorAll(sel));
      const t0 = performance.now();
      w.__benchFind(l).click();
      return new Promise((resolve) => {
        const look = () => {
          const hit = [...document.querySelectorAll(sel)].find((e) => !old.has(e) && (e.textContent ?? '').startsWith(st));
          if (hit) resolve(performance.now() - t0);
          else if (performance.now() - t0 > 120000) resolve(null);
          else requestAnimationFrame(look);
        };
        look();
      });
    }, [label, selector, start]);
  if (!(await press('الإعدادات')) || !(await page.evaluate(() => !!(/** @type {any} */ (window)).__benchFind('نسخ احتياطي'))))
    return [['open settings: نسخ احتياطي', null, 'n/a (no backup screen)']];
  const open = [], general = [], download = [], table = [], merge = [], mergeOwn = [];
  for (let i = 0; i < n; i++) {
    const g = await press('إعدادات عامة');
    if (g) general.push(g.settle);
    const o = await press('نسخ احتياطي');
    if (o) open.push(o.settle);
  }
  for (let i = 0; i < n; i++) {
    const t = /** @type {number | null} */ (await until('تنزيل نسخة دلوقتي', '.qv-msg-ok', '✓ نزل الملف: '));
    if (t !== null) download.push(t);
    const c = /** @type {number | null} */ (await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const t0 = performance.now();
      w.__benchFind('نسخ جدول الفواتير').click();
      return new Promise((resolve) => {
        const look = () => {
          if (w.__benchFind('تم النسخ ✓') || document.querySelector('.qv-copy-manual')) resolve(performance.now() - t0);
          else if (performance.now() - t0 > 120000) resolve(null);
          else requestAnimationFrame(look);
        };
        look();
      });
    }));
    if (c !== null) table.push(c);
    await sleep(1600);
  }
  const file = path.join(home, 'own-backup.json');
  writeFileSync(file, text);
  for (let i = 0; i < Math.min(n, 3); i++) {
    const started = page.evaluate(() => {
      const input = /** @type {HTMLInputElement} */ (document.querySelector('input[type=file]'));
      const old = new Set(document.querySelectorAll('.qv-msg-ok'));
      return new Promise((resolve) => {
        input.addEventListener(
          'change',
          () => {
            const t0 = performance.now();
            const look = () => {
              const hit = [...document.querySelectorAll('.qv-msg-ok')].find((e) => !old.has(e) && (e.textContent ?? '').startsWith('تم الدمج'));
              if (hit) resolve(performance.now() - t0);
              else if (performance.now() - t0 > 120000) resolve(null);
              else requestAnimationFrame(look);
            };
            look();
          },
          { once: true, capture: true },
        );
      });
    });
    await page.locator('input[type=file]').setInputFiles(file);
    const t = /** @type {number | null} */ (await started);
    if (t !== null) merge.push(t);
    const own = await page.evaluate(() => {
      const last = (/** @type {string} */ n) => performance.getEntriesByName(n).at(-1)?.duration ?? NaN;
      return last('qv-merge-checks') + last('qv-merge-applied');
    });
    if (Number.isFinite(own)) mergeOwn.push(own);
  }
  return [
    ['open settings: نسخ احتياطي', open.length ? open : null],
    ['open settings: إعدادات عامة', general.length ? general : null],
    ['backup: تنزيل نسخة دلوقتي → its message', download.length ? download : null],
    ['backup: نسخ جدول الفواتير → copied', table.length ? table : null],
    ['backup: the document merged into itself (read, checks, before-merge file, merge, report)', merge.length ? merge : null, 'the confirmation answered by the bench'],
    ['backup: the merge itself (parse, checks, first application through up)', mergeOwn.length ? mergeOwn : null],
  ];
}

/** Closes a popup that waits for "إغلاق" (the overdue customers list) so that tabs can be pressed. @param {import('playwright-core').Page} page */
async function closePopups(page) {
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    for (const label of ['إغلاق', 'إغلاق ✕']) w.__benchFind(label)?.click();
  });
}

/** @param {import('playwright-core').CDPSession} cdp */
async function heap(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  /** @param {string} n */
  const get = (n) => metrics.find((m) => m.name === n)?.value ?? 0;
  return { used: get('JSHeapUsedSize'), total: get('JSHeapTotalSize'), script: get('ScriptDuration'), layout: get('LayoutDuration') };
}

// ---------------------------------------------------------------------------------------------
// One size

/**
 * @param {import('playwright-core').Browser} browser
 * @param {'S'|'M'|'L'} size
 */
async function benchSize(browser, size) {
  const end = todayIn(TZ);
  const doc = generateFactory({ size, end, payrollMonth: true, backupDue, stockAndQuotes: true });
  const text = JSON.stringify(doc);
  const home = mkdtempSync(path.join(tmpdir(), 'zelvar-bench-'));
  const root = path.join(home, '.config', 'Zelvar');
  mkdirSync(path.join(root, 'data'), { recursive: true });
  writeFileSync(path.join(root, VERSION_MARKER), '20260101-000000');
  const statePath = path.join(root, 'data', 'state.json');
  writeFileSync(statePath, text);
  console.error(`${size}: ${(text.length / 1e6).toFixed(2)} M characters, ${(Buffer.byteLength(text) / 1e6).toFixed(2)} MB; starting the host`);

  /** @type {Row[]} */
  const rows = [];
  /** @param {string} name @param {number[] | null} xs @param {string} [note] */
  const add = (name, xs, note) => {
    rows.push(xs && xs.length ? { name, ms: median(xs), runs: xs, ...(note ? { note } : {}) } : { name, ms: null, note: note ?? 'n/a' });
    const r = rows[rows.length - 1];
    console.error(`  ${name}: ${r.ms === null ? r.note : r.ms.toFixed(1) + ' ms'}`);
  };

  const { proc, url } = /** @type {{ proc: import('node:child_process').ChildProcess, url: string }} */ (await startHost(home));
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: TZ, locale: 'ar-EG', acceptDownloads: true });
  // a document export opens the customer's chat after its download: nothing leaves the machine
  await context.route(/^https?:\/\/(?!127\.0\.0\.1[:/])/, (r) => r.abort());
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url });
  await context.addInitScript(PAGE_HELPERS);
  await context.addInitScript(OPENINGS_SEED);
  const page = await context.newPage();
  // the store asks before leaving with changes queued: leave, as closing the window would
  page.on('dialog', (d) => void d.accept().catch(() => {}));
  page.setDefaultTimeout(READY_MS[size]);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  let peakUsed = 0, peakTotal = 0;
  const sample = async () => {
    const h = await heap(cdp);
    peakUsed = Math.max(peakUsed, h.used);
    peakTotal = Math.max(peakTotal, h.total);
    return h;
  };
  /** @type {string[]} */
  let tabs = [];
  try {
    // Start: navigation to the tab bar, first with empty browser storage, then reloads.
    await page.goto(url, { waitUntil: 'commit' });
    const first = await waitReady(page, READY_MS[size]);
    add('start, empty storage → main screen', first ? [first.at] : null, first ? undefined : 'n/a (no tab bar)');
    if (backupDue) {
      const at = await page.waitForFunction(() => /** @type {any} */ (window).__benchBackupAt, null, { timeout: READY_MS[size] }).then((h) => h.jsonValue(), () => null);
      add('due backup: its download, after the main screen', first && at ? [Number(at) - first.at] : null, first && at ? undefined : 'n/a (no automatic backup)');
    }
    if (first && profile) await profileStart(page, cdp, size);
    await sample();
    const starts = [], loaded = [];
    if (first) {
      for (let i = 0; i < runs; i++) {
        await page.waitForLoadState('networkidle').catch(() => {});
        await page.reload({ waitUntil: 'commit', timeout: READY_MS[size] });
        const r = await waitReady(page, READY_MS[size]);
        if (!r) break;
        starts.push(r.at);
        loaded.push(await page.evaluate(() => {
          const nav = /** @type {PerformanceNavigationTiming | undefined} */ (performance.getEntriesByType('navigation')[0]);
          return nav ? nav.domContentLoadedEventEnd : NaN;
        }));
        tabs = r.tabs;
        await sample();
      }
    }
    add('start → main screen', starts.length ? starts : null, first ? undefined : 'n/a (no tab bar)');
    add('start → DOMContentLoaded', loaded.filter((x) => x > 0).length ? loaded : null, first ? undefined : 'n/a (no tab bar)');
    // the bootstrap's first push and the start-up corrections go by before anything is timed
    await sleep(2500);
    await page.waitForLoadState('networkidle').catch(() => {});
    if (tabs.length) await closePopups(page);
    // the start-up corrections (monthly discounts, cash repairs) should find nothing to do here
    const startup = await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const d = typeof w.QV_DATA === 'function' ? w.QV_DATA() : null;
      return d ? { next: d.next, mdisc: d.mdisc?.length ?? 0, fixes: d.fixes?.length ?? 0 } : null;
    });
    if (startup && (startup.next !== doc.next || startup.mdisc !== doc.mdisc.length || startup.fixes))
      console.error(`  note: the start changed the document (next ${doc.next} → ${startup.next}, mdisc ${doc.mdisc.length} → ${startup.mdisc}, fixes ${startup.fixes})`);

    // Opening each tab, from the first tab (the first tab from the second one).
    for (const label of TABS) {
      if (!tabs.includes(label)) {
        add(`open tab ${label}`, null, 'n/a (no such tab)');
        continue;
      }
      const from = label === tabs[0] ? tabs[1] : tabs[0];
      if (!from) {
        add(`open tab ${label}`, null, 'n/a (one tab only)');
        continue;
      }
      const xs = [];
      for (let i = 0; i < runs; i++) {
        await page.evaluate((l) => /** @type {any} */ (window).__benchSettle(() => /** @type {any} */ (window).__benchFind(l).click()), from);
        const r = /** @type {Settle} */ (await page.evaluate((l) => /** @type {any} */ (window).__benchSettle(() => /** @type {any} */ (window).__benchFind(l).click()), label));
        xs.push(r.settle);
      }
      add(`open tab ${label}`, xs);
      await sample();
    }
    if (tabs.length) await page.evaluate((l) => /** @type {any} */ (window).__benchSettle(() => /** @type {any} */ (window).__benchFind(l).click()), tabs[0]);

    // The workers tab: a period change, then a time edit, an advance and the salary box.
    for (const [name, xs, note] of await payrollRows(page, cdp, runs)) add(name, xs, note);
    if (tabs.length) await page.evaluate((l) => /** @type {any} */ (window).__benchSettle(() => /** @type {any} */ (window).__benchFind(l).click()), tabs[0]);
    await sample();

    // The start-up corrections, the overdue list and the income statement.
    for (const [name, xs, note] of await salesChecks(page, runs)) add(name, xs, note);
    for (const [name, xs, note] of await incomeRows(page, cdp, runs)) add(name, xs, note);
    if (tabs.length) await page.evaluate((l) => /** @type {any} */ (window).__benchSettle(() => /** @type {any} */ (window).__benchFind(l).click()), tabs[0]);
    await sample();

    // A search in the customers register.
    const search = tabs.includes('العملاء') ? await page.$('input[placeholder="بحث بالاسم أو الموبايل"]') : null;
    if (search) {
      const xs = [];
      let unchanged = 0;
      for (let i = 0; i < runs; i++) {
        await search.evaluate((el) => /** @type {any} */ (window).__benchSettle(() => /** @type {any} */ (window).__benchType(el, '')));
        const r = /** @type {Settle} */ (await search.evaluate((el) => /** @type {any} */ (window).__benchSettle(() => /** @type {any} */ (window).__benchType(el, 'محمد'))));
        xs.push(r.settle);
        if (!r.changed) unchanged++;
      }
      await search.evaluate((el) => /** @type {any} */ (window).__benchSettle(() => /** @type {any} */ (window).__benchType(el, '')));
      add('register search "محمد"', xs, unchanged ? `${unchanged} of ${runs} runs changed nothing on screen` : undefined);
    } else add('register search "محمد"', null, 'n/a (no search field)');
    await sample();

    // The customers tab's sub-screens: the invoice list, and the statement of the biggest customer.
    for (const [name, xs, note] of await subScreens(page, doc, runs)) add(name, xs, note);
    await sample();

    // One keystroke in an invoice line, for the customer with the most invoices.
    add('invoice line keystroke', ...(await invoiceKeystroke(page, doc, runs)));
    await sample();

    // The suppliers tab: each sub-screen, the biggest supplier's card, a purchase line and the
    // list filter; the sales-side items report, its keystroke, party and date changes, and the
    // busiest item's movement table.
    for (const [name, xs, note] of await supplierRows(page, doc, runs)) add(name, xs, note);
    await sample();

    // Customer returns and sales statements: opening each, choosing a party and an item on the
    // return form, and a keystroke in its quantity.
    for (const [name, xs, note] of await returnRows(page, doc, runs)) add(name, xs, note);
    await sample();

    // The stock tab: one keystroke in a count box.
    add('stock: count keystroke', ...(await stockKeystroke(page, runs)));
    if (tabs.length) await page.evaluate((l) => /** @type {any} */ (window).__benchSettle(() => /** @type {any} */ (window).__benchFind(l).click()), tabs[0]);
    await sample();

    // The treasury: a search keystroke, a method, custodian and date change, scrolling to the
    // oldest row, a saved movement, and a custodian rename from the settings card.
    for (const [name, xs, note] of await treasuryRows(page, runs)) add(name, xs, note);
    await sample();

    // The spreadsheet import: a 10,000-row LibreOffice workbook and a CSV, picked to preview,
    // and one confirm (undone after each run).
    for (const [name, xs, note] of await importRows(page, doc, runs)) add(name, xs, note);
    await sample();

    // One edit through `up`: the call itself, the screen settling after it, and its script time.
    // back on the register, whose first row shows the customer that the edit renames
    await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      w.__benchFind('العملاء')?.click();
      w.__benchFind('إضافة عميل')?.click();
    });
    await sleep(300);
    const hasUp = await page.evaluate(() => typeof (/** @type {any} */ (window).QV_SET) === 'function');
    const target = doc.customers[0].id;
    if (hasUp) {
      const calls = [], settles = [], scripts = [];
      let unchanged = 0;
      for (let i = 0; i < runs; i++) {
        const before = await heap(cdp);
        // a new name for the first customer: the register's first row shows it
        const r = /** @type {Settle} */ (await page.evaluate(([id, n]) => {
          const w = /** @type {any} */ (window);
          return w.__benchSettle(() => w.QV_SET((/** @type {any} */ d) => ({ ...d, customers: d.customers.map((/** @type {any} */ c) => (c.id === id ? { ...c, name: `${String(c.name).replace(/ \d+$/, '')} ${n}` } : c)) })));
        }, [target, i]));
        const after = await heap(cdp);
        calls.push(r.sync);
        settles.push(r.settle);
        if (!r.changed) unchanged++;
        scripts.push((after.script - before.script + after.layout - before.layout) * 1000);
      }
      add('edit: up() call', calls);
      add('edit: screen settled', settles, unchanged ? `${unchanged} of ${runs} runs changed nothing on screen` : undefined);
      add('edit: script + layout (CDP)', scripts, 'all script in the window, page timers included');
    } else {
      add('edit: up() call', null, 'n/a (no QV_SET)');
    }
    await sample();

    // The save road: up → the store's write → quillSave answered, both quiet timers skipped.
    add(...(await saveRoad(page, statePath, target, runs, hasUp)));
    await sample();
    add(...(await autosaveTask(page, statePath, target, runs)));
    await sample();

    // The backup screen: opening it, a download, the invoice table, the document merged into itself.
    for (const [name, xs, note] of await backupScreens(page, text, home, runs)) add(name, xs, note);
    await sample();

    // Floors, in the same page: parse, stringify, one localStorage.setItem, one quillSave.
    const floors = await page.evaluate(async ([key, n]) => {
      const w = /** @type {any} */ (window);
      const stored = localStorage.getItem(key);
      const t = stored ?? w.__quillInit ?? '';
      /** @param {() => unknown} fn */
      const time = (fn) => { const a = performance.now(); fn(); return performance.now() - a; };
      const parse = [], stringify = [], set = [], save = [];
      let obj = null;
      // parse and stringify are cheap and every ratio rests on parse: more runs
      for (let i = 0; i < Math.max(n, 9); i++) parse.push(time(() => (obj = JSON.parse(t))));
      // with the parsed document alive: what one copy of it costs on the heap
      const heapWithCopy = w.performance.memory?.usedJSHeapSize ?? 0;
      for (let i = 0; i < Math.max(n, 9); i++) stringify.push(time(() => JSON.stringify(obj)));
      let quota = '';
      for (let i = 0; i < n && !quota; i++) {
        try {
          // The document key when it holds the document (same bytes back), else a probe key.
          if (stored === t) set.push(time(() => localStorage.setItem(key, t)));
          else set.push(time(() => localStorage.setItem('qv-bench-probe', t)));
        } catch (e) {
          quota = e instanceof DOMException && e.name === 'QuotaExceededError' ? 'over quota' : String(e);
        } finally {
          if (stored !== t) localStorage.removeItem('qv-bench-probe');
        }
      }
      if (typeof w.quillSave === 'function') {
        for (let i = 0; i < n; i++) {
          const a = performance.now();
          await w.quillSave(t);
          save.push(performance.now() - a);
        }
      }
      return { chars: t.length, inStorage: stored === t, parse, stringify, set, quota, save, hasSave: typeof w.quillSave === 'function', heapWithCopy };
    }, [DOC_KEY, runs]);
    add('floor: JSON.parse', floors.parse);
    add('floor: JSON.stringify', floors.stringify);
    add('floor: localStorage.setItem', floors.quota ? null : floors.set, floors.quota || undefined);
    add('floor: host save (quillSave POST → state.json)', floors.hasSave ? floors.save : null, floors.hasSave ? undefined : 'n/a (no quillSave)');
    await sample();
    // The floors' own parsed copies (and their garbage) are the bench's, not the page's: kept
    // apart from the page's peak.
    const floorHeap = floors.heapWithCopy;
    const saved = readFileSync(statePath, 'utf8');
    if (floors.hasSave && saved.length !== floors.chars) console.error(`  warning: state.json holds ${saved.length} characters after the floor saves, the page sent ${floors.chars}`);

    const parse = rows.find((r) => r.name === 'floor: JSON.parse')?.ms ?? null;
    // What the page holds once its garbage is gone: the document's copies and the page itself.
    await cdp.send('HeapProfiler.collectGarbage').catch(() => {});
    const collected = (await heap(cdp)).used;
    return {
      size, end, chars: text.length, bytes: Buffer.byteLength(text), counts: collectionSizes(doc), tabs,
      storageHoldsDocument: floors.inStorage,
      heap: { peakUsedMB: peakUsed / 1e6, peakTotalMB: peakTotal / 1e6, perDocumentMB: peakUsed / Buffer.byteLength(text), withFloorCopiesMB: floorHeap / 1e6,
        afterCollectionMB: collected / 1e6, afterCollectionPerDocument: collected / Buffer.byteLength(text) },
      rows: rows.map((r) => ({ ...r, ratio: r.ms !== null && parse ? r.ms / parse : null })),
    };
  } finally {
    await context.close().catch(() => {});
    await stopHost(proc);
    rmSync(home, { recursive: true, force: true });
  }
}

/**
 * --profile: one more start under the CPU profiler, kept as bench/results/<size>-start-<time>.cpuprofile
 * (Chromium's DevTools open it); the functions with the most own time are printed.
 * @param {import('playwright-core').Page} page
 * @param {import('playwright-core').CDPSession} cdp
 * @param {'S'|'M'|'L'} size
 */
async function profileStart(page, cdp, size) {
  await page.waitForLoadState('networkidle').catch(() => {});
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
  await cdp.send('Profiler.start');
  await page.reload({ waitUntil: 'commit', timeout: READY_MS[size] });
  await waitReady(page, READY_MS[size]);
  await sleep(1000);
  const { profile: prof } = await cdp.send('Profiler.stop');
  await cdp.send('Profiler.disable');
  const dir = path.join(HERE, 'results');
  mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `${size}-start-${new Date().toISOString().replace(/[:.]/g, '-')}.cpuprofile`);
  writeFileSync(file, JSON.stringify(prof));
  /** @type {Map<number, number>} */
  const hits = new Map();
  const gaps = prof.timeDeltas ?? [];
  (prof.samples ?? []).forEach((id, i) => hits.set(id, (hits.get(id) ?? 0) + (gaps[i] ?? 0)));
  /** @type {Map<string, number>} */
  const own = new Map();
  for (const n of prof.nodes) {
    const f = n.callFrame;
    const key = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}`;
    own.set(key, (own.get(key) ?? 0) + (hits.get(n.id) ?? 0) / 1000);
  }
  const top = [...own.entries()].sort((a, b) => b[1] - a[1]).slice(0, 12);
  console.error(`  profile of one start: ${path.relative(process.cwd(), file)}; most own time:`);
  for (const [k, ms] of top) console.error(`    ${ms.toFixed(0).padStart(7)} ms  ${k}`);
}

/**
 * @param {import('playwright-core').Page} page
 * @param {ReturnType<typeof generateFactory>} doc
 * @param {number} n
 * @returns {Promise<[number[] | null, (string | undefined)?]>}
 */
/**
 * Opening "الفواتير السابقة" from the register, and the statement of the customer with the most
 * invoices (typed by code) until it has drawn every row.
 * @param {import('playwright-core').Page} page
 * @param {any} doc
 * @param {number} n
 * @returns {Promise<[string, number[] | null, string?][]>}
 */
/**
 * The start-up corrections on the page's document: with nothing due (the same arrays as the last
 * run, and after an invoice changed), with its last three months of monthly discounts taken away,
 * and the overdue list. Timed in the page with its own functions (`__qvHooks`).
 * @param {import('playwright-core').Page} page
 * @param {number} n
 * @returns {Promise<[string, number[] | null, string?][]>}
 */
async function salesChecks(page, n) {
  const names = ['corrections, nothing due', 'corrections, nothing due after an invoice edit', 'corrections, three months due', 'overdue customers list'];
  const r = await page.evaluate((runs) => {
    const w = /** @type {any} */ (window);
    const hooks = w.__qvHooks;
    const doc = typeof w.QV_DATA === 'function' ? w.QV_DATA() : null;
    if (!hooks || !doc) return null;
    const now = new Date();
    const today = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
    const at = now.toISOString();
    const run = (/** @type {any} */ d) => hooks.corrections.reduce((/** @type {any} */ x, /** @type {any} */ f) => f(x, today, at), d);
    /** @param {() => void} fn */
    const time = (fn) => { const a = performance.now(); fn(); return performance.now() - a; };
    const idle = [], edited = [], due = [], overdue = [];
    let same = true;
    run(doc);
    for (let i = 0; i < runs; i++) idle.push(time(() => { same = same && run(doc) === doc; }));
    for (let i = 0; i < runs; i++) {
      const d = { ...doc, invoices: doc.invoices.map((/** @type {any} */ x, /** @type {number} */ k) => (k === 0 ? { ...x, note: 'bench ' + i } : x)) };
      edited.push(time(() => { same = same && run(d) === d; }));
    }
    const month = (/** @type {number} */ back) => { const t = new Date(now.getFullYear(), now.getMonth() - back, 1); return `${t.getFullYear()}-${String(t.getMonth() + 1).padStart(2, '0')}`; };
    const cutoff = month(3);
    let added = 0;
    for (let i = 0; i < runs; i++) {
      const d = { ...doc, mdisc: (doc.mdisc ?? []).filter((/** @type {any} */ m) => m.month < cutoff) };
      let out = d;
      due.push(time(() => { out = run(d); }));
      added = (out.mdisc?.length ?? 0) - d.mdisc.length;
    }
    for (let i = 0; i < runs; i++) overdue.push(time(() => hooks.overdue(doc, today)));
    return { idle, edited, due, overdue, same, added, listed: hooks.overdue(doc, today).length };
  }, n);
  if (!r) return names.map((name) => /** @type {[string, null, string]} */ ([name, null, 'n/a (no __qvHooks or QV_DATA)']));
  return [
    [names[0], r.idle, r.same ? undefined : 'changed the document'],
    [names[1], r.edited],
    [names[2], r.due, `${r.added} discounts added`],
    [names[3], r.overdue, `${r.listed} customers listed`],
  ];
}

/**
 * The income statement: "السنة", a five-year period, and the cost basis switched (script, CDP).
 * @param {import('playwright-core').Page} page
 * @param {import('playwright-core').CDPSession} cdp
 * @param {number} n
 * @returns {Promise<[string, number[] | null, string?][]>}
 */
async function incomeRows(page, cdp, n) {
  const names = ['income: "السنة"', 'income: five-year period', 'income: switch the cost basis, script'];
  /** @param {string} label */
  const press = (label) =>
    page.evaluate((l) => {
      const w = /** @type {any} */ (window);
      const el = w.__benchFind(l);
      return el ? /** @type {Promise<Settle>} */ (w.__benchSettle(() => el.click())) : null;
    }, label);
  if (!(await press('قائمة الدخل'))) return names.map((name) => /** @type {[string, null, string]} */ ([name, null, 'n/a (no income statement tab)']));
  const year = [], five = [], basis = [];
  for (let i = 0; i < n; i++) {
    await press('هذا الشهر');
    const r = await press('السنة');
    if (!r) break;
    year.push(r.settle);
  }
  for (let i = 0; i < n; i++) {
    await press('هذا الشهر');
    const r = /** @type {Settle | null} */ (await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const box = document.querySelector('.qv-is-controls input[type="date"]');
      if (!box) return null;
      const t = new Date();
      const from = `${t.getFullYear() - 5}-${String(t.getMonth() + 1).padStart(2, '0')}-01`;
      return w.__benchSettle(() => w.__benchType(box, from));
    }));
    if (!r) break;
    five.push(r.settle);
  }
  for (let i = 0; i < n; i++) {
    const before = await heap(cdp);
    const r = await press(i % 2 ? 'سعر الشراء' : 'المشتريات');
    const after = await heap(cdp);
    if (!r) break;
    basis.push((after.script - before.script + after.layout - before.layout) * 1000);
  }
  await press('سعر الشراء');
  return [
    [names[0], year.length ? year : null, year.length ? undefined : 'n/a (no "السنة")'],
    [names[1], five.length ? five : null, five.length ? 'five years and a part month' : 'n/a (no date box)'],
    [names[2], basis.length ? basis : null, basis.length ? 'over a five-year period; all script in the window' : 'n/a (no basis buttons)'],
  ];
}

/**
 * The workers tab of the current month: the period changed by its month buttons (until the page
 * is quiet), and the script (CDP) of one time edit, one advance and one salary box press.
 * @param {import('playwright-core').Page} page
 * @param {import('playwright-core').CDPSession} cdp
 * @param {number} n
 * @returns {Promise<[string, number[] | null, string?][]>}
 */
/**
 * @param {import('playwright-core').Page} page
 * @param {any} doc
 * @param {number} n
 * @returns {Promise<[string, number[] | null, string?][]>}
 */
async function supplierRows(page, doc, n) {
  /** @type {[string, number[] | null, string?][]} */
  const rows = [];
  /** @param {string} label @param {string} [scope] */
  const press = (label, scope) =>
    page.evaluate(([l, sc]) => {
      const w = /** @type {any} */ (window);
      const el = w.__benchFind(l, sc ? document.querySelector(sc) ?? undefined : undefined);
      return el ? /** @type {Promise<Settle>} */ (w.__benchSettle(() => el.click())) : null;
    }, [label, scope ?? '']);
  /** @param {string} sel @param {string} value */
  const typeIn = (sel, value) =>
    page.evaluate(([q, v]) => {
      const w = /** @type {any} */ (window);
      const el = document.querySelector(q);
      return el ? /** @type {Promise<Settle>} */ (w.__benchSettle(() => w.__benchType(el, v))) : null;
    }, [sel, value]);
  const subs = ['إضافة مورد', 'فاتورة جديدة', 'الفواتير السابقة', 'كشف حساب المورد', 'تقارير الأصناف'];
  if (!(await press('الموردين'))) return [...subs.map((l) => /** @type {[string, null, string]} */ ([`suppliers: open ${l}`, null, 'n/a (no suppliers tab)']))];
  for (const label of subs) {
    const xs = [];
    for (let i = 0; i < n; i++) {
      await press(label === 'إضافة مورد' ? 'فاتورة جديدة' : 'إضافة مورد', '.qv-s-subs');
      const r = await press(label, '.qv-s-subs');
      if (!r) break;
      xs.push(r.settle);
    }
    rows.push([`suppliers: open ${label}`, xs.length ? xs : null]);
  }
  // the supplier with the most purchases, found by the register's search and opened
  const counts = new Map();
  for (const p of doc.purchases) counts.set(p.suppId, (counts.get(p.suppId) ?? 0) + 1);
  const [bigId, bigCount] = [...counts.entries()].sort((a, b) => b[1] - a[1])[0] ?? [];
  const big = doc.suppliers.find((/** @type {any} */ x) => x.id === bigId);
  const at = doc.suppliers.indexOf(big);
  await press('إضافة مورد', '.qv-s-subs');
  const card = [];
  if (big) {
    await typeIn('input[placeholder="بحث بالاسم أو الموبايل"]', String(big.name));
    for (let i = 0; i < n; i++) {
      const open = await page.evaluate((name) => {
        const w = /** @type {any} */ (window);
        const btn = [...document.querySelectorAll('.qv-s-cust-btn')].find((b) => b.querySelector('b')?.textContent === name);
        return btn ? /** @type {Promise<Settle>} */ (w.__benchSettle(() => /** @type {HTMLElement} */ (btn).click())) : null;
      }, String(big.name));
      if (!open) break;
      card.push(open.settle);
      // closed again for the next run
      await page.evaluate((name) => {
        const w = /** @type {any} */ (window);
        const btn = [...document.querySelectorAll('.qv-s-cust-btn')].find((b) => b.querySelector('b')?.textContent === name);
        return btn ? w.__benchSettle(() => /** @type {HTMLElement} */ (btn).click()) : null;
      }, String(big.name));
    }
  }
  rows.push([`suppliers: biggest supplier's card (${bigCount ?? 0} purchases)`, card.length ? card : null]);
  // one keystroke in a purchase line, the biggest supplier chosen
  await press('فاتورة جديدة', '.qv-s-subs');
  const keys = [];
  const item = doc.types.find((/** @type {any} */ t) => t.code !== undefined);
  if (big && item && (await typeIn('input[aria-label="كود المورد"]', String(big.code ?? at + 1)))) {
    await typeIn('[data-line="0"] input[data-field="code"]', String(item.code));
    for (let i = 0; i < n; i++) {
      const r = await typeIn('[data-line="0"] input[data-field="qty"]', String(10 + i));
      if (!r) break;
      keys.push(r.settle);
    }
    await press('مسح الكل');
  }
  rows.push(['purchase line keystroke', keys.length ? keys : null, keys.length ? undefined : 'n/a (no purchase editor)']);
  await press('الفواتير السابقة', '.qv-s-subs');
  const filter = [];
  for (let i = 0; i < n; i++) {
    const r = await typeIn('input[aria-label="مورد / كود / رقم فاتورة"]', i % 2 ? '1' : '12');
    if (!r) break;
    filter.push(r.settle);
  }
  await typeIn('input[aria-label="مورد / كود / رقم فاتورة"]', '');
  rows.push(['purchase list filter keystroke', filter.length ? filter : null]);
  await press('إضافة مورد', '.qv-s-subs');

  // the sales side of the items report
  await press('العملاء');
  const report = [];
  for (let i = 0; i < n; i++) {
    await press('إضافة عميل', '.qv-s-subs');
    const r = await press('تقارير الأصناف', '.qv-s-subs');
    if (!r) break;
    report.push(r.settle);
  }
  rows.push(['items report (sales) open', report.length ? report : null, report.length ? undefined : 'n/a (no items report)']);
  const names = new Map();
  for (const inv of doc.invoices) for (const l of inv.lines ?? []) names.set(l.dens, (names.get(l.dens) ?? 0) + 1);
  for (const p of doc.purchases) for (const it of p.items ?? []) names.set(it.name, (names.get(it.name) ?? 0) + 1);
  const [busy, moves] = [...names.entries()].sort((a, b) => b[1] - a[1])[0] ?? [];
  const itemKeys = [];
  for (let i = 0; i < n && report.length; i++) {
    const r = await typeIn('input[aria-label="اسم الصنف"]', String(busy).slice(0, i % 2 ? 2 : 3));
    if (!r) break;
    itemKeys.push(r.settle);
  }
  rows.push(['items report: keystroke in اسم الصنف', itemKeys.length ? itemKeys : null]);
  await typeIn('input[aria-label="اسم الصنف"]', '');
  const partyChange = [];
  const cust = doc.customers[0];
  for (let i = 0; i < n && report.length; i++) {
    const r = await typeIn('input[aria-label="عميل / كود (اختياري)"]', i % 2 ? '' : String(cust.name));
    if (!r) break;
    partyChange.push(r.settle);
  }
  await typeIn('input[aria-label="عميل / كود (اختياري)"]', '');
  rows.push(['items report: party change', partyChange.length ? partyChange : null]);
  const dateChange = [];
  for (let i = 0; i < n && report.length; i++) {
    const r = await typeIn('input[aria-label="من تاريخ"]', i % 2 ? '' : String(doc.invoices[Math.floor(doc.invoices.length / 2)]?.date ?? ''));
    if (!r) break;
    dateChange.push(r.settle);
  }
  await typeIn('input[aria-label="من تاريخ"]', '');
  rows.push(['items report: date change', dateChange.length ? dateChange : null]);
  const table = [];
  for (let i = 0; i < n && report.length; i++) {
    const open = await page.evaluate((name) => {
      const w = /** @type {any} */ (window);
      const row = [...document.querySelectorAll('tr.qv-ir-row')].find((r) => r.querySelector('td')?.textContent === name);
      return row ? /** @type {Promise<Settle>} */ (w.__benchSettle(() => /** @type {HTMLElement} */ (row).click())) : null;
    }, String(busy));
    if (!open) break;
    table.push(open.settle);
    await page.evaluate((name) => {
      const w = /** @type {any} */ (window);
      const row = [...document.querySelectorAll('tr.qv-ir-row')].find((r) => r.querySelector('td')?.textContent === name);
      return row ? w.__benchSettle(() => /** @type {HTMLElement} */ (row).click()) : null;
    }, String(busy));
  }
  rows.push([`busiest item's movement table (${moves ?? 0} lines)`, table.length ? table : null]);
  await press('إضافة عميل', '.qv-s-subs');
  return rows;
}

/**
 * @param {import('playwright-core').Page} page
 * @param {number} n
 * @returns {Promise<[number[] | null, string?]>}
 */
async function stockKeystroke(page, n) {
  const open = await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    const tab = w.__benchFind('المخزن');
    return tab ? w.__benchSettle(() => tab.click()) : null;
  });
  if (!open) return [null, 'n/a (no stock tab)'];
  const xs = [];
  for (let i = 0; i < n; i++) {
    const r = /** @type {Settle | null} */ (await page.evaluate((v) => {
      const w = /** @type {any} */ (window);
      const box = document.querySelector('input[aria-label^="الجرد "]');
      return box ? w.__benchSettle(() => w.__benchType(box, v)) : null;
    }, String(100 + i)));
    if (!r) break;
    xs.push(r.settle);
  }
  return [xs.length ? xs : null, xs.length ? undefined : 'n/a (no count box)'];
}

/**
 * @param {import('playwright-core').Page} page
 * @param {any} doc
 * @param {number} n
 * @returns {Promise<[string, number[] | null, string?][]>}
 */
async function returnRows(page, doc, n) {
  /** @param {string} label @param {string} [scope] */
  const press = (label, scope) =>
    page.evaluate(([l, sc]) => {
      const w = /** @type {any} */ (window);
      const el = w.__benchFind(l, sc ? document.querySelector(sc) ?? undefined : undefined);
      return el ? /** @type {Promise<Settle>} */ (w.__benchSettle(() => el.click())) : null;
    }, [label, scope ?? '']);
  /** @param {string} sel @param {string} value */
  const choose = (sel, value) =>
    page.evaluate(([q, v]) => {
      const w = /** @type {any} */ (window);
      const el = /** @type {HTMLSelectElement | null} */ (document.querySelector(q));
      if (!el) return null;
      return /** @type {Promise<Settle>} */ (w.__benchSettle(() => {
        Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')?.set?.call(el, v);
        el.dispatchEvent(new Event('change', { bubbles: true }));
      }));
    }, [sel, value]);
  /** @type {[string, number[] | null, string?][]} */
  const rows = [];
  if (!(await press('العملاء'))) return [['open مرتجع عميل', null, 'n/a (no customers tab)']];
  for (const label of ['مرتجع عميل', 'بيان بيع']) {
    const xs = [];
    for (let i = 0; i < n; i++) {
      await press('إضافة عميل', '.qv-s-subs');
      const r = await press(label, '.qv-s-subs');
      if (!r) break;
      xs.push(r.settle);
    }
    rows.push([`open ${label}`, xs.length ? xs : null, xs.length ? undefined : 'n/a (no such sub-screen)']);
  }
  await press('مرتجع عميل', '.qv-s-subs');
  const counts = new Map();
  for (const i of doc.invoices) counts.set(i.custId, (counts.get(i.custId) ?? 0) + 1);
  const [bigId] = [...counts.entries()].sort((a, b) => b[1] - a[1])[0] ?? [];
  const parties = [], picks = [], keys = [];
  for (let i = 0; i < n; i++) {
    const r = await choose('select[aria-label="اختر العميل"]', String(i % 2 ? doc.customers[0].id : bigId));
    if (!r) break;
    parties.push(r.settle);
    const it = await choose('[data-line="0"] select[aria-label="الصنف"]', String(doc.types[i % doc.types.length].id));
    if (it) picks.push(it.settle);
    const q = await page.evaluate((v) => {
      const w = /** @type {any} */ (window);
      const box = document.querySelector('[data-line="0"] input[aria-label="الكمية"]');
      return box ? w.__benchSettle(() => w.__benchType(box, v)) : null;
    }, String(i + 1));
    if (q) keys.push(q.settle);
  }
  rows.push(['return: choose a customer', parties.length ? parties : null]);
  rows.push(['return: choose an item', picks.length ? picks : null]);
  rows.push(['return: quantity keystroke', keys.length ? keys : null]);
  await press('إضافة عميل', '.qv-s-subs');
  return rows;
}

async function payrollRows(page, cdp, n) {
  const names = ['payroll: change period (month buttons)', 'payroll: time edit, script', 'payroll: advance, script', 'payroll: salary box, script'];
  const none = (/** @type {string} */ why) => names.map((name) => /** @type {[string, null, string]} */ ([name, null, why]));
  /** @param {string} label */
  const press = (label) =>
    page.evaluate((l) => {
      const w = /** @type {any} */ (window);
      const el = w.__benchFind(l);
      return el ? /** @type {Promise<Settle>} */ (w.__benchSettle(() => el.click())) : null;
    }, label);
  if (!(await press('العاملين'))) return none('n/a (no workers tab)');
  /** @type {[string, number[] | null, string?][]} */
  const rows = [];
  const period = [];
  for (let i = 0; i < n; i++) {
    const back = await press('› الشهر السابق');
    const ahead = await press('الشهر التالي ‹');
    if (!back || !ahead) break;
    period.push(back.settle, ahead.settle);
  }
  rows.push([names[0], period.length ? period : null, period.length ? 'previous and next month, each' : 'n/a (no month buttons)']);
  /** Script and layout seconds of the page around `act`, which settles the page. @param {() => Promise<unknown>} act */
  const scripted = async (act) => {
    const before = await heap(cdp);
    const ok = await act();
    const after = await heap(cdp);
    return ok ? (after.script - before.script + after.layout - before.layout) * 1000 : null;
  };
  await press('الحضور والانصراف');
  const edits = [];
  for (let i = 0; i < n; i++) {
    const ms = await scripted(() =>
      page.evaluate((v) => {
        const w = /** @type {any} */ (window);
        const box = document.querySelector('input.qv-pr-time');
        return box ? w.__benchSettle(() => w.__benchType(box, v)) : null;
      }, i % 2 ? '08:45' : '08:30'),
    );
    if (ms === null) break;
    edits.push(ms);
  }
  rows.push([names[1], edits.length ? edits : null, edits.length ? 'all script in the window, page timers included' : 'n/a (no time box)']);
  await press('الحضور والانصراف');
  const advances = [];
  for (let i = 0; i < n; i++) {
    const typed = await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const box = document.querySelector('.qv-pr-slipcard input[placeholder="سلفة"]');
      if (!box) return false;
      w.__benchType(box, '100');
      return true;
    });
    if (!typed) break;
    await sleep(50);
    const ms = await scripted(() =>
      page.evaluate(() => {
        const w = /** @type {any} */ (window);
        const card = document.querySelector('.qv-pr-slipcard');
        const button = card ? w.__benchFind('+ سلفة', card) : null;
        return button ? w.__benchSettle(() => button.click()) : null;
      }),
    );
    if (ms === null) break;
    advances.push(ms);
  }
  rows.push([names[2], advances.length ? advances : null, advances.length ? undefined : 'n/a (no advance box)']);
  const boxes = [];
  for (let i = 0; i < n; i++) {
    const ms = await scripted(() =>
      page.evaluate(() => {
        const w = /** @type {any} */ (window);
        const box = [...document.querySelectorAll('.qv-pr-salbox input[type="checkbox"]')].find((b) => !(/** @type {HTMLInputElement} */ (b).disabled));
        return box ? w.__benchSettle(() => /** @type {HTMLInputElement} */ (box).click()) : null;
      }),
    );
    if (ms === null) break;
    boxes.push(ms);
  }
  rows.push([names[3], boxes.length ? boxes : null, boxes.length ? 'ticked and unticked in turn' : 'n/a (no salary box)']);
  return rows;
}

async function subScreens(page, doc, n) {
  const counts = new Map();
  for (const i of doc.invoices) counts.set(i.custId, (counts.get(i.custId) ?? 0) + 1);
  const [bigId, bigCount] = [...counts.entries()].sort((a, b) => b[1] - a[1])[0] ?? [];
  const big = doc.customers.find((/** @type {any} */ c) => c.id === bigId);
  const statementName = 'statement of the biggest customer';
  /** @param {string} label */
  const press = (label) =>
    page.evaluate((l) => {
      const w = /** @type {any} */ (window);
      const el = w.__benchFind(l);
      return el ? /** @type {Promise<Settle>} */ (w.__benchSettle(() => el.click())) : null;
    }, label);
  const home = await press('العملاء');
  if (!home) return [['open previous invoices', null, 'n/a (no customers tab)'], [statementName, null, 'n/a (no customers tab)']];
  /** @type {[string, number[] | null, string?][]} */
  const rows = [];
  const list = [];
  for (let i = 0; i < n; i++) {
    await press('إضافة عميل');
    const r = await press('الفواتير السابقة');
    if (!r) break;
    list.push(r.settle);
  }
  rows.push(['open previous invoices', list.length ? list : null, list.length ? undefined : 'n/a (no invoice list)']);
  const st = [];
  const changes = [];
  for (let i = 0; i < n; i++) {
    await press('إضافة عميل');
    if (!(await press('كشف حساب العميل'))) break;
    // The code typed, then (as soon as the first rows show) a jump to the end: done when the
    // last row is on screen with the closing balance.
    const r = /** @type {{ ms: number, rows: number } | null} */ (await page.evaluate((code) => new Promise((resolve) => {
      const w = /** @type {any} */ (window);
      const box = /** @type {HTMLInputElement | null} */ (document.querySelector('input.qv-s-code[placeholder="كود العميل"]'));
      if (!box) return resolve(null);
      const t0 = performance.now();
      w.__benchType(box, String(code));
      let jumped = false;
      const tick = () => {
        const d = document.querySelector('.qv-stcap.qv-stx');
        const lines = Number(d?.getAttribute('data-lines') ?? -1);
        if (d && lines >= 0 && !jumped && d.querySelector('tbody tr')) {
          jumped = true;
          window.scrollTo(0, document.documentElement.scrollHeight);
        }
        const last = lines > 0 ? d?.querySelector(`tr[data-row="${lines - 1}"]`) : null;
        if (jumped && (last || lines === 0)) {
          requestAnimationFrame(() => resolve({ ms: performance.now() - t0, rows: document.querySelectorAll('.qv-stx tbody tr').length }));
          return;
        }
        if (performance.now() - t0 > 60000) return resolve(null);
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }), big?.code ?? 1));
    if (!r) break;
    st.push(r.ms);
    // A change on the screen: a from date, then none again.
    const c = /** @type {Settle | null} */ (await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const from = /** @type {HTMLInputElement | null} */ (document.querySelector('.qv-st-screen input[type="date"]'));
      return from ? w.__benchSettle(() => w.__benchType(from, '2025-01-01')) : null;
    }));
    if (c) changes.push(c.settle);
    await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const from = document.querySelector('.qv-st-screen input[type="date"]');
      if (from) w.__benchType(from, '');
    });
  }
  rows.push([statementName + ': usable to its last row', st.length ? st : null, st.length ? `${bigCount ?? 0} invoices; code typed → last row on screen` : 'n/a (no statement screen)']);
  rows.push(['statement: a from date set', changes.length ? changes : null, changes.length ? undefined : 'n/a (no date input)']);
  rows.push(await statementPdf(page));
  await press('إضافة عميل');
  return rows;
}

/**
 * The PDF of the statement on screen (the biggest customer's), page by page: time per page and
 * the longest task while it is made (long-task timing).
 * @param {import('playwright-core').Page} page
 * @returns {Promise<[string, number[] | null, string?]>}
 */
async function statementPdf(page) {
  const name = 'statement PDF: per page';
  const button = page.getByRole('button', { name: 'إرسال PDF' });
  if (!(await button.count())) return [name, null, 'n/a (no send bar)'];
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.__benchLong = [];
    w.__benchLongObs?.disconnect();
    w.__benchLongObs = new PerformanceObserver((l) => { for (const e of l.getEntries()) w.__benchLong.push(e.duration); });
    w.__benchLongObs.observe({ type: 'longtask' });
  });
  const t0 = Date.now();
  const [d] = await Promise.all([page.waitForEvent('download', { timeout: 600_000 }), button.first().click()]);
  const ms = Date.now() - t0;
  const file = await d.path();
  const pages = file ? Number(/\/Type\s*\/Pages[^>]*\/Count\s+(\d+)/.exec(readFileSync(file, 'latin1'))?.[1] ?? 0) : 0;
  const longest = await page.evaluate(() => Math.max(0, .../** @type {number[]} */ (/** @type {any} */ (window).__benchLong)));
  if (!pages) return [name, null, 'n/a (no pages in the file)'];
  return [name, [ms / pages], `${pages} pages in ${(ms / 1000).toFixed(1)} s; longest task ${longest.toFixed(0)} ms`];
}

/**
 * The treasury tab's work: filters (settle of one change, each back to none between runs), the
 * frame after scrolling to the oldest row, the screen after a saved cashbook movement, and a
 * custodian renamed from "المسؤولون عن الخزنة" (there and back).
 * @param {import('playwright-core').Page} page
 * @param {number} n
 * @returns {Promise<[string, number[] | null, string?][]>}
 */
async function treasuryRows(page, n) {
  const names = ['treasury search keystroke', 'treasury method filter', 'treasury custodian filter', 'treasury date filter', 'treasury scroll to the oldest row (frame)', 'treasury: screen settled after a saved movement', 'custodian rename (settings)'];
  const opened = await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    const tab = w.__benchFind('الخزنة');
    if (!tab) return false;
    tab.click();
    return true;
  });
  if (!opened) return names.map((x) => [x, null, 'n/a (no treasury tab)']);
  await page.waitForSelector('.qv-t-row', { timeout: 60_000 }).catch(() => {});
  await sleep(300);
  /** @type {[string, number[] | null, string?][]} */
  const rows = [];
  /**
   * One control changed to `value` and back to `none`, timed on the change only.
   * @param {string} name @param {string} sel @param {string} value @param {string} none
   */
  const control = async (name, sel, value, none) => {
    const xs = [];
    let unchanged = 0;
    for (let i = 0; i < n; i++) {
      const r = /** @type {Settle | null} */ (await page.evaluate(([s, v]) => {
        const w = /** @type {any} */ (window);
        const el = /** @type {HTMLInputElement | HTMLSelectElement | null} */ (document.querySelector(s));
        if (!el) return null;
        el.focus();
        return w.__benchSettle(() => {
          if (el instanceof HTMLSelectElement) {
            el.value = v;
            el.dispatchEvent(new Event('change', { bubbles: true }));
          } else w.__benchType(el, v);
        });
      }, [sel, value]));
      if (!r) return rows.push([name, null, 'n/a (no such control)']);
      xs.push(r.settle);
      if (!r.changed) unchanged++;
      await page.evaluate(([s, v]) => {
        const w = /** @type {any} */ (window);
        const el = /** @type {HTMLInputElement | HTMLSelectElement} */ (document.querySelector(s));
        return w.__benchSettle(() => {
          if (el instanceof HTMLSelectElement) {
            el.value = v;
            el.dispatchEvent(new Event('change', { bubbles: true }));
          } else w.__benchType(el, v);
        });
      }, [sel, none]);
    }
    rows.push([name, xs, unchanged ? `${unchanged} of ${n} runs changed nothing on screen` : 'until the rows are drawn']);
  };
  await control(names[0], 'input.qv-t-search', 'سلفة', '');
  await control(names[1], 'select[aria-label="طريقة الدفع"]', 'cheque', '');
  await control(names[2], 'select[aria-label="المسؤول"]', 'ناجي', '');
  await control(names[3], 'input[aria-label="من تاريخ"]', new Date(Date.now() - 200 * 86400e3).toISOString().slice(0, 10), '');

  const frames = [];
  for (let i = 0; i < n; i++) {
    await page.evaluate(() => window.scrollTo(0, 0));
    await sleep(200);
    const r = /** @type {Settle} */ (await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      return w.__benchSettle(() => window.scrollTo(0, document.documentElement.scrollHeight), 200);
    }));
    frames.push(r.frame);
  }
  await page.evaluate(() => window.scrollTo(0, 0));
  rows.push([names[4], frames, 'from the scroll to the frame after the last change']);

  const hasUp = await page.evaluate(() => typeof (/** @type {any} */ (window).QV_SET) === 'function');
  if (hasUp) {
    const xs = [];
    for (let i = 0; i < n; i++) {
      const r = /** @type {Settle} */ (await page.evaluate((k) => {
        const w = /** @type {any} */ (window);
        return w.__benchSettle(() =>
          w.QV_SET((/** @type {any} */ d) => ({ ...d, next: d.next + 1, cashbook: [...d.cashbook, { id: d.next, date: new Date().toLocaleDateString('en-CA'), kind: 'out', amount: 10 + k, note: '', cat: 'نقل', who: 'سامح' }] })),
        );
      }, i));
      xs.push(r.settle);
    }
    rows.push([names[5], xs]);
  } else rows.push([names[5], null, 'n/a (no QV_SET)']);

  // The rename, from the settings card: the name box typed and left.
  const inSettings = await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.__benchFind('الإعدادات')?.click();
    return !!w.__benchFind('الإعدادات');
  });
  await sleep(500);
  const xs = [];
  let note;
  for (let i = 0; inSettings && i < n; i++) {
    const [from, to] = i % 2 === 0 ? ['سامح', 'سامح ب'] : ['سامح ب', 'سامح'];
    const r = /** @type {Settle | null} */ (await page.evaluate(([a, b]) => {
      const w = /** @type {any} */ (window);
      const box = /** @type {HTMLInputElement | null} */ (document.querySelector(`input[aria-label="اسم ${a}"]`));
      if (!box) return null;
      box.focus();
      w.__benchType(box, b);
      return w.__benchSettle(() => box.blur());
    }, [from, to]));
    if (!r) {
      note = 'n/a (no custodian card)';
      break;
    }
    xs.push(r.settle);
  }
  if (xs.length % 2 === 1) {
    await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const box = /** @type {HTMLInputElement | null} */ (document.querySelector('input[aria-label="اسم سامح ب"]'));
      if (!box) return;
      box.focus();
      w.__benchType(box, 'سامح');
      box.blur();
    });
  }
  rows.push([names[6], xs.length ? xs : null, xs.length ? 'every invoice, receipt, purchase, payout and cashbook movement' : note ?? 'n/a']);
  await page.evaluate(() => /** @type {any} */ (window).__benchFind('العملاء')?.click());
  await sleep(300);
  return rows;
}

/**
 * A workbook of the import sheets as LibreOffice saves it (through a flat ODS and soffice), and
 * the cash sheet alone as CSV.
 * @param {any} doc
 * @returns {{ xlsx: Buffer, csv: Buffer } | null}
 */
function importFiles(doc) {
  const sheets = importSheets(doc, 10000);
  const esc = (/** @type {string} */ t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
  const cell = (/** @type {string} */ t) =>
    /^-?\d+(\.\d+)?$/.test(t) && !/^0\d/.test(t)
      ? `<table:table-cell office:value-type="float" office:value="${t}"><text:p>${t}</text:p></table:table-cell>`
      : `<table:table-cell office:value-type="string"><text:p>${esc(t)}</text:p></table:table-cell>`;
  const body = sheets.map((s) => `<table:table table:name="${esc(s.name)}">${s.rows.map((r) => `<table:table-row>${r.map(cell).join('')}</table:table-row>`).join('')}</table:table>`).join('');
  const fods = `<?xml version="1.0" encoding="UTF-8"?><office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet>${body}</office:spreadsheet></office:body></office:document>`;
  const dir = mkdtempSync(path.join(tmpdir(), 'zelvar-bench-import-'));
  try {
    writeFileSync(path.join(dir, 'import.fods'), fods);
    execFileSync('soffice', ['-env:UserInstallation=file://' + path.join(dir, 'profile'), '--headless', '--convert-to', 'xlsx', '--outdir', dir, path.join(dir, 'import.fods')], { stdio: 'ignore', timeout: 300_000 });
    const cash = sheets.find((s) => s.name === 'الخزنة');
    const csv = Buffer.from((cash?.rows ?? []).map((r) => r.map((c) => (/[",\n]/.test(c) ? '"' + c.replace(/"/g, '""') + '"' : c)).join(',')).join('\n'));
    return { xlsx: readFileSync(path.join(dir, 'import.xlsx')), csv };
  } catch (e) {
    console.error(`  note: no LibreOffice workbook for the import (${e instanceof Error ? e.message.split('\n')[0] : e})`);
    return null;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * Pick → preview (until the preview is drawn), and confirm's change (the press until the result
 * line), for the LibreOffice workbook; pick → preview for the CSV.
 * @param {import('playwright-core').Page} page
 * @param {any} doc
 * @param {number} n
 * @returns {Promise<[string, number[] | null, string?][]>}
 */
async function importRows(page, doc, n) {
  const names = ['import: pick → preview (10,000-row LibreOffice xlsx)', 'import: confirm (10,000 rows)', 'import: pick → preview (2,500-row CSV)'];
  const files = importFiles(doc);
  if (!files) return names.map((x) => [x, null, 'n/a (no LibreOffice)']);
  const there = await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.__benchFind('الإعدادات')?.click();
    return new Promise((r) => setTimeout(() => {
      const tab = w.__benchFind('استيراد من إكسيل');
      tab?.click();
      setTimeout(() => r(!!document.querySelector('.qv-im input[type="file"]')), 300);
    }, 300));
  });
  if (!there) return names.map((x) => [x, null, 'n/a (no import card)']);
  await page.evaluate(([a, b]) => {
    const w = /** @type {any} */ (window);
    const bytes = (/** @type {string} */ t) => Uint8Array.from(atob(t), (c) => c.charCodeAt(0));
    w.__benchFiles = { xlsx: bytes(a), csv: bytes(b) };
    /** Picks a file and resolves with the time until the preview (or a message) is drawn. */
    w.__benchPick = (/** @type {'xlsx'|'csv'} */ kind) =>
      new Promise((resolve) => {
        const input = /** @type {HTMLInputElement} */ (document.querySelector('.qv-im input[type="file"]'));
        const dt = new DataTransfer();
        dt.items.add(new File([w.__benchFiles[kind]], kind === 'xlsx' ? 'استيراد.xlsx' : 'الخزنة.csv'));
        const t0 = performance.now();
        const mo = new MutationObserver(() => {
          if (document.querySelector('.qv-im-preview, .qv-im .qv-msg-bad')) {
            mo.disconnect();
            requestAnimationFrame(() => resolve({ ms: performance.now() - t0, ok: !!document.querySelector('.qv-im-preview') }));
          }
        });
        mo.observe(document.querySelector('.qv-im') ?? document.body, { subtree: true, childList: true });
        input.files = dt.files;
        input.dispatchEvent(new Event('change', { bubbles: true }));
      });
  }, [files.xlsx.toString('base64'), files.csv.toString('base64')]);
  const previews = [], confirms = [], csvs = [];
  let note;
  for (let i = 0; i < n; i++) {
    const r = /** @type {{ ms: number, ok: boolean }} */ (await page.evaluate(() => /** @type {any} */ (window).__benchPick('xlsx')));
    if (!r.ok) {
      note = 'the workbook gave a message, no preview';
      break;
    }
    previews.push(r.ms);
    const c = /** @type {Settle | null} */ (await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const b = [...document.querySelectorAll('.qv-im button')].find((x) => (x.textContent ?? '').startsWith('تأكيد الاستيراد ('));
      return b ? w.__benchSettle(() => /** @type {HTMLButtonElement} */ (b).click()) : null;
    }));
    if (!c) break;
    confirms.push(c.sync);
    await page.evaluate(() => /** @type {any} */ (window).__benchSettle(() => /** @type {any} */ (window).__benchFind('تراجع عن الاستيراد ده')?.click()));
  }
  for (let i = 0; i < n; i++) {
    const r = /** @type {{ ms: number, ok: boolean }} */ (await page.evaluate(() => /** @type {any} */ (window).__benchPick('csv')));
    if (r.ok) csvs.push(r.ms);
  }
  // off the import card first: its kind buttons read like the main tabs
  await page.evaluate(() => /** @type {any} */ (window).__benchFind('إعدادات عامة')?.click());
  await sleep(300);
  await page.evaluate(() => /** @type {any} */ (window).__benchFind('العملاء')?.click());
  await sleep(300);
  return [
    [names[0], previews.length ? previews : null, note ?? 'until the preview is drawn'],
    [names[1], confirms.length ? confirms : null, 'the press: every kind again over the document, in one up()'],
    [names[2], csvs.length ? csvs : null, csvs.length ? 'until the preview is drawn' : 'no preview'],
  ];
}

async function invoiceKeystroke(page, doc, n) {
  const counts = new Map();
  for (const i of doc.invoices) counts.set(i.custId, (counts.get(i.custId) ?? 0) + 1);
  const bigId = [...counts.entries()].sort((a, b) => b[1] - a[1])[0]?.[0];
  const big = doc.customers.find((c) => c.id === bigId);
  const opened = await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    const tab = w.__benchFind('العملاء');
    if (!tab) return false;
    tab.click();
    const sub = w.__benchFind('فاتورة جديدة');
    if (!sub) return false;
    sub.click();
    return true;
  });
  if (!opened) return [null, 'n/a (no invoice editor)'];
  await sleep(300);
  // the customer by code, then the quantity cell of the first line
  const found = await page.evaluate((code) => {
    const w = /** @type {any} */ (window);
    const inputs = /** @type {HTMLInputElement[]} */ ([...document.querySelectorAll('input')]);
    const byPlaceholder = (/** @type {string} */ p) => inputs.find((i) => i.placeholder === p);
    const codeBox = byPlaceholder('كود العميل');
    if (codeBox) w.__benchType(codeBox, String(code));
    // The first line's cells, by the headers of the lines table.
    const cols = { code: 'الكود', qty: 'العدد', w: 'العرض', l: 'الطول', h: 'الارتفاع' };
    for (const table of document.querySelectorAll('table')) {
      const heads = [...table.querySelectorAll('th')].map((th) => (th.textContent ?? '').trim());
      if (!heads.includes(cols.qty)) continue;
      const row = table.querySelector('tbody tr');
      for (const [key, head] of Object.entries(cols)) row?.children[heads.indexOf(head)]?.querySelector('input')?.setAttribute('data-bench', key);
      return !!document.querySelector('input[data-bench="qty"]');
    }
    return false;
  }, big?.code ?? 1);
  if (!found) return [null, 'n/a (no line quantity input)'];
  // a cubic-metre line of a real item, as a cashier fills it, before the keystroke that is timed
  const catM3 = new Set(doc.categories.filter((c) => !c.calc).map((c) => c.id));
  const item = doc.types.find((t) => t.cat !== undefined && catM3.has(t.cat));
  for (const [key, value] of [['code', String(item?.code ?? '')], ['w', '120'], ['l', '195'], ['h', '10'], ['qty', '1']]) {
    await page.evaluate(([k, v]) => {
      const w = /** @type {any} */ (window);
      const el = document.querySelector(`input[data-bench="${k}"]`);
      if (el) w.__benchType(el, v);
    }, [key, value]);
    await sleep(150);
  }
  const xs = [];
  let unchanged = 0;
  for (let i = 0; i < n; i++) {
    const r = /** @type {Settle} */ (await page.evaluate((k) => {
      const w = /** @type {any} */ (window);
      const el = document.querySelector('input[data-bench="qty"]');
      return w.__benchSettle(() => w.__benchType(el, String(k + 2)));
    }, i));
    xs.push(r.settle);
    if (!r.changed) unchanged++;
  }
  return [xs, unchanged ? `${unchanged} of ${n} runs changed nothing on screen` : undefined];
}

/**
 * Edit → state.json on disk. Timers excluded: `__qvFlush` runs the store's save loop at once
 * instead of after its 1500 ms, and `__quillFlush` pushes at once instead of after 600 ms of
 * quiet; both resolve when their write is done (the host has answered). Each run's edit must
 * then be in state.json, or the run counts as not saved.
 * @param {import('playwright-core').Page} page
 * @param {string} statePath
 * @param {number} target customer id
 * @param {number} n
 * @param {boolean} hasUp
 * @returns {Promise<[string, number[] | null, string?]>}
 */
async function saveRoad(page, statePath, target, n, hasUp) {
  const name = 'save road: edit → state.json (timers skipped)';
  const can = await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    return typeof w.__qvFlush === 'function' && typeof w.__quillFlush === 'function';
  });
  if (!hasUp || !can) return [name, null, `n/a (${hasUp ? 'no __qvFlush/__quillFlush' : 'no QV_SET'})`];
  const xs = [];
  const parts = [];
  for (let i = 0; i < n; i++) {
    const mark = `bench-${Date.now()}-${i}`;
    const r = await page.evaluate(async ([id, m]) => {
      const w = /** @type {any} */ (window);
      const t0 = performance.now();
      w.QV_SET((/** @type {any} */ d) => ({ ...d, customers: d.customers.map((/** @type {any} */ c) => (c.id === id ? { ...c, phone: m } : c)) }));
      const t1 = performance.now();
      await w.__qvFlush();
      const t2 = performance.now();
      await w.__quillFlush();
      const t3 = performance.now();
      return { up: t1 - t0, store: t2 - t1, push: t3 - t2, total: t3 - t0 };
    }, /** @type {[number, string]} */ ([target, mark]));
    if (!readFileSync(statePath, 'utf8').includes(`"phone":"${mark}"`)) return [name, null, 'not saved: the edit did not reach state.json'];
    xs.push(r.total);
    parts.push(r);
  }
  const m = (/** @type {'up'|'store'|'push'} */ k) => median(parts.map((p) => p[k])).toFixed(1);
  return [name, xs, `up ${m('up')} + store write ${m('store')} + push ${m('push')} ms`];
}

/**
 * An autosave as it happens, with its own timers: one edit, then the store's save and the push to
 * the host. A chain of messages through a MessageChannel marks the page's thread free; the longest
 * gap between two of them, from the edit until the edit is in state.json, is the longest task.
 * @param {import('playwright-core').Page} page
 * @param {string} statePath
 * @param {number} target customer id
 * @param {number} n
 * @returns {Promise<[string, number[] | null, string?]>}
 */
async function autosaveTask(page, statePath, target, n) {
  const name = 'autosave: longest main-thread task (edit → state.json)';
  if (!(await page.evaluate(() => typeof (/** @type {any} */ (window).QV_SET) === 'function'))) return [name, null, 'n/a (no QV_SET)'];
  const xs = [];
  const edits = [];
  for (let i = 0; i < n; i++) {
    const mark = `auto-${Date.now()}-${i}`;
    const edit = await page.evaluate(([id, m]) => {
      const w = /** @type {any} */ (window);
      const ch = new MessageChannel();
      let last = performance.now();
      w.__benchGap = 0;
      w.__benchGapOn = true;
      ch.port1.onmessage = () => {
        const now = performance.now();
        w.__benchGap = Math.max(w.__benchGap, now - last);
        last = now;
        if (w.__benchGapOn) ch.port2.postMessage(0);
      };
      ch.port2.postMessage(0);
      const t0 = performance.now();
      w.QV_SET((/** @type {any} */ d) => ({ ...d, customers: d.customers.map((/** @type {any} */ c) => (c.id === id ? { ...c, phone: m } : c)) }));
      return performance.now() - t0;
    }, /** @type {[number, string]} */ ([target, mark]));
    const until = Date.now() + 60_000;
    let saved = false;
    while (Date.now() < until) {
      await sleep(100);
      if (readFileSync(statePath, 'utf8').includes(`"phone":"${mark}"`)) {
        saved = true;
        break;
      }
    }
    const gap = await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      w.__benchGapOn = false;
      return w.__benchGap;
    });
    if (!saved) return [name, null, 'not saved: the edit did not reach state.json within 60 s'];
    xs.push(Math.max(gap, edit));
    edits.push(edit);
  }
  return [name, xs, `the edit's own call ${median(edits).toFixed(1)} ms`];
}

/**
 * The host's micro-benchmarks (shell/bench, Google Benchmark), when they were built: saveState
 * against a bare write + fsync, buildInit and GET / with a large document.
 * @returns {Promise<{ name: string, ms: number, iterations: number }[] | null>}
 */
function hostMicro() {
  const bin = path.join(path.dirname(SERVE), 'bench', 'zelvar_bench');
  return new Promise((resolve) => {
    const proc = spawn(bin, ['--benchmark_format=json'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    proc.stdout.on('data', (d) => (out += d));
    proc.once('error', () => resolve(null));
    proc.once('exit', (code) => {
      try {
        if (code !== 0) throw new Error(`exit ${code}`);
        /** @type {{ benchmarks: { name: string, real_time: number, time_unit: string, iterations: number, error_occurred?: boolean }[] }} */
        const parsed = JSON.parse(out);
        const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1000 };
        resolve(parsed.benchmarks.filter((b) => !b.error_occurred).map((b) => ({
          name: b.name.replace(/\/real_time$/, ''),
          ms: b.real_time * (scale[/** @type {keyof typeof scale} */ (b.time_unit)] ?? 1),
          iterations: b.iterations,
        })));
      } catch {
        resolve(null);
      }
    });
  });
}

// ---------------------------------------------------------------------------------------------

/** @param {Awaited<ReturnType<typeof benchSize>>} r */
function printTable(r) {
  const lines = [];
  lines.push(`\n${r.size}: ${(r.chars / 1e6).toFixed(2)} M characters (${(r.bytes / 1e6).toFixed(2)} MB), ` +
    `${r.counts.customers} customers, ${r.counts.invoices} invoices, ${r.counts.cashbook} cashbook; ` +
    `peak JS heap ${r.heap.peakUsedMB.toFixed(0)} MB used / ${r.heap.peakTotalMB.toFixed(0)} MB allocated = ${r.heap.perDocumentMB.toFixed(1)}× the document's bytes (page and libraries included; ${r.heap.withFloorCopiesMB.toFixed(0)} MB while the floors' parsed copies were alive)` +
    `; after a forced collection ${r.heap.afterCollectionMB.toFixed(0)} MB = ${r.heap.afterCollectionPerDocument.toFixed(1)}×` +
    (r.storageHoldsDocument ? '' : '; the browser storage does not hold the document'));
  const w = Math.max(...r.rows.map((x) => x.name.length));
  lines.push(`  ${'measure'.padEnd(w)}  ${'ms'.padStart(9)}  ${'× parse'.padStart(8)}`);
  for (const x of r.rows) {
    if (x.ms === null) {
      lines.push(`  ${x.name.padEnd(w)}  ${x.note ?? 'n/a'}`);
      continue;
    }
    const ratio = x.ratio === null ? '' : x.ratio.toFixed(2);
    lines.push(`  ${x.name.padEnd(w)}  ${x.ms.toFixed(1).padStart(9)}  ${ratio.padStart(8)}${x.note ? '   ' + x.note : ''}`);
  }
  console.log(lines.join('\n'));
}

/**
 * How every measure grows from one size to the next, beside the growth of the document: a
 * screen should grow at most as the document does, a keystroke or a tab opening not at all.
 * @param {Awaited<ReturnType<typeof benchSize>>[]} results
 */
function printGrowth(results) {
  const lines = [`\ngrowth ${results.map((r) => r.size).join(' → ')} (each step: the measure's factor / the document's factor)`];
  const docSteps = results.slice(1).map((r, i) => r.bytes / results[i].bytes);
  lines.push(`  ${'document bytes'.padEnd(60)}  ${docSteps.map((f) => f.toFixed(2) + '×').join('  ')}`);
  const heapSteps = results.slice(1).map((r, i) => (r.heap.peakUsedMB / results[i].heap.peakUsedMB) / docSteps[i]);
  lines.push(`  ${'peak JS heap'.padEnd(60)}  ${heapSteps.map((f) => f.toFixed(2)).join('  ')}`);
  for (const row of results[0].rows) {
    const steps = results.slice(1).map((r, i) => {
      const a = results[i].rows.find((x) => x.name === row.name)?.ms;
      const b = r.rows.find((x) => x.name === row.name)?.ms;
      return a && b ? (b / a / docSteps[i]).toFixed(2) : 'n/a';
    });
    lines.push(`  ${row.name.slice(0, 60).padEnd(60)}  ${steps.join('  ')}`);
  }
  console.log(lines.join('\n'));
}

async function main() {
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    // no outside connections; exact heap figures from performance.memory
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--enable-precise-memory-info'],
    env: { ...process.env, TZ },
  });
  const results = [];
  try {
    for (const size of sizes) {
      const r = await benchSize(browser, size);
      printTable(r);
      results.push(r);
    }
  } finally {
    await browser.close();
  }
  if (results.length > 1) printGrowth(results);
  // The real window on L: the figures a factory lives with.
  /** @type {{ size: string, rows: any[] } | null} */
  let windowResult = null;
  if (windowRoad && sizes.includes('L')) {
    console.error('L in the real window (WebKitGTK under Xvfb, through WebKitWebDriver)');
    try {
      const text = JSON.stringify(generateFactory({ size: 'L', end: todayIn(TZ) }));
      windowResult = { size: 'L', ...(await benchWindow('L', text, path.dirname(SERVE), runs)) };
      const w = Math.max(...windowResult.rows.map((x) => x.name.length));
      const lines = ['\nL in the real window (zelvar, WebKitGTK):'];
      for (const x of windowResult.rows) {
        lines.push(x.ms === null ? `  ${x.name.padEnd(w)}  ${x.note ?? 'n/a'}` : `  ${x.name.padEnd(w)}  ${x.ms.toFixed(1).padStart(9)}  ${(x.ratio ?? NaN).toFixed(2).padStart(8)}${x.note ? '   ' + x.note : ''}`);
      }
      console.log(lines.join('\n'));
    } catch (e) {
      console.log(`\nL in the real window: n/a (${e instanceof Error ? e.message : String(e)})`);
    }
  }
  /** @type {{ name: string, ms: number, iterations: number }[] | null} */
  let host = null;
  if (hostBench) {
    console.error('host micro-benchmarks');
    host = await hostMicro();
    if (!host) console.log('\nhost micro-benchmarks: n/a (build/shell/bench/zelvar_bench missing or failed)');
    else {
      const lines = ['\nhost micro-benchmarks (real time per operation; the number is MiB of document;' +
        ' BM_ServeIndex/5/1 asks with the Accept-Encoding Chromium sends):'];
      for (const h of host) {
        const [fn, mb] = h.name.split('/');
        const plain = fn === 'BM_SaveState' ? host.find((x) => x.name === `BM_WriteFsync/${mb}`) : undefined;
        lines.push(`  ${h.name.padEnd(20)} ${h.ms.toFixed(2).padStart(9)} ms` + (plain ? `   ${(h.ms / plain.ms).toFixed(1)}× a bare write + fsync` : ''));
      }
      console.log(lines.join('\n'));
    }
  }
  console.log('\nStart: navigation start to the first frame with the tab bar. Tabs, search, keystroke and edit: from the action' +
    ' to the last change of the page tree (300 ms of quiet after it). Save road: QV_SET, then __qvFlush (the store\'s save loop' +
    ' at once instead of after 1500 ms) and __quillFlush (the push at once instead of after 600 ms); it ends when the host has' +
    ' answered, and the edit is checked in state.json. Host save: one quillSave of the same text. Medians of ' + runs + ' runs.');
  const dir = path.join(HERE, 'results');
  mkdirSync(dir, { recursive: true });
  const stamp = new Date().toISOString().replace(/[:.]/g, '-');
  const file = path.join(dir, `bench-${stamp}.json`);
  writeFileSync(file, JSON.stringify({
    when: new Date().toISOString(), runs, machine: { cpus: cpus().length, cpu: cpus()[0]?.model, memoryGB: totalmem() / 1e9 },
    chromium: browser.version(), results, host, window: windowResult,
  }, null, 2));
  console.log(`results: ${path.relative(process.cwd(), file)}`);
}

await main();
