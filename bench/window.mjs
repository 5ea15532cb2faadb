// The real window: the `zelvar` program (WebKitGTK) under Xvfb, driven through WebKitWebDriver,
// on the same synthetic factory. Start → main screen (first start and reloads; on L the
// storage refuses the document, so every start is the over-quota start), the save road through
// the script-message bridge, the longest main-thread task of a real autosave, and JSON.parse of
// the document in the same page as the ratio's base.

import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

const TZ = 'Africa/Cairo';
const VERSION_MARKER = '.zero-start-99.0.4';
const DOC_KEY = 'qv-off-alhilmareg-data';

/** @param {number} ms */
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
/** @param {number[]} xs */
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};

/** @returns {Promise<number>} */
function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const a = srv.address();
      srv.close(() => resolve(typeof a === 'object' && a ? a.port : 0));
    });
  });
}

/**
 * @param {string} base
 * @param {string} method
 * @param {string} route
 * @param {unknown} [body]
 */
async function call(base, method, route, body) {
  const res = await fetch(base + route, { method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
  const json = /** @type {{ value: any }} */ (await res.json());
  if (!res.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value).slice(0, 300)}`);
  return json.value;
}

/**
 * One size in the window.
 * @param {string} size
 * @param {string} text the document's text
 * @param {string} bin folder of the host programs
 * @param {number} runs
 * @returns {Promise<{ rows: { name: string, ms: number | null, runs?: number[], note?: string, ratio?: number | null }[] }>}
 */
export async function benchWindow(size, text, bin, runs) {
  /** @type {{ name: string, ms: number | null, runs?: number[], note?: string, ratio?: number | null }[]} */
  const rows = [];
  /** @param {string} name @param {number[] | null} xs @param {string} [note] */
  const add = (name, xs, note) => {
    rows.push(xs && xs.length ? { name, ms: median(xs), runs: xs, ...(note ? { note } : {}) } : { name, ms: null, note: note ?? 'n/a' });
    const r = rows[rows.length - 1];
    console.error(`  window ${name}: ${r.ms === null ? r.note : r.ms.toFixed(1) + ' ms'}`);
  };
  const home = mkdtempSync(path.join(tmpdir(), 'zelvar-bench-window-'));
  const root = path.join(home, '.config', 'Zelvar');
  mkdirSync(path.join(root, 'data'), { recursive: true });
  writeFileSync(path.join(root, VERSION_MARKER), '20260101-000000');
  const statePath = path.join(root, 'data', 'state.json');
  writeFileSync(statePath, text);
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), TZ };
  const logPath = path.join(root, 'logs', 'app.log');
  const log = () => {
    try {
      return readFileSync(logPath, 'utf8');
    } catch {
      return '';
    }
  };
  /** @type {import('node:child_process').ChildProcess | null} */
  let driver = null;
  let base = '';
  let id = '';
  const stopDriver = async () => {
    if (id) await call(base, 'DELETE', `/session/${id}`).catch(() => {});
    id = '';
    try {
      process.kill(-(driver?.pid ?? 0), 'SIGTERM');
    } catch {
      // already gone
    }
    driver = null;
    await sleep(500);
  };
  try {
    // While other hosts on this machine hold every port, the program cannot listen: again.
    for (const end = Date.now() + 180_000; ; ) {
      const before = log().length;
      const port = await freePort();
      // xvfb-run gives the driver (and the window it starts) a display of their own.
      driver = spawn('xvfb-run', ['-a', 'WebKitWebDriver', `--port=${port}`], { env, stdio: 'ignore', detached: true });
      base = `http://127.0.0.1:${port}`;
      for (const until = Date.now() + 20_000; ; ) {
        try {
          await call(base, 'GET', '/status');
          break;
        } catch {
          if (Date.now() > until) throw new Error('WebKitWebDriver did not start');
          await sleep(200);
        }
      }
      const session = call(base, 'POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: path.join(bin, 'zelvar'), args: ['--automation'] } } },
      }).then((v) => /** @type {string} */ (v.sessionId), () => '');
      let settled = false;
      const refused = (async () => {
        while (!settled && !log().slice(before).includes('LISTEN-ERR')) await sleep(100);
        return '';
      })();
      id = await Promise.race([session, refused]);
      settled = true;
      if (id) break;
      await stopDriver();
      if (Date.now() > end) throw new Error('every port stayed taken');
      await sleep(1000 + Math.random() * 1000);
    }
    /** @param {string} script @param {unknown[]} [args] */
    const run = (script, args = []) => call(base, 'POST', `/session/${id}/execute/sync`, { script, args });
    /** @param {string} script @param {unknown[]} [args] */
    const runAsync = (script, args = []) => call(base, 'POST', `/session/${id}/execute/async`, { script, args });
    await call(base, 'POST', `/session/${id}/timeouts`, { script: 600_000 });

    // Waits in the page for the tab bar; the time is the page's own clock (navigation start).
    const ready = async (/** @type {number} */ timeout) => {
      for (const end = Date.now() + timeout; Date.now() < end; ) {
        try {
          const at = await runAsync(`const done = arguments[arguments.length - 1];
            if (window.__benchOld) return done(null);
            const t = () => document.querySelector('.qv-tabs') && typeof window.QV_SET === 'function';
            if (t()) return done({ late: true, at: performance.now() });
            const stop = setTimeout(() => done(null), 3000);
            const tick = () => (t() ? (clearTimeout(stop), done({ late: false, at: performance.now() })) : requestAnimationFrame(tick));
            requestAnimationFrame(tick);`);
          if (at) return at;
        } catch {
          // the page is still loading
        }
        await sleep(50);
      }
      return null;
    };
    const first = await ready(400_000);
    add('start → main screen, first start', first && !first.late ? [first.at] : null, first ? (first.late ? 'n/a (seen late)' : undefined) : 'n/a (no tab bar)');
    await sleep(2500);
    const inStorage = await run(`try { return localStorage.getItem(arguments[0]) !== null; } catch (e) { return false; }`, [DOC_KEY]);
    const starts = [];
    for (let i = 0; i < runs && first; i++) {
      await run('window.__benchOld = true; setTimeout(() => location.reload(), 0); return true;');
      const r = await ready(400_000);
      if (!r) break;
      if (!r.late) starts.push(r.at);
      await sleep(2500);
    }
    add(inStorage ? 'start → main screen (reload)' : 'start → main screen (reload; the storage refuses the document)', starts.length ? starts : null);

    // The base of every ratio: JSON.parse of the document in this page.
    const parse = /** @type {number[]} */ (await run(`const t = window.__quillInit || localStorage.getItem(arguments[0]) || '';
      const out = []; let o = null;
      for (let i = 0; i < 7; i++) { const a = performance.now(); o = JSON.parse(t); out.push(performance.now() - a); }
      return o ? out : [];`, [DOC_KEY]));

    // The save road, both quiet timers skipped, as in Chromium.
    const customers = /** @type {{ customers: { id: number }[] }} */ (JSON.parse(text)).customers;
    const target = customers[0].id;
    const road = [];
    for (let i = 0; i < runs; i++) {
      const mark = `window-${Date.now()}-${i}`;
      const r = await runAsync(`const done = arguments[arguments.length - 1]; const [id, m] = arguments;
        const w = window; const t0 = performance.now();
        w.QV_SET((d) => ({ ...d, customers: d.customers.map((c) => (c.id === id ? { ...c, phone: m } : c)) }));
        Promise.resolve(w.__qvFlush && w.__qvFlush()).then(() => w.__quillFlush && w.__quillFlush()).then(() => done(performance.now() - t0), (e) => done(null));`, [target, mark]);
      if (typeof r === 'number' && readFileSync(statePath, 'utf8').includes(`"phone":"${mark}"`)) road.push(r);
    }
    add('save road: edit → state.json (timers skipped)', road.length ? road : null, road.length ? undefined : 'not saved');

    // A real autosave with its timers: the longest gap in a chain of messages is the longest task.
    const gaps = [];
    for (let i = 0; i < runs; i++) {
      const mark = `window-auto-${Date.now()}-${i}`;
      await run(`const [id, m] = arguments; const w = window; const ch = new MessageChannel(); let last = performance.now();
        w.__benchGap = 0; w.__benchGapOn = true;
        ch.port1.onmessage = () => { const now = performance.now(); w.__benchGap = Math.max(w.__benchGap, now - last); last = now; if (w.__benchGapOn) ch.port2.postMessage(0); };
        ch.port2.postMessage(0);
        w.QV_SET((d) => ({ ...d, customers: d.customers.map((c) => (c.id === id ? { ...c, phone: m } : c)) }));
        return true;`, [target, mark]);
      let saved = false;
      for (const end = Date.now() + 60_000; Date.now() < end; ) {
        await sleep(100);
        if (readFileSync(statePath, 'utf8').includes(`"phone":"${mark}"`)) {
          saved = true;
          break;
        }
      }
      const gap = await run('window.__benchGapOn = false; return window.__benchGap;');
      if (saved) gaps.push(Number(gap));
    }
    add('autosave: longest main-thread task (edit → state.json)', gaps.length ? gaps : null, gaps.length ? undefined : 'not saved within 60 s');
    add('floor: JSON.parse', parse.length ? parse : null);
    const p = rows.find((r) => r.name === 'floor: JSON.parse')?.ms ?? null;
    for (const r of rows) r.ratio = r.ms !== null && p ? r.ms / p : null;
    return { rows };
  } finally {
    await stopDriver();
    rmSync(home, { recursive: true, force: true });
  }
}
