// The real window program (WebKitGTK) under Xvfb: the native quillSave, closing, downloads,
// addresses handed to the system's browser, and the message when there is no display to show
// a browser on.
import { spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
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
  startHost,
  waitFor,
  type Host,
} from './harness';
import { drive as driveWindow, type WindowSession } from './window-session';
import { hashPassword } from '../web/src/data/local-backend';

// Backed up just now: no automatic backup downloads into these tests.
const DOC = JSON.stringify({ next: 4, customers: [{ id: 1, name: 'مخزن الشرق' }], bk: { last: new Date().toISOString() } });
const display = Boolean(process.env.DISPLAY);

let host: Host | undefined;
let win: WindowSession | undefined;
afterEach(async () => {
  await host?.stop();
  await win?.end();
  host = win = undefined;
});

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

/**
 * The user's default browser for http(s), as GIO finds it: a desktop file under
 * XDG_DATA_HOME named in XDG_CONFIG_HOME's mimeapps.list, running a script that writes down
 * each address. Returns the file the addresses go to.
 */
function fakeBrowser(home: string): string {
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

function readOpened(file: string): string[] {
  return existsSync(file) ? readFileSync(file, 'utf8').split('\n').filter(Boolean) : [];
}

