// Items and customers in Chromium against the real host: every edit reaches state.json.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

interface Rec {
  id: number;
  name?: string;
  [k: string]: unknown;
}

// A factory with twelve customers (one short of the search), a supplier of the same name as a
// customer about to be added, and one category-less item to reprice.
const START = {
  next: 100,
  customers: Array.from({ length: 12 }, (_, i) => ({ id: i + 1, name: 'عميل ' + (i + 1), code: i + 1, phone: '', tier: 4 })),
  suppliers: [{ id: 50, name: 'ورشة النجار', phone: '' }, { id: 51, name: 'مورد الخامات', phone: '' }],
  types: [{ id: 60, name: 'غراء', code: 7, price: 90 }],
  invoices: [],
  receipts: [],
  purchases: [],
  payouts: [],
  cashbook: [],
};

let host: Host;
let browsing: Browsing;
let page: Page;

beforeAll(async () => {
  host = await startHost({ state: JSON.stringify(START) });
  browsing = await launchChromium();
  page = await browsing.context.newPage();
  await page.setViewportSize({ width: 1440, height: 1000 });
  await page.goto(host.url);
  await page.getByRole('tab', { name: 'الأصناف' }).waitFor({ timeout: 30_000 });
});

afterAll(async () => {
  await browsing?.close();
  await host?.stop();
});

function saved(): { [k: string]: Rec[] } | null {
  const text = readState(host.root);
  return text ? JSON.parse(text) : null;
}

/** Waits until state.json satisfies the check (the store saves 1.5 s after the last edit, the bridge 0.6 s later). */
async function savedWhen(check: (doc: { [k: string]: Rec[] }) => boolean) {
  return waitFor(() => {
    const doc = saved();
    return doc && check(doc) ? doc : undefined;
  }, 20_000, 200);
}

describe('sales core in the browser', () => {
  it('adds a category with a start code, items in it, and reprices an item', async () => {
    await page.getByRole('tab', { name: 'الأصناف' }).click();
    await page.getByPlaceholder('فئة جديدة').fill('المراتب');
    await page.getByPlaceholder('يبدأ من (كود)').fill('200');
    await page.getByRole('button', { name: 'إضافة فئة' }).click();

    const newRow = page.locator('tr.qv-s-new');
    for (const [name, price] of [['مرتبة طبية', '2500'], ['مرتبة سوست', '3900']]) {
      await newRow.locator('select').first().selectOption({ label: 'المراتب' });
      await newRow.getByPlaceholder('صنف جديد').fill(name);
      await newRow.getByLabel('نقدي').fill(price);
      await newRow.getByTitle('إضافة صنف').click();
    }
    await expect.poll(() => newRow.locator('.qv-s-preview').textContent()).toBe('202');

    const glue = page.locator('tbody tr', { hasText: 'غراء' });
    await glue.getByLabel('قطاعي').fill('95.5');
    await glue.getByLabel('آجل').fill('110');

    const doc = await savedWhen((d) => d.types.length === 3 && d.types[0].price === 95.5 && Array.isArray(d.types[0].tiers));
    const cat = doc.categories.find((c) => c.name === 'المراتب') as Rec;
    expect(cat).toMatchObject({ start: 200 });
    expect(doc.types.slice(1)).toEqual([
      { id: 101, name: 'مرتبة طبية', price: 0, code: 200, tiers: [null, null, null, 2500, null], cat: cat.id },
      { id: 102, name: 'مرتبة سوست', price: 0, code: 201, tiers: [null, null, null, 3900, null], cat: cat.id },
    ]);
    expect(doc.types[0]).toMatchObject({ id: 60, code: 7, price: 95.5, tiers: [null, null, null, null, 110] });
  });

  it('adds customers, archives one, searches, and links one with the supplier of its name', async () => {
    await page.getByRole('tab', { name: 'العملاء' }).click();
    const search = page.getByPlaceholder('بحث بالاسم أو الموبايل');
    expect(await search.count()).toBe(0);
    for (const [name, phone] of [['ورشة النجار', '01001234567'], ['محل الأمل', '01112223334']]) {
      await page.getByPlaceholder('اسم العميل').fill(name);
      await page.getByPlaceholder('الموبايل', { exact: true }).fill(phone);
      await page.getByRole('button', { name: 'إضافة', exact: true }).click();
    }

    const row = (name: string) => page.locator('li.qv-s-cust', { has: page.locator('.qv-s-cust-name b', { hasText: name }) });
    await row('محل الأمل').locator('.qv-s-cust-btn').click();
    await row('محل الأمل').getByRole('button', { name: 'أرشفة' }).click();
    await expect.poll(() => page.getByRole('button', { name: 'المؤرشفين (1)' }).count()).toBe(1);

    await search.fill('النجار');
    await expect.poll(() => page.locator('li.qv-s-cust').count()).toBe(1);
    await row('ورشة النجار').locator('.qv-s-cust-btn').click();
    await row('ورشة النجار').getByRole('button', { name: 'اقتراح: ربط بـ مورد «ورشة النجار»' }).click();
    await expect.poll(() => row('ورشة النجار').locator('.qv-s-link').textContent()).toContain('مربوط بـ مورد: ورشة النجار');

    const doc = await savedWhen((d) => d.suppliers[0].link !== undefined && d.customers.some((c) => c.arch === true));
    expect(doc.customers.slice(12)).toEqual([
      { id: 103, name: 'ورشة النجار', phone: '01001234567', code: 13, tier: 4, link: 50 },
      { id: 104, name: 'محل الأمل', phone: '01112223334', code: 14, tier: 4, arch: true },
    ]);
    expect(doc.suppliers).toEqual([
      { id: 50, name: 'ورشة النجار', phone: '', link: 103 },
      { id: 51, name: 'مورد الخامات', phone: '' },
    ]);
    expect(doc.next).toBe(105);
  });
});
