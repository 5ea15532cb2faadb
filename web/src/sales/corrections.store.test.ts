// The start-up corrections through the real store over the in-memory backend: an accountant
// without the price and discount flags may apply them, nothing else rides along, and a replay
// after a save conflict adds nothing.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MSG, type Store } from '../data/store';
import { setup, userToken, type Call } from '../data/store.fake';
import type { FactoryDoc } from '../data/types';
import { applyMonthlyDiscounts, repairCashInvoices } from './corrections';

const TODAY = '2027-03-02';
const run = (d: FactoryDoc) => applyMonthlyDiscounts(repairCashInvoices(d, TODAY, '2027-03-02T08:00:00.000Z'), TODAY);
const line = (price: number) => ({ dens: 'مخدة', qty: 1, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });
const start = () => ({
  next: 50,
  customers: [{ id: 1, name: 'معرض', code: 1, dtype: 'month', disc: 10, dsince: '2027-01' }],
  invoices: [
    { id: 10, no: 2001, custId: 1, date: '2027-02-03', lines: [line(12000)], transport: 345, prev: 0 },
    { id: 11, no: 2002, custId: 1, date: '2027-02-04', lines: [line(1000)], disc: 10, cash: true, down: 1000, prev: 0 },
  ],
  upr: {},
  udis: {},
});

const patches = (srv: { calls: Call[] }) => srv.calls.filter((c) => c.method === 'PATCH');
let stores: Store[] = [];
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2027-03-02T08:00:00Z'));
});
afterEach(() => {
  stores.forEach((s) => s.stop());
  stores = [];
  vi.useRealTimers();
});

async function signedIn(role: string) {
  const tok = userToken('sara');
  const s = setup({ token: tok, doc: start() });
  stores.push(s.store);
  s.srv.roles.set(tok, { role, factory_id: 2 });
  s.store.start();
  await vi.advanceTimersByTimeAsync(0);
  return s;
}

describe('start-up corrections in the store', () => {
  it("pass for an accountant without flags, without stamps, and reach the backend", async () => {
    const { srv, store } = await signedIn('accountant');
    expect(store.up(run, true)).toEqual({ ok: true });
    await vi.advanceTimersByTimeAsync(1500);
    expect(patches(srv)).toHaveLength(1);
    const saved = srv.doc as unknown as FactoryDoc;
    expect(saved.mdisc).toEqual([{ id: 51, custId: 1, month: '2027-02', base: 12900, pct: 10, amount: 1290, date: TODAY, auto: true, seen: false }]);
    expect(saved.fixes).toMatchObject([{ id: 50, invId: 11, from: 1000, to: 900 }]);
    expect(saved.invoices[1].down).toBe(900);
    expect(JSON.stringify(saved)).not.toContain('"by"');
    // marking the notice read needs no discount flag either
    expect(store.up((d) => ({ ...d, mdisc: d.mdisc!.map((x) => ({ ...x, seen: true })) }))).toEqual({ ok: true });
    // undoing one still does
    expect(store.up((d) => ({ ...d, mdisc: d.mdisc!.map((x) => ({ ...x, void: true })) }))).toEqual({ ok: false, msg: MSG.refusedSettings });
  });

  it('refuse a change that carries more than the corrections', async () => {
    const { srv, store } = await signedIn('accountant');
    const more = (d: FactoryDoc) => {
      const r = run(d);
      return { ...r, invoices: r.invoices.map((i) => (i.id === 10 ? { ...i, disc: 5 } : i)) };
    };
    expect(store.up(more, true)).toEqual({ ok: false, msg: MSG.refusedSettings });
    await vi.advanceTimersByTimeAsync(1500);
    expect(patches(srv)).toHaveLength(0);
  });

  it.each(['viewer', 'adder'])('change nothing for the %s', async (role) => {
    const { srv, store } = await signedIn(role);
    expect(store.up(run, true).ok).toBe(false);
    await vi.advanceTimersByTimeAsync(1500);
    expect(patches(srv)).toHaveLength(0);
  });

  it('add nothing on a replay over a copy that already applied them', async () => {
    const { srv, store } = await signedIn('owner');
    srv.conflicts = 1;
    // another device applied the same corrections first
    srv.otherWrite = (d) => run(d as unknown as FactoryDoc) as unknown as ReturnType<typeof srv.otherWrite>;
    expect(store.up(run, true)).toEqual({ ok: true });
    await vi.advanceTimersByTimeAsync(1500);
    await vi.advanceTimersByTimeAsync(1500);
    const saved = srv.doc as unknown as FactoryDoc;
    expect(saved.mdisc).toHaveLength(1);
    expect(saved.fixes).toHaveLength(1);
  });
});
