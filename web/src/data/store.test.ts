import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { hostFactory, MSG, SESSION_KEY, type Store } from './store';
import { setup, userToken, type Call } from './store.fake';
import type { FactoryDoc } from './types';

async function ready(store: Store) {
  store.start();
  await vi.advanceTimersByTimeAsync(0);
  expect(store.getState().status).toBe('ready');
}

const addCustomer = (name: string) => (d: FactoryDoc): FactoryDoc => ({
  ...d,
  customers: [...d.customers, { id: d.next, name }],
  next: d.next + 1,
});

const patches = (srv: { calls: Call[] }) => srv.calls.filter((c) => c.method === 'PATCH');
const logLines = (srv: { calls: Call[] }) =>
  srv.calls.filter((c) => c.path === '/rest/v1/rpc/log_action').map((c) => c.body.p_text);

let stores: Store[] = [];
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-03-01T08:00:00Z'));
});
afterEach(() => {
  stores.forEach((s) => s.stop());
  stores = [];
  vi.useRealTimers();
});

function make(opts?: Parameters<typeof setup>[0]) {
  const s = setup(opts);
  stores.push(s.store);
  return s;
}

describe('save loop', () => {
  it('saves within its maximum wait while changes keep coming', async () => {
    const { srv, store } = make();
    await ready(store);
    // A change every 500 ms: the quiet time alone would never end.
    for (let i = 0; i < 4; i++) {
      store.up(addCustomer('ع' + i));
      await vi.advanceTimersByTimeAsync(500);
    }
    store.up(addCustomer('ع4'));
    expect(patches(srv)).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(2300 - 2000);
    expect(patches(srv).length).toBeGreaterThanOrEqual(5);
    expect((srv.doc.customers as { name: string }[]).map((c) => c.name)).toEqual(['ع0', 'ع1', 'ع2', 'ع3', 'ع4']);
  });

  it('writes three quick changes in one loop, 1500 ms after the last, as three versions', async () => {
    const { srv, store } = make();
    await ready(store);
    store.up(addCustomer('أ'));
    await vi.advanceTimersByTimeAsync(400);
    store.up(addCustomer('ب'));
    await vi.advanceTimersByTimeAsync(400);
    store.up(addCustomer('ج'));
    const shown = store.getState().data;
    await vi.advanceTimersByTimeAsync(1499);
    expect(patches(srv)).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(patches(srv).map((c) => [c.path.split('version=eq.')[1], c.body.version])).toEqual([
      ['1', 2],
      ['2', 3],
      ['3', 4],
    ]);
    expect((srv.doc.customers as { name: string }[]).map((c) => c.name)).toEqual(['أ', 'ب', 'ج']);
    // What the screens already showed is what was written: no new document, no re-render.
    expect(store.getState().data).toBe(shown);
    expect(store.getState().syncing).toBe(false);
  });

  it.each([
    [1, true],
    [6, true],
    [7, false],
  ])('with %i conflicts in a row the change is kept: %s', async (n, kept) => {
    const { srv, store } = make();
    await ready(store);
    srv.conflicts = n;
    store.up(addCustomer('أ'));
    await vi.advanceTimersByTimeAsync(1500);
    expect(patches(srv)).toHaveLength(kept ? n + 1 : 7);
    const names = (d: unknown) => ((d as FactoryDoc).customers ?? []).map((c) => c.name);
    // The other device's writes always survive; ours is re-applied on top of them or dropped.
    expect(srv.doc.other).toBe(n);
    expect(names(srv.doc)).toEqual(kept ? ['أ'] : []);
    expect(store.getState().msg).toBe(kept ? '' : MSG.conflict);
    expect(names(store.getState().data)).toEqual(kept ? ['أ'] : []);
    expect(store.getState().data?.other).toBe(n);
    expect(await store.flush()).toBe(true);
  });

  it('retries network errors after 3, 6, 9, 12 and 15 s, then drops the queue and shows the saved document', async () => {
    const { srv, store } = make();
    await ready(store);
    const saved = store.getState().data;
    const t0 = Date.now();
    const before = srv.calls.length;
    srv.down = true;
    store.up(addCustomer('أ'));
    await vi.advanceTimersByTimeAsync(1500 + 3000 + 6000 + 9000 + 12000 + 14999);
    expect(store.getState().msg).toBe(MSG.retrying);
    expect(store.getState().data?.customers).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    const attempts = srv.calls.slice(before).filter((c) => c.path.includes('select=data')).map((c) => c.at - t0);
    // Each attempt starts with a read; the last read is the reload after giving up.
    expect(attempts).toEqual([1500, 4500, 10500, 19500, 31500, 46500, 46500]);
    expect(store.getState().msg).toBe(MSG.notSaved);
    expect(store.getState().data).toBe(saved);
    expect(await store.flush()).toBe(true);
  });

  it('recovers when the network comes back during the retries', async () => {
    const { srv, store, win } = make();
    await ready(store);
    srv.down = true;
    store.up(addCustomer('أ'));
    await vi.advanceTimersByTimeAsync(1500 + 3000);
    expect(win.__qvR).toBe(2);
    srv.down = false;
    await vi.advanceTimersByTimeAsync(6000);
    expect((srv.doc.customers as unknown[]).length).toBe(1);
    expect(store.getState().msg).toBe('');
    expect(win.__qvR).toBe(0);
  });

  it('__qvFlush writes the queue at once and resolves when it is stored', async () => {
    const { srv, store, win } = make();
    await ready(store);
    store.up(addCustomer('أ'));
    const done = (win.__qvFlush as () => Promise<boolean>)();
    await vi.advanceTimersByTimeAsync(0);
    expect(await done).toBe(true);
    expect((srv.doc.customers as unknown[]).length).toBe(1);
    expect(win.__qvT).toBeNull();
  });

  it('signs out only after the queue is written', async () => {
    const { srv, store, local } = make();
    await ready(store);
    store.up(addCustomer('أ'));
    const out = store.logout();
    await vi.advanceTimersByTimeAsync(0);
    expect(await out).toBe(true);
    expect((srv.doc.customers as unknown[]).length).toBe(1);
    expect(local.getItem(SESSION_KEY)).toBeNull();
    expect(store.getState()).toMatchObject({ status: 'out', data: null, role: '' });
  });

  it('keeps the session when the queue cannot be written', async () => {
    const { srv, store, local } = make();
    await ready(store);
    srv.down = true;
    store.up(addCustomer('أ'));
    const out = store.logout();
    await vi.advanceTimersByTimeAsync(0);
    expect(await out).toBe(false);
    expect(local.getItem(SESSION_KEY)).not.toBeNull();
    expect(store.getState().status).toBe('ready');
  });
});

describe('stamps and change log', () => {
  it('the owner token gives an empty user name, no stamps and no log lines', async () => {
    const { srv, store } = make();
    await ready(store);
    expect(store.getState().user).toBe('');
    store.up(addCustomer('أ'));
    await vi.advanceTimersByTimeAsync(1500);
    expect((srv.doc.customers as Record<string, unknown>[])[0]).toEqual({ id: 1, name: 'أ' });
    expect(logLines(srv)).toEqual([]);
  });

  it('a user stamps added and edited records and logs at most six lines', async () => {
    const tok = userToken('Ali');
    const doc = {
      next: 3,
      customers: [
        { id: 1, name: 'قديم', code: 1, by: 'sara' },
        { id: 2, name: 'سيمسح', code: 2 },
      ],
      suppliers: [{ id: 9, name: 'مورد' }],
    };
    const { srv, store } = make({ token: tok, doc });
    srv.roles.set(tok, { role: 'accountant', factory_id: 2 });
    await ready(store);
    expect(store.getState().user).toBe('Ali');
    const suppliers = store.getState().data?.suppliers;
    store.up((d) => {
      const added = Array.from({ length: 10 }, (_, i) => ({ id: d.next + i, name: 'ع' + i, code: 3 + i }));
      return { ...d, customers: [{ ...d.customers[0], phone: '0100' }, ...added], next: d.next + 10 };
    });
    const shown = store.getState().data as FactoryDoc;
    expect(shown.suppliers).toBe(suppliers);
    expect(shown.customers[0]).toMatchObject({ by: 'sara', eby: 'Ali', phone: '0100' });
    expect(shown.customers[1]).toMatchObject({ by: 'Ali', name: 'ع0' });
    await vi.advanceTimersByTimeAsync(0);
    expect(logLines(srv)).toEqual(['عدّل عميل قديم', 'أضاف عميل ع0', 'أضاف عميل ع1', 'أضاف عميل ع2', 'أضاف عميل ع3', 'أضاف عميل ع4']);
    await vi.advanceTimersByTimeAsync(1500);
    expect((srv.doc.customers as Record<string, unknown>[]).filter((c) => c.by === 'Ali')).toHaveLength(10);
  });
});

describe('refusals', () => {
  const doc = { next: 2, customers: [{ id: 1, name: 'قديم', code: 1, phone: '1' }], upr: {} };
  it.each([
    ['viewer', '', addCustomer('جديد')],
    ['adder', null, addCustomer('جديد')],
    ['adder', MSG.refusedAddOnly, (d: FactoryDoc) => ({ ...d, customers: [{ ...d.customers[0], phone: '2' }] })],
    ['accountant', null, (d: FactoryDoc) => ({ ...d, customers: [{ ...d.customers[0], phone: '2' }] })],
    ['accountant', MSG.refusedSettings, (d: FactoryDoc) => ({ ...d, upr: { sara: true } })],
  ] as const)('%s: refusal %j (null: accepted)', async (role, refusal, change) => {
    const tok = userToken('sara');
    const { srv, store } = make({ token: tok, doc });
    srv.roles.set(tok, { role, factory_id: 2 });
    await ready(store);
    const before = store.getState().data;
    const res = store.up(change);
    expect(res).toEqual(refusal === null ? { ok: true } : { ok: false, msg: refusal });
    expect(store.getState().msg).toBe(refusal ?? '');
    if (refusal !== null) expect(store.getState().data).toBe(before);
    await vi.advanceTimersByTimeAsync(1500);
    expect(patches(srv)).toHaveLength(refusal === null ? 1 : 0);
  });
});

describe('start, sign-in and polling', () => {
  it('refreshes a stored session first and keeps it on a network failure', async () => {
    const { srv, store, local } = make();
    srv.down = true;
    store.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(srv.calls[0].path).toBe('/auth/v1/token?grant_type=refresh_token');
    expect(store.getState()).toMatchObject({ status: 'out', msg: MSG.offline });
    expect(local.getItem(SESSION_KEY)).not.toBeNull();
  });

  it('drops a stored session the backend refuses, silently', async () => {
    const { srv, store, local } = make({ token: 'x.y' });
    srv.roles.clear();
    store.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(store.getState()).toMatchObject({ status: 'out', msg: '' });
    expect(local.getItem(SESSION_KEY)).toBeNull();
  });

  it('signs a plain name in with the sign-in domain and shows the backend error otherwise', async () => {
    const { srv, store } = make();
    srv.users.set('ali.k', 'password1');
    srv.roles.set(userToken('ali.k'), { role: 'viewer', factory_id: 2 });
    await store.login('  ALI.K ', 'wrong');
    expect(store.getState()).toMatchObject({ status: 'out', msg: 'Invalid login credentials' });
    await store.login('  ALI.K ', 'password1');
    expect(srv.calls.filter((c) => c.path.startsWith('/auth')).map((c) => c.body.email)).toEqual(['ali.k@zelvar.local', 'ali.k@zelvar.local']);
    expect(store.getState()).toMatchObject({ status: 'ready', role: 'viewer', user: 'ali.k', fid: 2, factoryName: 'الزلفار', msg: '' });
  });

  it('polls every 15 s only while visible and idle', async () => {
    let visible = true;
    const { srv, store } = make({ visible: () => visible });
    await ready(store);
    const reads = () => srv.calls.filter((c) => c.path.includes('select=data')).length;
    const r0 = reads();
    srv.doc = { ...srv.doc, customers: [{ id: 5, name: 'من جهاز تاني' }] };
    srv.version = 2;
    await vi.advanceTimersByTimeAsync(15000);
    expect(reads()).toBe(r0 + 1);
    expect(store.getState().data?.customers[0].name).toBe('من جهاز تاني');
    visible = false;
    await vi.advanceTimersByTimeAsync(15000);
    expect(reads()).toBe(r0 + 1);
    visible = true;
    await vi.advanceTimersByTimeAsync(14000);
    store.up(addCustomer('أ'));
    // The tick at 45 s finds a queued change and leaves it to the save loop's own read.
    await vi.advanceTimersByTimeAsync(1000);
    expect(reads()).toBe(r0 + 1);
    await vi.advanceTimersByTimeAsync(500);
    expect(reads()).toBe(r0 + 2);
    expect(patches(srv)).toHaveLength(1);
  });

  it('takes the document out of a read only when its version is new to it', async () => {
    const { srv, store } = make({ offerRows: true });
    await ready(store);
    expect(srv.dataTaken).toBe(1);
    store.up(addCustomer('أ'));
    expect(await store.flush()).toBe(true);
    await vi.advanceTimersByTimeAsync(15000);
    expect([patches(srv).length, srv.dataTaken]).toEqual([1, 1]);
    srv.doc = { ...srv.doc, customers: [{ id: 5, name: 'من جهاز تاني' }] };
    srv.version++;
    await vi.advanceTimersByTimeAsync(15000);
    expect([srv.dataTaken, store.getState().data?.customers[0].name]).toEqual([2, 'من جهاز تاني']);
  });

  it('the host-name rules never match the loopback address', async () => {
    const { store } = make();
    await ready(store);
    expect(store.getState().factories).toEqual([{ id: 2, name: 'الزلفار' }]);
    const rules = [{ prefix: 'f4.', fid: 4 }, { prefix: '127', fid: 1 }, { prefix: 'local', fid: 1 }];
    expect(['127.0.0.1', 'localhost', '[::1]', 'f4.example.com', 'other.example.com'].map((h) => hostFactory(h, rules))).toEqual([0, 0, 0, 4, 0]);
  });
});

describe('undo', () => {
  type Row = Record<string, unknown>;
  const doc = {
    next: 10,
    customers: [{ id: 1, name: 'مخزن الشرق' }],
    invoices: [
      { id: 2, no: 1, custId: 1, lines: [] },
      { id: 3, no: 2, custId: 1, lines: [] },
    ],
    receipts: [
      { id: 4, invId: 2, amount: 500 },
      { id: 5, invId: 3, amount: 100 },
      { id: 6, invId: 2, amount: 200 },
    ],
  };
  const deleteInvoice = (id: number) => (d: FactoryDoc): FactoryDoc => ({
    ...d,
    invoices: d.invoices.filter((i) => i.id !== id),
    receipts: d.receipts.filter((r) => r.invId !== id),
  });
  const pay = (invId: number, amount: number) => (d: FactoryDoc): FactoryDoc => ({
    ...d,
    receipts: [...d.receipts, { id: d.next, invId, amount, date: '2026-03-01' }],
    next: d.next + 1,
  });
  const ids = (list: unknown) => (list as Row[]).map((r) => r.id);

  it('puts back a deleted invoice with its receipts in their places, as a saved and stamped change', async () => {
    const { srv, store } = make({ doc });
    await ready(store);
    store.up(deleteInvoice(2));
    expect(store.getState().undo).toMatchObject({ count: 1, offer: 'delete' });
    expect(store.undo()).toEqual({ ok: true });
    const shown = store.getState().data as Record<string, unknown>;
    expect(ids(shown.invoices)).toEqual([2, 3]);
    expect(ids(shown.receipts)).toEqual([4, 5, 6]);
    expect(store.getState().undo).toMatchObject({ count: 0, offer: null });
    await vi.advanceTimersByTimeAsync(1500);
    expect(patches(srv)).toHaveLength(2);
    expect(ids(srv.doc.receipts)).toEqual([4, 5, 6]);
    expect(store.undo()).toEqual({ ok: false, msg: MSG.nothingToUndo });
  });

  it('takes back a payment, and two steps in a row, newest first, keeping the id counter', async () => {
    const { srv, store } = make({ doc });
    await ready(store);
    store.up(pay(3, 50));
    expect(store.getState().undo.offer).toBeNull();
    store.up(deleteInvoice(2));
    expect(store.undo()).toEqual({ ok: true });
    expect(ids(store.getState().data?.receipts)).toEqual([4, 5, 6, 10]);
    expect(store.undo()).toEqual({ ok: true });
    const shown = store.getState().data as Record<string, unknown>;
    expect(ids(shown.receipts)).toEqual([4, 5, 6]);
    expect(shown.next).toBe(11);
    await vi.advanceTimersByTimeAsync(1500);
    expect(ids(srv.doc.receipts)).toEqual([4, 5, 6]);
  });

  it("leaves a later change to other records of the collection in place", async () => {
    const { store } = make({ doc });
    await ready(store);
    store.up(deleteInvoice(2));
    // A system change (no stamps) is not one of the user's steps.
    store.up(pay(3, 70), true);
    expect(store.undo()).toEqual({ ok: true });
    expect(ids(store.getState().data?.receipts)).toEqual([4, 5, 6, 10]);
    expect(store.undo()).toEqual({ ok: false, msg: MSG.nothingToUndo });
  });

  it.each([
    ['viewer', MSG.viewerUndo],
    ['adder', MSG.refusedAddOnly],
  ] as const)("is checked for the signed-in user's rights: %s refused", async (role, msg) => {
    const { srv, store, local } = make({ doc });
    await ready(store);
    store.up(pay(3, 50));
    await vi.advanceTimersByTimeAsync(1500);
    // Same page, another person signs in.
    const tok = userToken('sara');
    srv.users.set('sara', 'password1');
    srv.roles.set(tok, { role, factory_id: 2 });
    await store.logout();
    expect(local.getItem(SESSION_KEY)).toBeNull();
    await store.login('sara', 'password1');
    const before = store.getState().data;
    expect(store.undo()).toEqual({ ok: false, msg });
    expect(store.getState().data).toBe(before);
    await vi.advanceTimersByTimeAsync(1500);
    expect(ids(srv.doc.receipts)).toEqual([4, 5, 6, 10]);
  });
});
