// The sales invoice editor against the real host: a keyboard-written invoice reaching state.json,
// the draft kept across tabs, the price lock of a user without the price permission, and
// pictures of the editor at two widths.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const TZ = 'Africa/Cairo';

const FACTORY = {
  next: 100,
  categories: [
    { id: 1, name: 'مراتب بالعرض', calc: 2 },
    { id: 2, name: 'قطع', calc: 4 },
  ],
  types: [
    { id: 1, name: 'فوم كثافة 20', code: 1, price: 4000, buy: 3000 },
    { id: 2, name: 'مرتبة سوست', code: 2, price: 90, cat: 1, buy: 60 },
    { id: 3, name: 'مخدة', code: 3, price: 120, cat: 2, unit: 'قطعة', buy: 70 },
  ],
  customers: [
    { id: 10, name: 'محمود سعيد', phone: '01001234567', code: 1, opening: 1000, disc: 5, dtype: 'inv', limit: 5000 },
    { id: 11, name: 'محل النور', phone: '', code: 2, tier: 4 },
  ],
  invoices: [],
  receipts: [],
};

let host: Host;
let browser: Browsing;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  host = await startHost({ state: JSON.stringify(FACTORY), tz: TZ });
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

async function openMain(width = 1440): Promise<Page> {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width, height: 1000 });
  await page.goto(host.url);
  await page.locator('.qv-tabs').waitFor();
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
  return page;
}

async function openEditor(page: Page) {
  await page.getByRole('tab', { name: 'العملاء' }).click();
  await page.getByRole('button', { name: 'فاتورة جديدة', exact: true }).click();
  await page.getByText('فاتورة بيع رقم').waitFor();
}

const focused = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent ?? '');
const line = (page: Page, i: number, label: string) => page.locator(`tr[data-line="${i}"] [aria-label^="${label}"]`);

/** Types into the focused field and presses Enter; the next field gets focus 60 ms later at most. */
async function typeEnter(page: Page, text: string) {
  if (text) await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await page.waitForTimeout(90);
}

interface SavedInvoice {
  id: number;
  [k: string]: unknown;
}
const stateInvoices = (): SavedInvoice[] => JSON.parse(readState(host.root) ?? '{}').invoices ?? [];

describe('sales invoice editor', () => {
  it('a keyboard-written invoice with discount, tax and a cheque down payment reaches state.json as its record', async () => {
    const page = await openMain();
    await openEditor(page);
    await page.getByLabel('كود العميل').focus();
    await typeEnter(page, '1');
    // the customer's standing discount is proposed, focus went past name and phone to the first code
    expect(await page.getByLabel('خصم %', { exact: true }).inputValue()).toBe('5');
    expect(await focused(page)).toBe('الكود');
    // cubic metres: code, quantity, width, length, height
    for (const t of ['1', '3', '200', '160']) await typeEnter(page, t);
    expect(await focused(page)).toBe('الارتفاع');
    await typeEnter(page, '20');
    // the line is complete: a new one is appended and its code cell takes the focus
    expect(await focused(page)).toBe('الكود');
    expect(await page.locator('tr[data-line]').count()).toBe(2);
    // by width: length and height are free text fields, passed over with Enter
    for (const t of ['2', '2', '160', '', '']) await typeEnter(page, t);
    // per unit: no dimensions to type
    for (const t of ['3', '5']) await typeEnter(page, t);
    expect(await focused(page)).toBe('الكود');
    expect(await line(page, 2, 'العرض').isDisabled()).toBe(true);
    expect(await page.locator('tr[data-line="2"] td.qv-s-unit').textContent()).toBe('قطعة');

    await line(page, 0, 'خصم%').fill('10');
    await page.getByLabel('نقل').fill('150');
    await page.getByText('إضافة ضريبة 14%').click();
    await page.getByLabel('تنزيل دفعة').fill('2000');
    await page.getByLabel('تنزيل دفعة').press('Enter');
    // from the last field Enter goes to the first payment-method button
    expect(await focused(page)).toBe('نقدي');
    await page.getByRole('button', { name: 'شيك', exact: true }).click();
    await page.getByLabel('رقم الشيك (اختياري)').fill(' 7788 ');
    await page.getByLabel('تاريخ الاستحقاق').fill('2026-09-01');
    await page.getByRole('button', { name: 'ناجي', exact: true }).click();
    // the profit box is the owner's: revenue 7,410, cost 0.64·3·3000 + 1.6·2·60 + 5·70 = 6,302
    await page.getByText('ربحية الفاتورة').waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'invoice-editor-1440.png'), fullPage: true });
    await page.setViewportSize({ width: 800, height: 1000 });
    await page.screenshot({ path: path.join(SHOTS, 'invoice-editor-800.png'), fullPage: true });
    await page.setViewportSize({ width: 1440, height: 1000 });

    // 6,912 + 288 + 600 = 7,800; less 5% = 7,410; tax 1,037.4; transport 150 → 8,597
    expect(await page.locator('.qv-inv-sum').innerText()).toContain('8,597');
    await page.getByRole('button', { name: 'حفظ الفاتورة' }).click();
    const panel = page.locator('.qv-saved');
    await panel.getByText('✓ تم حفظ الفاتورة 2001').waitFor();

    const today = await page.evaluate(() => {
      const d = new Date();
      return [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
    });
    const saved = await waitFor(() => stateInvoices()[0], 20_000);
    const { by, ...rest } = saved;
    expect(typeof by === 'string' || by === undefined).toBe(true);
    expect(rest).toEqual({
      id: 100,
      no: 2001,
      custId: 10,
      date: today,
      cash: false,
      lines: [
        { dens: 'فوم كثافة 20', code: '1', qty: 3, w: 200, l: 160, h: 20, price: 4000, disc: 10 },
        { dens: 'مرتبة سوست', code: '2', qty: 2, w: 160, l: 0, h: 0, price: 90, disc: 0, m: 2 },
        { dens: 'مخدة', code: '3', qty: 5, w: 0, l: 0, h: 0, price: 120, disc: 0, u: 'قطعة' },
      ],
      disc: 5,
      vat: true,
      transport: 150,
      prev: 1000,
      op: 1000,
      down: 2000,
      note: '',
      who: 'ناجي',
      pm: 'cheque',
      chq: '7788',
      due: '2026-09-01',
    });
    expect(JSON.parse(readState(host.root) ?? '{}').next).toBe(101);
    // "تم" closes the panel back to a fresh editor with the next number
    await panel.getByRole('button', { name: 'تم', exact: true }).click();
    await page.getByText('فاتورة بيع رقم 2002').waitFor();
    expect(await page.getByLabel('كود العميل').inputValue()).toBe('');
    await page.close();
  });

  it('keeps the unsaved draft while other tabs are open, and "مسح الكل" clears it', async () => {
    const page = await openMain();
    await openEditor(page);
    await page.getByLabel('المطلوب من السيد').fill('مح');
    await page.getByRole('option', { name: /^2 · محل النور · متبقي عليه 0$/ }).waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'invoice-editor-suggestions.png') });
    await page.getByLabel('كود العميل').fill('2');
    await page.getByLabel('ملاحظة').fill('تسليم السبت');
    await line(page, 0, 'الكود').fill('3');
    await line(page, 0, 'العدد').fill('4');
    await page.getByRole('tab', { name: 'الأصناف' }).click();
    await page.getByRole('tab', { name: 'العملاء' }).click();
    await page.getByRole('button', { name: 'فاتورة جديدة', exact: true }).click();
    expect(await page.getByLabel('المطلوب من السيد').inputValue()).toBe('محل النور');
    expect(await page.getByLabel('ملاحظة').inputValue()).toBe('تسليم السبت');
    expect([await line(page, 0, 'البيان').inputValue(), await line(page, 0, 'العدد').inputValue()]).toEqual(['مخدة', '4']);
    // tier 4 has no own price for the pillow: the base price applies
    expect(await page.locator('.qv-inv-sum').innerText()).toContain('480');
    await page.getByRole('button', { name: 'مسح الكل' }).click();
    expect([await page.getByLabel('المطلوب من السيد').inputValue(), await page.getByLabel('ملاحظة').inputValue()]).toEqual(['', '']);
    await page.getByRole('tab', { name: 'الأصناف' }).click();
    await page.getByRole('tab', { name: 'العملاء' }).click();
    await page.getByRole('button', { name: 'فاتورة جديدة', exact: true }).click();
    expect(await line(page, 0, 'العدد').inputValue()).toBe('');
    await page.close();
  });

  it('a user without the price permission cannot type a price, and the store refuses a forged one', async () => {
    const page = await openMain();
    await page.getByRole('tab', { name: 'الإعدادات' }).click();
    // the invoice tabs card of the general settings: tab f switched on under its own name
    await page.locator('[data-series="f"]').getByLabel('إظهار').check();
    await page.getByLabel('اسم فاتورة فوم').fill('فاتورة الفوم');
    await page.getByLabel('اسم فاتورة فوم').press('Enter');
    await page.screenshot({ path: path.join(SHOTS, 'invoice-tabs-card.png') });
    await page.getByRole('tab', { name: 'العملاء' }).click();
    await page.getByRole('button', { name: 'فاتورة الفوم', exact: true }).click();
    // tab f types its default item code into the empty line
    expect(await line(page, 0, 'البيان').inputValue()).toBe('فوم كثافة 20');
    await waitFor(() => JSON.parse(readState(host.root) ?? '{}').stn?.f === 'فاتورة الفوم', 20_000);
    await page.getByRole('tab', { name: 'الإعدادات' }).click();
    await page.getByRole('tab', { name: 'المستخدمين' }).click();
    await page.getByLabel('النوع').selectOption({ label: 'محاسب (يضيف ويعدل)' });
    await page.getByLabel('اسم المستخدم (حروف إنجليزي وأرقام)').fill('clerk1');
    await page.getByLabel('كلمة السر (8 على الأقل)').fill('password1');
    await page.getByLabel('كلمة سر المالك (8 على الأقل)').fill('owner-pass-1');
    await page.getByRole('button', { name: 'إنشاء', exact: true }).click();
    await page.getByText('تم إنشاء المستخدم ✓ اعطه الاسم وكلمة السر').waitFor();
    await page.getByRole('button', { name: 'خروج', exact: true }).click();
    await page.getByRole('dialog', { name: 'هل تريد الخروج؟' }).getByRole('button', { name: 'تأكيد' }).click();
    await page.getByLabel('الإيميل أو اسم المستخدم').fill('clerk1');
    await page.getByLabel('كلمة السر').fill('password1');
    await page.getByRole('button', { name: 'دخول', exact: true }).click();
    await page.locator('.qv-tabs').waitFor();

    await openEditor(page);
    await page.getByLabel('كود العميل').fill('1');
    await line(page, 0, 'الكود').fill('1');
    const price = line(page, 0, 'السعر');
    expect([await price.inputValue(), await price.getAttribute('readonly'), await price.getAttribute('title')]).toEqual(['4000', '', 'غير مسموح بتعديل الأسعار']);
    await price.click();
    await page.keyboard.type('99');
    expect(await price.inputValue()).toBe('4000');
    const disc = line(page, 0, 'خصم%');
    expect(await disc.getAttribute('title')).toBe('غير مسموح بتعديل الخصومات');

    // An invoice written around the screen with a price nobody set is refused by the store.
    const refused = await page.evaluate(() => {
      const set = (window as unknown as { QV_SET: (f: (d: Record<string, unknown>) => unknown) => { ok: boolean; msg?: string } }).QV_SET;
      return set((d) => ({
        ...d,
        invoices: [
          ...(d.invoices as unknown[]),
          { id: d.next, no: 9999, custId: 11, date: '2026-01-01', cash: false, lines: [{ dens: 'مخدة', qty: 1, w: 0, l: 0, h: 0, price: 1, disc: 0, u: 'قطعة' }], disc: 0, vat: false, transport: 0, prev: 0, op: 0, down: 0, note: '' },
        ],
        next: (d.next as number) + 1,
      }));
    });
    expect(refused).toEqual({ ok: false, msg: 'غير مسموح: تعديل الأسعار/الخصومات/الصلاحيات للمدير أو بصلاحية' });

    // The same invoice at the item's own price, through the editor, is saved.
    await line(page, 0, 'العدد').fill('1');
    await line(page, 0, 'العرض').fill('100');
    await line(page, 0, 'الطول').fill('200');
    await line(page, 0, 'الارتفاع').fill('10');
    await page.getByRole('button', { name: 'حفظ الفاتورة' }).click();
    const panel = page.locator('.qv-saved');
    await panel.getByText(/✓ تم حفظ الفاتورة \d+/).waitFor();
    const saved = await waitFor(() => stateInvoices().find((i) => i.by === 'clerk1'), 20_000);
    expect(saved).toMatchObject({ custId: 10, disc: 5, lines: [{ dens: 'فوم كثافة 20', price: 4000, qty: 1 }] });
    expect(stateInvoices().some((i) => i.no === 9999)).toBe(false);
    // with tab f shown, the next invoice is written there: a fresh editor with the tab's item code
    await panel.getByRole('button', { name: 'فاتورة جديدة', exact: true }).click();
    await page.locator('.qv-s-subs .qv-s-primary', { hasText: 'فاتورة الفوم' }).waitFor();
    expect(await page.locator('.qv-saved').count()).toBe(0);
    expect([await page.getByLabel('كود العميل').inputValue(), await line(page, 0, 'البيان').inputValue()]).toEqual(['', 'فوم كثافة 20']);
    await page.close();
  });
});
