// The main screen against the real host: the owner's first start, users of each role, the
// add-only refusal, the idle sign-out, and pictures of the screens at two widths.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, readState, startHost, waitFor, type Browsing, type Host } from './harness';

const SHOTS = path.resolve(__dirname, '..', 'build', 'shots');
const ADD_ONLY = 'غير مسموح: هذا المستخدم يضيف فقط. التعديل والحذف للمدير';
const OWNER_PW = 'owner-pass-1';

let host: Host;
let browser: Browsing;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  host = await startHost();
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

const tabRow = (page: Page) => page.locator('.qv-tab').allTextContents();

async function openMain(width = 1440): Promise<Page> {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width, height: 900 });
  await page.goto(host.url);
  // Once an account exists the owner signs in like everyone else.
  await page.locator('.qv-tabs, input[type=password]').first().waitFor();
  if (await page.locator('input[type=password]').count()) {
    await signIn(page, 'المالك', OWNER_PW);
    // After a sign-in with a password the splash waits for its own press.
    await page.locator('.qv-splash').getByRole('button', { name: 'دخول', exact: true }).click();
  }
  await page.locator('.qv-tabs').waitFor();
  await page.locator('.qv-splash').waitFor({ state: 'detached' });
  return page;
}

async function signOut(page: Page) {
  await page.getByRole('button', { name: 'خروج', exact: true }).click();
  await page.getByRole('dialog', { name: 'هل تريد الخروج؟' }).getByRole('button', { name: 'تأكيد' }).click();
  await page.locator('input[type=password]').waitFor();
}

async function signIn(page: Page, name: string, password: string) {
  await page.getByLabel('الإيميل أو اسم المستخدم').fill(name);
  await page.getByLabel('كلمة السر').fill(password);
  await page.getByRole('button', { name: 'دخول', exact: true }).click();
  await page.locator('.qv-tabs').waitFor();
}

async function openUsers(page: Page) {
  await page.getByRole('tab', { name: 'الإعدادات' }).click();
  await page.getByRole('tab', { name: 'المستخدمين' }).click();
}

async function createUser(page: Page, name: string, role: string) {
  await page.getByLabel('النوع').selectOption({ label: role });
  await page.getByLabel('اسم المستخدم (حروف إنجليزي وأرقام)').fill(name);
  await page.getByLabel('كلمة السر (8 على الأقل)').fill('password1');
  const owner = page.getByLabel('كلمة سر المالك (8 على الأقل)');
  if (await owner.count()) await owner.fill(OWNER_PW);
  await page.getByRole('button', { name: 'إنشاء', exact: true }).click();
  await page.getByText('تم إنشاء المستخدم ✓ اعطه الاسم وكلمة السر').waitFor();
  await page.locator('.qv-user-name', { hasText: name }).waitFor();
}

describe('main screen', () => {
  it('opens straight into the owner main screen, and users of each role see their tabs', async () => {
    const page = await openMain();
    expect(await page.locator('input[type=password]').count()).toBe(0);
    const ownerTabs = await tabRow(page);
    expect(ownerTabs).toContain('الإعدادات');
    expect(await page.evaluate(() => document.body.classList.contains('qv-f12'))).toBe(true);
    await page.screenshot({ path: path.join(SHOTS, 'main-1440.png') });

    // An existing record for the add-only check, written the way add-on scripts write.
    await page.evaluate(() => {
      const set = (window as unknown as { QV_SET: (f: (d: Record<string, unknown>) => unknown) => unknown }).QV_SET;
      set((d) => ({ ...d, customers: [...(d.customers as unknown[]), { id: d.next, name: 'عميل قديم', phone: '1' }], next: (d.next as number) + 1 }));
    });
    // The host calls this before closing the window: it resolves once the queue is written.
    expect(await page.evaluate(() => (window as unknown as { __qvFlush: () => Promise<boolean> }).__qvFlush())).toBe(true);
    expect(await page.evaluate(() => localStorage.getItem('qv-off-alhilmareg-data'))).toContain('عميل قديم');
    await waitFor(() => readState(host.root)?.includes('عميل قديم'), 15_000);

    await openUsers(page);
    await createUser(page, 'viewer1', 'مشاهدة فقط');
    await createUser(page, 'adder1', 'محاسب (إضافة فقط، بدون تعديل أو حذف)');
    expect(await page.locator('.qv-user .qv-faint').allTextContents()).toEqual(
      expect.arrayContaining(['مشاهدة فقط · الزلفار', 'محاسب (إضافة فقط) · الزلفار']),
    );
    await page.screenshot({ path: path.join(SHOTS, 'users-1440.png'), fullPage: true });
    // The password went to the backend as a hash only.
    const stored = await page.evaluate(() => localStorage.getItem('qv-off-alhilmareg-users') ?? '');
    expect(stored).toContain('viewer1');
    expect(stored).not.toContain('password1');
    expect(await waitFor(() => readState(host.root)?.includes('adder1') && readState(host.root), 15_000)).not.toContain('password1');

    await signOut(page);
    await page.screenshot({ path: path.join(SHOTS, 'signin-1440.png') });
    await signIn(page, 'viewer1', 'password1');
    expect(await tabRow(page)).toEqual(['العملاء', 'الموردين', 'الخزنة'].filter((t) => ownerTabs.includes(t)));
    expect(await page.locator('.qv-panel.qv-ro').count()).toBe(1);
    expect(await page.locator('.qv-who').textContent()).toContain('viewer1');

    await signOut(page);
    await signIn(page, 'ADDER1', 'password1');
    expect(await tabRow(page)).toEqual(['العملاء', 'الموردين', 'الخزنة'].filter((t) => ownerTabs.includes(t)));
    const res = await page.evaluate(() => {
      const set = (window as unknown as { QV_SET: (f: (d: Record<string, unknown>) => unknown) => unknown }).QV_SET;
      return set((d) => ({ ...d, customers: (d.customers as Record<string, unknown>[]).map((c) => ({ ...c, phone: '2' })) }));
    });
    expect(res).toEqual({ ok: false, msg: ADD_ONLY });
    await page.locator('.qv-store-msg', { hasText: ADD_ONLY }).waitFor();
    // Signed out, a reload does not make anyone the owner: only the owner's name and password do.
    await signOut(page);
    await page.reload();
    await page.locator('input[type=password]').waitFor();
    await page.waitForTimeout(1000);
    expect(await page.locator('.qv-tabs').count()).toBe(0);
    await page.getByLabel('الإيميل أو اسم المستخدم').fill('المالك');
    await page.getByLabel('كلمة السر').fill('password1');
    await page.getByRole('button', { name: 'دخول', exact: true }).click();
    await page.getByText('تعذر تسجيل الدخول').waitFor();
    await signIn(page, 'المالك', OWNER_PW);
    expect(await tabRow(page)).toEqual(ownerTabs);
    await page.close();
  });

  it('pictures at a narrow width', async () => {
    const page = await openMain(800);
    await page.screenshot({ path: path.join(SHOTS, 'main-800.png') });
    await openUsers(page);
    await createUser(page, 'shop1', 'محاسب (يضيف ويعدل)');
    await page.screenshot({ path: path.join(SHOTS, 'users-800.png'), fullPage: true });
    await signOut(page);
    await page.screenshot({ path: path.join(SHOTS, 'signin-800.png') });
    expect(await page.getByRole('button', { name: 'دخول', exact: true }).isDisabled()).toBe(true);
    await page.close();
  });

  it('signs out after 60 minutes without input and comes back at the entry splash', async () => {
    // A factory without accounts, where the owner enters by itself.
    const open = await startHost();
    const page = await browser.context.newPage();
    await page.clock.install();
    // The local backend's clicker presses "دخول" at once; note that the splash was there.
    await page.addInitScript(() => {
      new MutationObserver(() => {
        if (document.querySelector('.qv-splash')) (window as unknown as { __sawSplash: boolean }).__sawSplash = true;
      }).observe(document, { childList: true, subtree: true });
    });
    await page.goto(open.url);
    await page.locator('.qv-tabs').waitFor();
    await page.evaluate(() => ((window as unknown as { __first: boolean }).__first = true));
    await page.clock.runFor(59 * 60_000);
    await page.keyboard.press('Shift');
    await page.clock.runFor(30 * 60_000);
    // Input at minute 59 restarted the hour: still the same page.
    expect(await page.evaluate(() => (window as unknown as { __first?: boolean }).__first)).toBe(true);
    const reloaded = page.waitForEvent('load');
    await page.clock.runFor(31 * 60_000);
    await reloaded;
    await page.locator('.qv-tabs').waitFor();
    expect(await page.evaluate(() => (window as unknown as { __first?: boolean }).__first)).toBeUndefined();
    expect(await page.evaluate(() => (window as unknown as { __sawSplash?: boolean }).__sawSplash)).toBe(true);
    await page.close();
    await open.stop();
  });
});
