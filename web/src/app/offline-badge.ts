// The local backend's status bar, its conflicts panel and the entry clicker. Texts are always
// set as text: labels come from records.
import type { BadgeState, ConflictNote } from '../data/local-backend';

export const BADGE_TEXTS = {
  local: 'نسخة محلية — كل البيانات محفوظة على هذا الجهاز',
  noDoc: 'لسه مفيش بيانات على الجهاز — افتح البرنامج مرة واحدة بالإنترنت وسجّل الدخول',
  offline: 'نسخة أوفلاين — البيانات على الجهاز',
  quota: 'المستند أكبر من مساحة المتصفح — بيتحفظ في ملف البرنامج مباشرة',
};

export function badgeText(s: BadgeState): string {
  if (s.localOnly) return BADGE_TEXTS.local;
  if (!s.hasDoc) return BADGE_TEXTS.noDoc;
  if (s.pending > 0) return 'نسخة أوفلاين — ' + s.pending + ' تعديل محفوظ على الجهاز';
  return BADGE_TEXTS.offline;
}

const COLLECTION_WORDS: Record<string, string> = {
  customers: 'عميل',
  suppliers: 'مورد',
  types: 'نوع',
  invoices: 'فاتورة',
  receipts: 'استلام',
  purchases: 'مشتريات',
  payouts: 'صرف',
  cashbook: 'خزنة',
  rets: 'مرتجع',
  xst: 'شغل',
  mdisc: 'خصم',
};

export function conflictRowText(n: ConflictNote): string {
  const word = Object.hasOwn(COLLECTION_WORDS, n.coll) ? COLLECTION_WORDS[n.coll] : n.coll;
  return word + ' — ' + (n.label || String(n.id)) + ' (' + n.at + ')';
}

function el<K extends keyof HTMLElementTagNameMap>(d: Document, tag: K, css: string, text?: string) {
  const e = d.createElement(tag);
  e.style.cssText = css;
  if (text !== undefined) e.textContent = text;
  return e;
}

export interface BadgeActions {
  conflicts: () => ConflictNote[];
  dismiss: (coll: string, id: unknown) => ConflictNote[];
  repaint: () => void;
}

/** Shows or refreshes the status bar; rebuilds it only when what it says has changed. */
export function paintBadge(d: Document, s: BadgeState, actions: BadgeActions): HTMLElement | null {
  const host = d.body ?? d.documentElement;
  if (!host) return null;
  let bar = d.getElementById('qv-off-badge');
  if (!bar) {
    bar = el(
      d,
      'div',
      'position:fixed;left:0;right:0;bottom:0;width:100%;box-sizing:border-box;z-index:65;' +
        'background:#3b2a1e;color:#f3e9d8;font-size:12px;font-weight:600;text-align:center;padding:4px 8px;',
    );
    bar.id = 'qv-off-badge';
    bar.dir = 'rtl';
    host.appendChild(bar);
  }
  const text = badgeText(s);
  const nConf = s.localOnly ? 0 : s.conflicts.length;
  const key = JSON.stringify([text, s.quota, nConf]);
  if (bar.dataset.shown === key) return bar;
  bar.dataset.shown = key;
  bar.textContent = '';
  bar.appendChild(el(d, 'span', '', text));
  if (s.quota) bar.appendChild(el(d, 'div', 'margin-top:2px;color:#ffd27a;', BADGE_TEXTS.quota));
  if (nConf > 0) {
    const b = el(
      d,
      'button',
      'margin-inline-start:8px;background:#b3261e;color:#fff;border:0;border-radius:4px;padding:2px 8px;' +
        'font:inherit;cursor:pointer;',
      '⚠ اتعدلت في مكانين: ' + nConf + ' — اعرض',
    );
    b.id = 'qv-off-confb';
    b.type = 'button';
    b.addEventListener('click', () => openConf(d, actions));
    bar.appendChild(b);
  }
  return bar;
}

/** The list of records edited both here and on the server. */
export function openConf(d: Document, actions: BadgeActions): HTMLElement {
  d.getElementById('qv-off-confpanel')?.remove();
  const panel = el(
    d,
    'div',
    'position:fixed;left:50%;bottom:40px;transform:translateX(-50%);z-index:66;max-width:560px;width:92%;' +
      'max-height:60vh;overflow:auto;background:#fff;color:#222;border:1px solid #b3261e;border-radius:8px;' +
      'padding:12px;box-shadow:0 6px 24px rgba(0,0,0,.25);font-size:13px;text-align:right;',
  );
  panel.id = 'qv-off-confpanel';
  panel.dir = 'rtl';
  const head = el(d, 'div', 'display:flex;justify-content:space-between;align-items:center;font-weight:700;');
  head.appendChild(el(d, 'span', '', 'اتعدلت في مكانين'));
  const close = el(d, 'button', 'border:0;background:none;font-size:16px;cursor:pointer;', '✕');
  close.type = 'button';
  close.addEventListener('click', () => panel.remove());
  head.appendChild(close);
  panel.appendChild(head);
  panel.appendChild(
    el(
      d,
      'p',
      'margin:8px 0;',
      'السجلات دي اتعدلت على الجهاز وعلى السيرفر. تعديلك على الجهاز هو اللي اتحفظ، راجعها لو محتاج.',
    ),
  );
  for (const n of actions.conflicts()) {
    const row = el(d, 'div', 'display:flex;justify-content:space-between;gap:8px;padding:4px 0;border-top:1px solid #eee;');
    row.appendChild(el(d, 'span', '', conflictRowText(n)));
    const seen = el(d, 'button', 'cursor:pointer;', 'تم الاطلاع');
    seen.type = 'button';
    seen.addEventListener('click', () => {
      const left = actions.dismiss(n.coll, n.id);
      row.remove();
      actions.repaint();
      if (left.length === 0) panel.remove();
    });
    row.appendChild(seen);
    panel.appendChild(row);
  }
  (d.body ?? d.documentElement).appendChild(panel);
  return panel;
}

function shown(e: Element): boolean {
  const h = e as HTMLElement & { checkVisibility?: () => boolean };
  if (typeof h.checkVisibility === 'function') return h.checkVisibility();
  return h.getClientRects().length > 0;
}

export interface ClickerTimers {
  every: (fn: () => void, ms: number) => unknown;
  stop: (handle: unknown) => void;
  now: () => number;
}

/**
 * Presses the entry splash's "دخول" so the program opens straight into the main screen. It never
 * presses a sign-in form's button: once a password field shows, it stops.
 */
export function startEntryClicker(d: Document, timers: ClickerTimers, isShown: (e: Element) => boolean = shown) {
  const until = timers.now() + 60_000;
  let handle: unknown = null;
  const halt = () => {
    if (handle !== null) timers.stop(handle);
    handle = null;
  };
  const tick = () => {
    if (timers.now() >= until) return halt();
    for (const f of Array.from(d.querySelectorAll('input[type="password"]'))) if (isShown(f)) return halt();
    for (const b of Array.from(d.querySelectorAll('button'))) {
      if ((b.textContent ?? '').trim() === 'دخول' && isShown(b)) {
        halt();
        (b as HTMLButtonElement).click();
        return;
      }
    }
  };
  handle = timers.every(tick, 400);
  return halt;
}
