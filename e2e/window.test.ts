// The real window program (WebKitGTK) under Xvfb: the native quillSave, closing, downloads,
// addresses handed to the system's browser, and the message when there is no display to show
// a browser on.
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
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
  LOCALE,
  startHost,
  waitFor,
  type Host,
} from './harness';
import { drive as driveWindow, fakeBrowser, readOpened, type WindowSession } from './window-session';
import { hashPassword } from '../web/src/data/local-backend';

// Backed up just now: no automatic backup downloads into these tests.
const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const DOC = JSON.stringify({ next: 4, customers: [{ id: 1, name: 'مخزن الشرق' }], bk: { last: new Date().toISOString() } });
const display = Boolean(process.env.DISPLAY);

let host: Host | undefined;
let win: WindowSession | undefined;
afterEach(async () => {
  await host?.stop();
  await win?.end();
  host = win = undefined;
});

// One edit through the store, as a screen makes it.
const EDIT = `const w = window; return w.QV_SET((d) => {
  const next = Number(d.next) || 1;
  return { ...d, customers: [...(d.customers || []), { id: next, name: arguments[0] }], next: next + 1 };
}).ok;`;

function lastNames(root: string): string[] {
  const text = readState(root);
  const names = text ? ((JSON.parse(text) as { customers?: { name: string }[] }).customers ?? []).map((c) => c.name) : [];
  return names.filter((n) => !n.startsWith('عميل') && n !== 'مخزن الشرق');
}

async function waitForAsync<T>(fn: () => Promise<T>, timeoutMs: number): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn().catch(() => null);
    if (v !== null && v !== undefined && v !== false) return v as T;
    if (Date.now() > end) throw new Error(`nothing within ${timeoutMs} ms`);
    await sleep(100);
  }
}

// The main screen is up and the store takes edits.
function waitForPage(run: (script: string, args?: unknown[]) => Promise<unknown>) {
  return waitForAsync(
    () => run(`return !!document.querySelector('.qv-tabs') && typeof window.QV_SET === 'function';`),
    30_000,
  );
}

async function drive(home: string, env: Record<string, string> = {}): Promise<WindowSession> {
  win = await driveWindow(home, env);
  return win;
}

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

  test('a page stuck in a script does not outlive the host: its web process ends with it', async () => {
    const home = newHome();
    prepareRoot(home, { state: DOC });
    const w = await drive(home);
    await waitForPage(w.run);
    const children = (pid: number): number[] => {
      try {
        return readdirSync(`/proc/${pid}/task`).flatMap((t) =>
          readFileSync(`/proc/${pid}/task/${t}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number),
        );
      } catch {
        return [];
      }
    };
    const named = (pid: number) => {
      try {
        return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      } catch {
        return '';
      }
    };
    const alive = (pid: number) => named(pid) !== '';
    const web = children(w.program).filter((p) => named(p).startsWith('WebKitWebProces'));
    expect(web.length).toBeGreaterThan(0);
    // the page never gives its thread back
    await w.run('setTimeout(() => { for (;;) {} }, 50); return true;');
    await sleep(300);
    process.kill(w.program, 'SIGTERM');
    await waitFor(() => !alive(w.program), 20_000);
    await waitFor(() => web.every((p) => !alive(p)), 10_000);
    expect(readLog(dataRoot(home))).toContain('WINDOW-CLOSED');
  });

  // WebKitWebDriver starts the program with --automation and lets the test write the storage key.
  test('a document stored 100 ms before the close request reaches the state file', async () => {
    const home = newHome();
    const root = prepareRoot(home, { state: DOC });
    const { run, program } = await drive(home);
    const edit = JSON.stringify({ next: 5, customers: [{ id: 1, name: 'مخزن الشرق' }, { id: 4, name: 'جديد' }] });
    await run('localStorage.setItem(arguments[0], arguments[1]); return true;', [DOC_KEY, edit]);
    await sleep(100);
    process.kill(program, 'SIGTERM');
    await waitFor(() => readLog(root).includes('WINDOW-CLOSED'), 10_000);
    expect(readState(root)).toBe(edit);
  });

  test('a reload with a document over the storage quota loses no edit', async () => {
    const customers = [];
    for (let i = 1; i <= 60_000; i++) customers.push({ id: i, name: 'عميل مصنع الإسفنج والفوم رقم ' + i + ' — شارع الجمهورية' });
    const home = newHome();
    const root = prepareRoot(home, { state: JSON.stringify({ next: 60_001, customers, bk: { last: new Date().toISOString() } }) });
    const { run } = await drive(home);
    const edit = (name: string) => waitForPage(run).then(() => run(EDIT, [name]));
    expect(await edit('قبل التحديث')).toBe(true);
    await waitFor(() => lastNames(root).includes('قبل التحديث'), 20_000, 100);
    await run('location.reload(); return true;');
    await sleep(500);
    expect(await edit('بعد التحديث')).toBe(true);
    await waitFor(() => lastNames(root).includes('بعد التحديث'), 20_000, 100);
    expect(lastNames(root)).toEqual(['قبل التحديث', 'بعد التحديث']);
    expect(await run(`return localStorage.getItem(arguments[0]);`, [DOC_KEY])).toBeNull();
  }, 120_000);

  test('a save the host could not write shows the red line until a retry lands', async () => {
    const home = newHome();
    const root = prepareRoot(home, { state: DOC });
    const { run, program } = await drive(home);
    await waitForPage(run);
    await sleep(2000);
    const blocker = path.join(root, 'data', `state.json.tmp-${program}`);
    mkdirSync(path.join(blocker, 'x'), { recursive: true });
    expect(await run(EDIT, ['وقت العطل'])).toBe(true);
    const red = () => run(`const e = document.getElementById('qv-off-savefail'); return e ? e.textContent : null;`);
    expect(await waitForAsync(red, 10_000)).toBe('الحفظ في ملف البرنامج متوقف: تعذر الكتابة على القرص');
    rmSync(blocker, { recursive: true });
    await waitFor(() => lastNames(root).includes('وقت العطل'), 20_000, 100);
    await waitForAsync(async () => (await red()) === null, 5000);
  }, 60_000);

  test('blob downloads land in ~/Downloads under their Arabic name, the next one beside it with " (2)"', async () => {
    const home = newHome();
    const root = prepareRoot(home, { state: DOC });
    const { run } = await drive(home);
    const name = 'كشف حساب - مخزن الشرق.pdf';
    const bytes = [0x25, 0x50, 0x44, 0x46, 0x2d, 0x31, 0x2e, 0x34, 0x0a, 0xe2, 0xe3, 0xcf, 0xd3, 0x00, 0xff, 0x0a];
    // An attached link clicked, or a detached one given a click event, as jsPDF saves.
    const save = (attached: boolean) =>
      run(
        `const a = document.createElement('a');
         a.href = URL.createObjectURL(new Blob([new Uint8Array(arguments[0])], { type: 'application/pdf' }));
         a.download = arguments[1];
         if (arguments[2]) { document.body.appendChild(a); a.click(); a.remove(); }
         else a.dispatchEvent(new MouseEvent('click'));
         return true;`,
        [bytes, name, attached],
      );
    const downloads = path.join(home, 'Downloads');
    const names = [name, 'كشف حساب - مخزن الشرق (2).pdf'];
    const saved = (n: string) => readLog(root).includes(`DOWNLOAD ${path.join(downloads, n)}\n`);
    await save(true);
    await waitFor(() => saved(names[0]));
    await save(false);
    await waitFor(() => saved(names[1]));
    expect(readdirSync(downloads).sort()).toEqual([...names].sort());
    for (const n of names) expect([...readFileSync(path.join(downloads, n))]).toEqual(bytes);
    expect(readLog(root)).not.toContain('DOWNLOAD-ERR');
  });

  test('a download that cannot be saved is logged as failed, not as saved', async () => {
    const home = newHome();
    const root = prepareRoot(home, { state: DOC });
    writeFileSync(path.join(home, 'Downloads'), 'a file where the folder should be');
    const { run } = await drive(home);
    await run(
      `const a = document.createElement('a');
       a.href = URL.createObjectURL(new Blob(['x'], { type: 'application/pdf' }));
       a.download = 'فاتورة-7.pdf'; document.body.appendChild(a); a.click(); a.remove(); return true;`,
    );
    const line = await waitFor(() => /^\S+ DOWNLOAD-ERR .*$/m.exec(readLog(root))?.[0]);
    expect(line).toContain(path.join(home, 'Downloads', 'فاتورة-7.pdf'));
    expect(readLog(root)).not.toMatch(/ DOWNLOAD \//);
  });

  test("external addresses reach the system's browser and window.open gets a window; others go nowhere", async () => {
    const home = newHome();
    const root = prepareRoot(home, { state: DOC });
    const opened = fakeBrowser(home);
    const { run } = await drive(home, { XDG_DATA_HOME: path.join(home, '.local', 'share') });
    const chat = 'https://wa.me/201012345678?text=x';
    const link = 'https://example.com/a';
    // Refused ones first: when the last external address has arrived, they would have too.
    expect(await run("return window.open('file:///etc/passwd') !== null")).toBe(true);
    await run("location.href = 'file:///etc/passwd'; return true;");
    expect(await run('return window.open(arguments[0], "_blank") !== null', [chat])).toBe(true);
    await run(
      `const a = document.createElement('a'); a.href = arguments[0]; a.target = '_blank';
       document.body.appendChild(a); a.click(); a.remove(); return true;`,
      [link],
    );
    await waitFor(() => readOpened(opened).length === 2);
    expect(readOpened(opened)).toEqual([chat, link]);
    expect(readLog(root)).toContain(`OPEN-EXTERNAL ${chat}\n`);
    expect(await run('return location.origin')).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
  });
});

describe.skipIf(!display)("the owner's seat in the window", () => {
  test('with accounts, neither a reload nor signing out makes anyone the owner; the owner signs in by name and password', async () => {
    const ownerPw = 'owner-pass-1';
    const users = [
      { id: 'owner', name: 'المالك', role: 'owner', factory_id: null, pw: await hashPassword(ownerPw), created: '2026-01-01' },
      { id: 'u1', name: 'viewer1', role: 'viewer', factory_id: null, pw: await hashPassword('password1'), created: '2026-01-01' },
    ];
    const home = newHome();
    prepareRoot(home, { state: JSON.stringify({ next: 4, customers: [{ id: 1, name: 'مخزن الشرق' }], users }) });
    const w = await drive(home);
    const signInShown = "return !!document.querySelector('input[type=password]') && !document.querySelector('.qv-tabs')";
    await w.until(signInShown);
    // F5: still the sign-in form, also after the entry clicker's time.
    await w.run('location.reload(); return true;');
    await sleep(300);
    await w.until(signInShown);
    await sleep(1500);
    expect(await w.run(signInShown)).toBe(true);

    await w.type('.qv-signin input[dir=ltr]:not([type=password])', 'المالك');
    await w.type('.qv-signin input[type=password]', ownerPw);
    await w.click('.qv-signin button[type=submit]');
    await w.until("return !!document.querySelector('.qv-splash')");
    await w.run("[...document.querySelectorAll('.qv-splash button')].find((b) => b.textContent.trim() === 'دخول').click(); return true;");
    await w.until("return !!document.querySelector('.qv-tabs')");
    expect(await w.run("return [...document.querySelectorAll('.qv-tab')].map((t) => t.textContent)")).toContain('الإعدادات');

    await w.run("[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'خروج').click(); return true;");
    await w.until("return !![...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent.trim() === 'تأكيد')");
    await w.run("[...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent.trim() === 'تأكيد').click(); return true;");
    await w.until(signInShown);
    await w.run('location.reload(); return true;');
    await sleep(300);
    await w.until(signInShown);
    await sleep(1500);
    expect(await w.run(signInShown)).toBe(true);
  });
});

describe.skipIf(!display)("the window's own look", () => {
  test('speaks Arabic (Egypt) like Chromium, draws the header selects itself, and every tab has its picture', async () => {
    const home = newHome();
    prepareRoot(home, { state: JSON.stringify({ next: 4, customers: [{ id: 1, name: 'مخزن الشرق', code: 1, opening: 1500 }] }) });
    const w = await drive(home);
    await w.until("return !!document.querySelector('.qv-tabs') && !document.querySelector('.qv-splash')");
    // Date fields read day/month/year in this locale, as the program writes dates.
    expect(await w.run('return [navigator.language, new Intl.DateTimeFormat().resolvedOptions().locale]')).toEqual([LOCALE, LOCALE]);
    // A select left to the GTK theme gets its white field under the header's light text.
    const selects = (await w.run(
      `return [...document.querySelectorAll('.qv-head select')].map((s) => {
         const c = getComputedStyle(s);
         return [c.appearance || c.webkitAppearance, c.backgroundColor, c.color];
       })`,
    )) as [string, string, string][];
    expect(selects.length).toBeGreaterThan(0);
    const luminance = (rgb: string) => {
      const [r, g, b] = (rgb.match(/\d+(\.\d+)?/g) ?? []).slice(0, 3).map(Number).map((v) => {
        const c = v / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    for (const [appearance, bg, fg] of selects) {
      expect(appearance).toBe('none');
      const [hi, lo] = [luminance(fg), luminance(bg)].sort((a, b) => b - a);
      expect((hi + 0.05) / (lo + 0.05)).toBeGreaterThan(4.5);
    }
    mkdirSync(SHOTS, { recursive: true });
    const tabs = (await w.run("return [...document.querySelectorAll('.qv-tab')].map((t) => t.textContent)")) as string[];
    for (const [i, name] of tabs.entries()) {
      await w.run('document.querySelectorAll(".qv-tab")[arguments[0]].click(); return true;', [i]);
      await sleep(600);
      writeFileSync(path.join(SHOTS, `window-tab-${i}.png`), await w.screenshot());
      expect(name).toBeTruthy();
    }
  });
});

test('without a display it logs WEBVIEW2-MISSING and tells where to get the browser', async () => {
  // Hosts of tests running beside this one can hold every port for a while: start again then.
  for (const end = Date.now() + 40_000; ; ) {
    const home = newHome();
    const env = hostEnv(home);
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const result = spawnSync(path.join(BIN, 'zelvar'), [], { env, encoding: 'utf8', timeout: 20_000 });
    if (readLog(dataRoot(home)).includes('LISTEN-ERR') && Date.now() < end) {
      await sleep(250 + Math.random() * 250);
      continue;
    }
    expect(result.status).toBe(1);
    expect(result.stderr).toContain(
      'الزلفار - نظام المصنع\n\nالبرنامج محتاج مكوّن Microsoft Edge WebView2، وهو مش متسطّب على الجهاز ده.\n\n' +
        'نزّله من صفحة مايكروسوفت (اسمه Evergreen Bootstrapper، حجمه صغير ومجاني) وبعدها افتح البرنامج تاني:\n' +
        'https://developer.microsoft.com/microsoft-edge/webview2/\n',
    );
    expect(readLog(dataRoot(home))).toMatch(/^\S+ START v99\.0\.4-lite data=\S+ url=\S+\n\S+ WEBVIEW2-MISSING\n$/);
    return;
  }
});


