// The bootstrap script in the served page, in Chromium against zelvar-serve: taking the
// state file's document, pushing changes, the first push and its snapshot, PDF names.
import { afterEach, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import {
  DOC_KEY,
  launchChromium,
  listBackups,
  localDate,
  onlyThePage,
  readBackup,
  readState,
  sleep,
  startHost,
  waitFor,
  type Browsing,
  type Host,
} from './harness';

const DOC = JSON.stringify({ next: 3, customers: [{ id: 1, name: 'مخزن الشرق </script><b>x</b>' }] });

let host: Host | undefined;
let browsing: Browsing | undefined;
afterEach(async () => {
  await browsing?.close();
  await host?.stop();
  host = browsing = undefined;
});

async function open(h: Host, bare = true): Promise<Page> {
  browsing = await launchChromium();
  if (bare) await onlyThePage(browsing.context);
  const page = await browsing.context.newPage();
  await page.goto(h.url);
  return page;
}

const stored = (page: Page) => page.evaluate((key) => localStorage.getItem(key), DOC_KEY);
const global = (page: Page, name: string) =>
  page.evaluate((n) => (window as unknown as Record<string, unknown>)[n], name);

describe('taking the state file', () => {
  test.each([
    { name: 'an empty storage takes the document', state: DOC as string | undefined, storage: DOC as string | null },
    { name: 'no state file leaves the storage empty and writes nothing', state: undefined, storage: null },
  ])('$name', async ({ state, storage }) => {
    host = await startHost({ state });
    const page = await open(host);
    expect(await stored(page)).toBe(storage);
    expect(await global(page, '__quillInit')).toBe(storage);
    await sleep(2000); // past the first push
    expect(readState(host.root)).toBe(state ?? null);
  });
});

describe('pushing', () => {
  test('ten writes 100 ms apart give one save about 600 ms after the last', async () => {
    host = await startHost();
    const page = await open(host);
    await sleep(1700); // the first push (nothing stored) is over
    await page.evaluate(() => {
      const w = window as unknown as Record<string, unknown> & { quillSave: (t: string) => Promise<string> };
      const calls: [number, string][] = [];
      w.__calls = calls;
      const save = w.quillSave;
      w.quillSave = (t: string) => {
        calls.push([performance.now(), t]);
        return save(t);
      };
    });
    const lastWrite = await page.evaluate(async (key) => {
      for (let i = 0; i < 10; i++) {
        if (i > 0) await new Promise((r) => setTimeout(r, 100));
        localStorage.setItem(key, JSON.stringify({ next: i }));
      }
      return performance.now();
    }, DOC_KEY);
    await sleep(1500);
    const calls = (await global(page, '__calls')) as [number, string][];
    expect(calls.map((c) => c[1])).toEqual(['{"next":9}']);
    expect(calls[0][0] - lastWrite).toBeGreaterThanOrEqual(590);
    expect(calls[0][0] - lastWrite).toBeLessThan(900);
    expect(readState(host.root)).toBe('{"next":9}');

    // The same text again is no new save; a text handed over directly is.
    await page.evaluate((key) => localStorage.setItem(key, '{"next":9}'), DOC_KEY);
    await page.evaluate(() =>
      (window as unknown as { __quillPushText: (t: string) => void }).__quillPushText('{"next":"direct"}'),
    );
    await sleep(1200);
    expect(((await global(page, '__calls')) as [number, string][]).map((c) => c[1])).toEqual([
      '{"next":9}',
      '{"next":"direct"}',
    ]);
    expect(readState(host.root)).toBe('{"next":"direct"}');
    expect(await stored(page)).toBe('{"next":9}');
  });

  test('while quillSave is missing the push is retried until it exists', async () => {
    host = await startHost();
    const page = await open(host);
    await sleep(1700);
    const t0 = Date.now();
    await page.evaluate((key) => {
      const w = window as unknown as { quillSave?: unknown };
      const save = w.quillSave;
      delete w.quillSave;
      localStorage.setItem(key, '{"next":"late"}');
      setTimeout(() => (w.quillSave = save), 1500);
    }, DOC_KEY);
    await sleep(1300);
    expect(readState(host.root)).toBeNull();
    await waitFor(() => readState(host!.root) === '{"next":"late"}', 3000);
    // the retry runs every 400 ms: the save comes within one period of quillSave's return
    expect(Date.now() - t0).toBeLessThan(1500 + 400 + 300);
  });

  test('a write just before leaving the page still reaches the file', async () => {
    host = await startHost({ state: DOC });
    const page = await open(host, false);
    await page.evaluate((key) => localStorage.setItem(key, '{"next":"last"}'), DOC_KEY);
    await page.goto('about:blank');
    await waitFor(() => readState(host!.root) === '{"next":"last"}', 3000);
  });

  test("the push 1500 ms after load makes the day's snapshot", async () => {
    const tz = 'Africa/Cairo';
    host = await startHost({ state: DOC, tz });
    const loaded = Date.now();
    await open(host);
    const snapshot = `state-${localDate(tz)}.json`;
    await sleep(Math.max(0, 1000 - (Date.now() - loaded)));
    expect(listBackups(host.root)).toEqual([]);
    await waitFor(() => listBackups(host!.root).includes(snapshot), 5000);
    expect(Date.now() - loaded).toBeGreaterThanOrEqual(1400);
    expect(readBackup(host.root, snapshot)).toBe(DOC);
    expect(readState(host.root)).toBe(DOC);
  });
});

describe('names of statement PDFs', () => {
  const long = 'ع'.repeat(120);
  test.each([
    { name: 'spaced hyphen', caption: 'كشف  حساب 12 - مخزن الشرق', type: 'application/pdf', file: 'x.pdf', want: 'كشف حساب - مخزن الشرق.pdf' },
    { name: 'several pieces', caption: 'كشف حساب - أحمد - فرع 2', type: 'application/pdf', file: 'x.pdf', want: 'كشف حساب - أحمد - فرع 2.pdf' },
    { name: 'no spaced hyphen', caption: 'كشف حساب العميل-123 أحمد', type: 'application/pdf', file: 'x.pdf', want: 'كشف حساب - العميل- أحمد.pdf' },
    { name: 'cut to 90', caption: `كشف حساب - ${long}`, type: 'application/pdf', file: 'x.pdf', want: `كشف حساب - ${'ع'.repeat(90)}.pdf` },
    { name: 'unsafe characters', caption: 'كشف حساب - a/b:c*d?"e<f>g|h. . .', type: 'application/pdf', file: 'x.pdf', want: 'كشف حساب - a-b-c-d--e-f-g-h.pdf' },
    { name: 'caption with nothing left', caption: 'كشف حساب 2024', type: 'application/pdf', file: 'فاتورة 5.pdf', want: 'فاتورة 5.pdf' },
    { name: 'invoice PDF without a caption', caption: null, type: 'application/pdf', file: 'فاتورة 7.pdf', want: 'فاتورة 7.pdf' },
    { name: 'an image beside a caption', caption: 'كشف حساب - أحمد', type: 'image/png', file: 'صورة.png', want: 'صورة.png' },
  ])('$name', async ({ caption, type, file, want }) => {
    host = await startHost();
    const page = await open(host);
    const run = (detached: boolean) =>
      page.evaluate(
        ({ caption, type, file, detached }) => {
          document.querySelectorAll('.qv-stcap').forEach((e) => e.remove());
          if (caption !== null) {
            const cap = document.createElement('div');
            cap.className = 'qv-stcap qv-stx';
            cap.innerHTML = '<span class="qv-sx-title"></span>';
            cap.firstElementChild!.textContent = caption;
            document.body.append(cap);
          }
          const a = document.createElement('a');
          a.href = URL.createObjectURL(new Blob(['%PDF-1.4\n'], { type }));
          a.download = file;
          if (detached) {
            // the way jsPDF's saver clicks
            a.dispatchEvent(new MouseEvent('click'));
          } else {
            document.body.append(a);
            a.click();
            a.remove();
          }
        },
        { caption, type, file, detached },
      );
    for (const detached of [false, true]) {
      const [download] = await Promise.all([page.waitForEvent('download'), run(detached)]);
      expect(download.suggestedFilename(), detached ? 'detached link' : 'link in the page').toBe(want);
    }
  });

  test("an invoice PDF after a statement PDF keeps the invoice's name", async () => {
    host = await startHost();
    const page = await open(host);
    const download = (withCaption: boolean, file: string) =>
      Promise.all([
        page.waitForEvent('download'),
        page.evaluate(
          ({ withCaption, file }) => {
            document.querySelectorAll('.qv-stcap').forEach((e) => e.remove());
            if (withCaption) {
              document.body.insertAdjacentHTML(
                'beforeend',
                '<div class="qv-stcap qv-stx"><b class="qv-sx-title">كشف حساب 3 - مخزن الشرق</b></div>',
              );
            }
            const a = document.createElement('a');
            a.href = URL.createObjectURL(new Blob(['%PDF-1.4\n'], { type: 'application/pdf' }));
            a.download = file;
            a.click();
          },
          { withCaption, file },
        ),
      ]).then(([d]) => d.suggestedFilename());
    expect(await download(true, 'x.pdf')).toBe('كشف حساب - مخزن الشرق.pdf');
    expect(await download(false, 'فاتورة 9.pdf')).toBe('فاتورة 9.pdf');
  });
});
