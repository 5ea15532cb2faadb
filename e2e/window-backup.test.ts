// Backups and output messages in the real window (WebKitGTK under Xvfb, driven by
// WebKitWebDriver): a file chosen through the window's file chooser merges, copies reach the X
// clipboard, a Downloads folder that cannot be written refuses the section delete, and the send
// toast tells the saved name, the folder and a chat that could not be opened.
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, test } from 'vitest';
import { newHome, prepareRoot, readLog, readState, sleep, waitFor } from './harness';
import { drive, fakeBrowser, readOpened, type WindowSession } from './window-session';

const line = { dens: 'فوم 30', qty: 2, w: 100, l: 200, h: 10, price: 1000, disc: 0 };
// Sold today: no customer is overdue yet, so no overdue box waits for the first press.
const TODAY = new Date().toISOString().slice(0, 10);
const FACTORY = {
  next: 10,
  customers: [{ id: 1, name: 'مخزن الشرق', code: 1 }],
  invoices: [{ id: 3, no: 2001, custId: 1, date: TODAY, lines: [line] }],
  receipts: [{ id: 5, invId: 3, amount: 100, date: TODAY }],
  // Backed up just now: no automatic backup runs beside these tests.
  bk: { last: new Date().toISOString() },
};
const display = Boolean(process.env.DISPLAY);
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

let session: WindowSession | undefined;
afterEach(async () => {
  await session?.end();
  session = undefined;
});

async function start(state: object, env: Record<string, string> = {}) {
  const home = newHome();
  const root = prepareRoot(home, { state: JSON.stringify(state) });
  const w = (session = await drive(home, env));
  // The first push of the page reaches the file before the test compares with it.
  await waitFor(() => readState(root) !== null && readLog(root).includes('START'), 10_000);
  await w.until('return !!document.querySelector(".qv-tabs") && !document.querySelector(".qv-splash")', 20_000);
  return { w, run: w.run, home, root };
}

type Run = (script: string, args?: unknown[]) => Promise<unknown>;

/** Polls an asynchronous check until it answers something truthy. */
async function until<T>(fn: () => Promise<T>, ms = 10_000): Promise<T> {
  for (const end = Date.now() + ms; ; ) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error('nothing within ' + ms + ' ms');
    await sleep(100);
  }
}

/** Clicks the button or tab whose text is exactly `text`, the way a person would (WebDriver). */
async function press(w: WindowSession, text: string) {
  const run = w.run;
  await until(() => run('return [...document.querySelectorAll("button")].some((b) => b.textContent === arguments[0] && !b.disabled)', [text]));
  // A click can land on a screen still fading in or re-rendering: it is tried again then.
  for (let i = 0; ; i++) {
    try {
      const el = (await w.command('POST', '/element', { using: 'xpath', value: `//button[normalize-space(.)='${text}']` })) as Record<string, string>;
      // Into the middle of the view: the local backend's bar covers the foot of the window.
      await run('arguments[0].scrollIntoView({ block: "center" }); return true;', [el]);
      await w.command('POST', `/element/${el[ELEMENT]}/click`, {});
      return;
    } catch (e) {
      if (i > 30) throw e;
      await sleep(200);
    }
  }
}


const message = (run: Run, kind: 'ok' | 'bad') => run(`return document.querySelector('.qv-msg-${kind}')?.textContent ?? null`);

describe.skipIf(!display)('backups in the window', () => {
  test('a file picked in the file chooser merges after the question', async () => {
    const { w, run, root, home } = await start(FACTORY);
    const file = path.join(home, 'ورشة النصر.json');
    writeFileSync(file, JSON.stringify({ customers: [{ id: 1, name: 'ورشة النصر' }], invoices: [{ id: 2, no: 9, custId: 1, date: TODAY, lines: [] }] }));
    await press(w, 'الإعدادات');
    await press(w, 'نسخ احتياطي');
    await w.type('input[type=file]', file);
    const question = await until(() => w.command('GET', '/alert/text').catch(() => null));
    expect(question).toBe('هيتم إضافة الناقص من النسخة دي للبيانات الحالية بدون حذف. متأكد؟');
    await w.command('POST', '/alert/accept', {});
    const report = (await until(() => message(run, 'ok'), 15_000)) as string;
    expect(report).toMatch(/^تم الدمج ✓ \(لم يُحذف أو يُعدّل أي شيء\)\. المضاف: عملاء 1 · موردين 0 · فواتير 1 /);
    // The before-merge file is named as the window saved it.
    const before = /نزل ملف نسخة قبل الدمج: (backup-before-merge-[\dT-]+\.json) ، احتفظ بيه\.$/.exec(report)?.[1];
    expect(before).toBeTruthy();
    expect(readLog(root)).toContain(`DOWNLOAD ${path.join(home, 'Downloads', before!)}\n`);
    await waitFor(() => (JSON.parse(readState(root)!) as typeof FACTORY).customers.length === 2, 15_000);
  });

  test('copies reach the X clipboard', async () => {
    const { w, run } = await start(FACTORY);
    await press(w, 'الإعدادات');
    await press(w, 'نسخ احتياطي');
    await press(w, 'نسخ جدول الفواتير');
    await until(() => run('return [...document.querySelectorAll("button")].some((b) => b.textContent === "تم النسخ ✓")'), 5_000);
    const clip = spawnSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8', timeout: 5_000 });
    expect(clip.stdout).toBe(
      `رقم,التاريخ,العميل,نوع,الحجم م3,خصم %,قيمة الخصم,قيمة الفاتورة,المدفوع,المتبقي\n2001,${TODAY},مخزن الشرق,آجل,0.4,0,0,400,100,300\n`,
    );
  });

  test('a Downloads folder that cannot be written refuses the section delete and keeps the data', async () => {
    const { w, run, root, home } = await start(FACTORY, {});
    writeFileSync(path.join(home, 'Downloads'), 'a file where the folder should be');
    await press(w, 'الإعدادات');
    await press(w, 'إعدادات عامة');
    await press(w, 'حذف كل الفواتير');
    await w.type('input[placeholder="حذف"]', 'حذف');
    const stored = readState(root);
    await press(w, 'تأكيد حذف الفواتير');
    expect(await until(() => message(run, 'bad'), 15_000)).toBe('تعذر إنشاء الملف، حاول مرة أخرى.');
    await sleep(2500);
    expect(readState(root)).toBe(stored);
    expect(await run('return document.querySelector(\'[data-section="invoices"]\').textContent')).toContain('الفواتير (1)');
  });
});

describe.skipIf(!display)('the send toast in the window', () => {
  const send = async (run: Run) => {
    await until(() => run('return !!window.__qv81 && !!document.querySelector(".qv-tabs")'), 20_000);
    return run(
      `const pdf = new Blob(['%PDF-1.4 test'], { type: 'application/pdf' });
       window.__qv81.deliver(pdf, 'فاتورة 12 - مخزن الشرق.pdf', null,
         { number: '201012345678', name: 'مخزن الشرق', url: 'https://wa.me/201012345678' });
       return true;`,
    );
  };
  const toast = (run: Run) => run("const t = document.getElementById('qv-wa-toast'); return t && t.style.display !== 'none' ? t.textContent : null");

  test('names the file as saved, says it is in Downloads and opens that folder', async () => {
    const home = newHome();
    prepareRoot(home, { state: JSON.stringify(FACTORY) });
    const opened = fakeBrowser(home);
    mkdirSync(path.join(home, 'Downloads'), { recursive: true });
    writeFileSync(path.join(home, 'Downloads', 'فاتورة 12 - مخزن الشرق.pdf'), 'an older copy');
    // The file manager, as GIO finds it for folders, writes down what it was asked to show.
    writeFileSync(path.join(home, '.config', 'mimeapps.list'), '[Default Applications]\nx-scheme-handler/http=zelvar-test-browser.desktop\n' +
      'x-scheme-handler/https=zelvar-test-browser.desktop\ninode/directory=zelvar-test-browser.desktop\n');
    const w = (session = await drive(home, { XDG_DATA_HOME: path.join(home, '.local', 'share') }));
    await send(w.run);
    expect(await until(() => toast(w.run))).toBe(
      'نزّلنا «فاتورة 12 - مخزن الشرق (2).pdf» وفتحنا شات العميل — اسحب الملف على الشات الملف في مجلد التنزيلات.فتح المجلد',
    );
    await press(w, 'فتح المجلد');
    await waitFor(() => readOpened(opened).length === 2);
    // GIO hands a local folder over as its path.
    expect(readOpened(opened)).toEqual(['https://wa.me/201012345678', path.join(home, 'Downloads')]);
  });

  test('says so when the chat could not be opened', async () => {
    const home = newHome();
    prepareRoot(home, { state: JSON.stringify(FACTORY) });
    // No browser is set up for http(s) on this home: opening the chat fails.
    const w = (session = await drive(home, { XDG_DATA_HOME: path.join(home, '.local', 'share') }));
    await send(w.run);
    expect(await until(() => toast(w.run))).toBe(
      'نزّلنا «فاتورة 12 - مخزن الشرق.pdf» في مجلد التنزيلات، لكن ما قدرناش نفتح واتساب على الجهاز ده — افتحه بنفسك واسحب الملف على الشات:افتح واتسابفتح المجلد',
    );
    expect(readLog(path.join(home, '.config', 'Zelvar'))).toContain('OPEN-EXTERNAL-ERR');
  });
});
