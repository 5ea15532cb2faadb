// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import {
  BADGE_TEXTS,
  badgeText,
  conflictRowText,
  paintBadge,
  startEntryClicker,
  type HostStatus,
} from './offline-badge';
import type { BadgeState, ConflictNote } from '../data/local-backend';

const state = (over: Partial<BadgeState> = {}): BadgeState => ({
  localOnly: true,
  hasDoc: true,
  pending: 0,
  quota: false,
  conflicts: [],
  ...over,
});

afterEach(() => {
  document.body.innerHTML = '';
});

describe('status bar', () => {
  it.each([
    [{}, 'نسخة محلية — كل البيانات محفوظة على هذا الجهاز'],
    [{ localOnly: false, hasDoc: false }, 'لسه مفيش بيانات على الجهاز — افتح البرنامج مرة واحدة بالإنترنت وسجّل الدخول'],
    [{ localOnly: false, pending: 3 }, 'نسخة أوفلاين — 3 تعديل محفوظ على الجهاز'],
    [{ localOnly: false }, 'نسخة أوفلاين — البيانات على الجهاز'],
  ])('%j reads %s', (over, text) => {
    expect(badgeText(state(over))).toBe(text);
  });

  it('tells the user plainly when the document goes to the file directly', () => {
    const noop = { conflicts: () => [], dismiss: () => [], repaint: () => {} };
    const bar = paintBadge(document, state(), noop)!;
    expect(bar.textContent).toBe(BADGE_TEXTS.local);
    expect(bar.style.zIndex).toBe('65');
    expect(bar.dir).toBe('rtl');
    paintBadge(document, state({ quota: true }), noop);
    expect(document.querySelectorAll('#qv-off-badge')).toHaveLength(1);
    expect(bar.textContent).toBe(BADGE_TEXTS.local + BADGE_TEXTS.quota);
  });

  it('says in words that saves to the file have stopped, and goes back when one lands', () => {
    const noop = { conflicts: () => [], dismiss: () => [], repaint: () => {} };
    const status = (reason: string): HostStatus => ({ failing: reason !== '', reason, damaged: null });
    const cases: [string, string][] = [
      ['no-space', 'الحفظ في ملف البرنامج متوقف: المساحة على القرص خلصت'],
      ['read-only', 'الحفظ في ملف البرنامج متوقف: فولدر البيانات للقراءة بس'],
      ['host', 'الحفظ في ملف البرنامج متوقف: البرنامج مش بيرد'],
      ['odd', 'الحفظ في ملف البرنامج متوقف: خطأ غير معروف (odd)'],
    ];
    for (const [reason, text] of cases) {
      const bar = paintBadge(document, state({ quota: true }), noop, status(reason))!;
      expect(document.getElementById('qv-off-savefail')!.textContent).toBe(text);
      expect(bar.textContent).toBe(text + BADGE_TEXTS.quota);
      expect(bar.style.background).toBe('rgb(179, 38, 30)');
    }
    const bar = paintBadge(document, state(), noop, status(''))!;
    expect(bar.textContent).toBe(BADGE_TEXTS.local);
    expect(document.getElementById('qv-off-savefail')).toBeNull();
  });

  it('keeps the damaged-file notice and takes the snapshot in with one press', async () => {
    const damaged = { file: 'state-damaged-20261219-020304.json', reason: 'not JSON', snapshot: 'state-2026-12-18.json' };
    let answer = 'تعذر استرجاع النسخة، جرّب تاني';
    let presses = 0;
    const actions = {
      conflicts: () => [],
      dismiss: () => [],
      repaint: () => paintBadge(document, state(), actions, { failing: false, reason: '', damaged }),
      takeSnapshot: () => {
        presses++;
        return Promise.resolve(answer);
      },
    };
    actions.repaint();
    const line = () => document.getElementById('qv-off-damaged')!;
    expect(line().textContent).toBe(
      'ملف البيانات بايظ واتحفظ نسخة منه باسم state-damaged-20261219-020304.json' + 'رجّع نسخة يوم 2026-12-18',
    );
    document.getElementById('qv-off-snapshot')!.click();
    await Promise.resolve();
    await Promise.resolve();
    expect(line().textContent).toContain('تعذر استرجاع النسخة، جرّب تاني');
    answer = '';
    document.getElementById('qv-off-snapshot')!.click();
    await Promise.resolve();
    await Promise.resolve();
    expect(presses).toBe(2);
    expect(line().textContent).toBe(
      'ملف البيانات بايظ واتحفظ نسخة منه باسم state-damaged-20261219-020304.json' + '✓ اترجعت نسخة يوم 2026-12-18',
    );
    expect(document.getElementById('qv-off-snapshot')).toBeNull();
    // Without a good snapshot the notice says so and offers nothing.
    document.body.innerHTML = '';
    paintBadge(document, state(), actions, { failing: false, reason: '', damaged: { ...damaged, snapshot: null } });
    expect(line().textContent).toBe(
      'ملف البيانات بايظ واتحفظ نسخة منه باسم state-damaged-20261219-020304.json ومفيش نسخة احتياطية سليمة في فولدر النسخ',
    );
  });

  it('lists conflicts as text and drops them one record at a time', () => {
    let notes: ConflictNote[] = [
      { coll: 'invoices', id: 7, label: 'فاتورة <b>12</b>', at: '2025-05-06' },
      { coll: 'vehicles', id: 3, label: '', at: '2025-05-07' },
    ];
    const actions = {
      conflicts: () => notes,
      dismiss: (coll: string, id: unknown) => (notes = notes.filter((n) => !(n.coll === coll && n.id === id))),
      repaint: () => paintBadge(document, state({ localOnly: false, conflicts: notes }), actions),
    };
    actions.repaint();
    const button = document.getElementById('qv-off-confb')!;
    expect(button.textContent).toBe('⚠ اتعدلت في مكانين: 2 — اعرض');
    button.click();
    const panel = document.getElementById('qv-off-confpanel')!;
    const rows = [...panel.querySelectorAll('span')].map((s) => s.textContent);
    expect(rows).toEqual(['اتعدلت في مكانين', 'فاتورة — فاتورة <b>12</b> (2025-05-06)', 'vehicles — 3 (2025-05-07)']);
    expect(panel.querySelector('b')).toBeNull();
    const seen = () => [...panel.querySelectorAll('button')].filter((b) => b.textContent === 'تم الاطلاع');
    seen()[0].click();
    expect(document.getElementById('qv-off-confb')!.textContent).toBe('⚠ اتعدلت في مكانين: 1 — اعرض');
    seen()[0].click();
    expect(document.getElementById('qv-off-confpanel')).toBeNull();
    expect(document.getElementById('qv-off-confb')).toBeNull();
  });

  it.each([
    [{ coll: 'rets', id: 4, label: 'x', at: 'd' }, 'مرتجع — x (d)'],
    [{ coll: 'constructor', id: 4, label: '', at: 'd' }, 'constructor — 4 (d)'],
  ])('row of %j', (note, text) => {
    expect(conflictRowText(note)).toBe(text);
  });
});

describe('entry clicker', () => {
  function run(html: string, ticks: number, elapsed = 0) {
    document.body.innerHTML = html;
    let clicks = 0;
    document.querySelectorAll('button').forEach((b) => b.addEventListener('click', () => clicks++));
    let fn: () => void = () => {};
    let stopped = false;
    let clock = 0;
    startEntryClicker(
      document,
      { every: (f) => ((fn = f), 1), stop: () => (stopped = true), now: () => clock },
      (e) => !(e as HTMLElement).hidden,
    );
    clock = elapsed;
    for (let i = 0; i < ticks && !stopped; i++) fn();
    return { clicks, stopped };
  }

  it.each([
    ['presses the splash button', '<button> دخول </button>', { clicks: 1, stopped: true }],
    ['never presses a sign-in form', '<input type="password"><button>دخول</button>', { clicks: 0, stopped: true }],
    ['ignores a hidden password field', '<input type="password" hidden><button>دخول</button>', { clicks: 1, stopped: true }],
    ['ignores other buttons and keeps waiting', '<button>دخول النظام</button><button hidden>دخول</button>', { clicks: 0, stopped: false }],
  ])('%s', (_what, html, result) => {
    expect(run(html, 3)).toEqual(result);
  });

  it('gives up after a minute', () => {
    expect(run('<button>دخول</button>', 1, 60_000)).toEqual({ clicks: 0, stopped: true });
  });
});
