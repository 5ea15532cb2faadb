// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { buildLabel, MainScreen } from './MainScreen';
import { type Store } from '../data/store';
import { StoreContext } from '../ui/useStore';
import { setup, userToken } from '../data/store.fake';
import { TAB_SCREENS } from './tabs';
import type { FactoryDoc } from '../data/types';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let started = 0;
class FakeAudio {
  state = 'running';
  currentTime = 0;
  destination = {};
  private node() {
    const param = { value: 0, setValueAtTime() {}, linearRampToValueAtTime() {}, exponentialRampToValueAtTime() {} };
    return { gain: param, frequency: param, type: '', connect: (n: unknown) => n, start: () => void started++, stop() {} };
  }
  createGain = () => this.node();
  createOscillator = () => this.node();
  resume = () => Promise.resolve();
  close = () => Promise.resolve();
}

let root: Root | null = null;
let host: HTMLDivElement;
let store: Store | null = null;

// jsdom has no object addresses; the automatic backup of a due owner downloads through one.
URL.createObjectURL ??= () => 'blob:test';
URL.revokeObjectURL ??= () => undefined;

beforeEach(() => {
  started = 0;
  (window as unknown as { AudioContext: unknown }).AudioContext = FakeAudio;
  host = document.createElement('div');
  document.body.appendChild(host);
});
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  store?.stop();
  host.remove();
});

async function settle() {
  await act(async () => {
    for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 0));
  });
}

async function show(doc: Record<string, unknown>, role = 'owner') {
  const token = role === 'owner' ? undefined : userToken('sara');
  const s = setup({ token, doc });
  if (token) s.srv.roles.set(token, { role, factory_id: 2 });
  store = s.store;
  store.start();
  root = createRoot(host);
  await act(async () => root!.render(
    <StoreContext.Provider value={store}>
      <MainScreen />
    </StoreContext.Provider>,
  ));
  await settle();
  return s;
}

const text = (sel: string) => Array.from(host.querySelectorAll(sel), (e) => e.textContent);
const button = (label: string) => Array.from(host.querySelectorAll('button')).find((b) => b.textContent === label);
const base = { next: 20, customers: [{ id: 1, name: 'الأمل', code: 1 }] };

describe('entry splash', () => {
  it.each([
    [{}, true, 1],
    [{ entry: { mute: true } }, true, 0],
    [{ entry: { skip: true } }, false, 0],
  ])('%j: splash %s, chime notes started at least %i', async (extra, splash, notes) => {
    await show({ ...base, ...extra });
    expect(!!host.querySelector('.qv-splash')).toBe(splash);
    expect(host.querySelector('input[type=password]')).toBeNull();
    if (notes) expect(started).toBeGreaterThanOrEqual(notes);
    else expect(started).toBe(0);
    if (splash) {
      await act(async () => button('دخول')!.click());
      expect(host.querySelector('.qv-splash')).toBeNull();
    }
    expect(host.querySelector('.qv-tabs')).not.toBeNull();
  });
});

describe('tabs', () => {
  it.each([
    ['owner', ['العملاء', 'الموردين', 'الخزنة', 'قائمة الدخل', 'العاملين', 'الأصناف', 'المخزن', 'الثيمات', 'الإعدادات'], ['ملخص الأداء']],
    ['viewer', ['العملاء', 'الموردين', 'الخزنة', 'المخزن'], []],
    ['adder', ['العملاء', 'الموردين', 'المخزن'], []],
  ])('%s sees the role tabs that have a screen, in order, the owner his summary first', async (role, tabs, panels) => {
    await show({ ...base, entry: { skip: true }, uopen: { sara: ['المخزن'] }, utabs: { sara: role === 'adder' ? ['الخزنة'] : [] } }, role);
    expect(text('.qv-tab')).toEqual([...panels, ...tabs.filter((t) => TAB_SCREENS[t])]);
    expect(host.querySelector('.qv-panel')!.classList.contains('qv-ro')).toBe(role === 'viewer');
  });
});

describe('notices', () => {
  const withFixes = {
    ...base,
    entry: { skip: true },
    fixes: [
      { id: 5, no: 12, from: 1000, to: 900, seen: false },
      { id: 6, no: 13, from: 1234.5, to: 1200 },
      { id: 7, no: 14, from: 50, to: 40, seen: true },
    ],
    mdisc: [
      { id: 8, custId: 1, month: '2027-02', pct: 10, amount: 1200, auto: true, seen: false },
      { id: 9, custId: 1, month: '2027-01', pct: 10, amount: 300, auto: true, void: true },
    ],
  };

  it('lists unread fixes in one box and "تم" marks them all seen', async () => {
    await show(withFixes);
    expect(text('.qv-notice-line')).toEqual(['فاتورة 12: من 1,000 إلى 900', 'فاتورة 13: من 1,234.5 إلى 1,200', 'الأمل · 2027-02 · 10% = 1,200 ج.م']);
    await act(async () => button('تم')!.click());
    expect(text('.qv-notice-title')).toEqual(['تم تطبيق الخصم الشهري:']);
    const fixes = (store!.getState().data as FactoryDoc).fixes as { seen?: boolean }[];
    expect(fixes.map((f) => f.seen)).toEqual([true, true, true]);
  });

  it.each(['viewer', 'adder'])('%s sees no notices', async (role) => {
    await show(withFixes, role);
    expect(host.querySelector('.qv-notice')).toBeNull();
  });
});

describe('build label', () => {
  it.each([
    [['http://127.0.0.1:47831/localonly.js', 'http://127.0.0.1:47831/assets/index-99e56e30.js'], '99e56e30'],
    [['/src/main.tsx'], 'dev'],
    [['assets/reindex-1.js'], 'dev'],
  ])('%j → %s', (srcs, label) => {
    expect(buildLabel(srcs)).toBe(label);
  });
});
