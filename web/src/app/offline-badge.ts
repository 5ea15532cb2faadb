// The local backend's status bar, its conflicts panel and the entry clicker. Texts are always
// set as text: labels come from records.
import type { BadgeState, ConflictNote } from '../data/local-backend';

export const BADGE_TEXTS = {
  local: 'نسخة محلية — كل البيانات محفوظة على هذا الجهاز',
  noDoc: 'لسه مفيش بيانات على الجهاز — افتح البرنامج مرة واحدة بالإنترنت وسجّل الدخول',
  offline: 'نسخة أوفلاين — البيانات على الجهاز',
  quota: 'المستند أكبر من مساحة المتصفح — بيتحفظ في ملف البرنامج مباشرة',
};

/** What the desktop host says besides the local backend: the bootstrap's `__quillStatus()`. */
export interface HostStatus {
  /** The newest document has not reached the program's file; reason is the host's word. */
  failing: boolean;
  reason: string;
  /** The start found a state file it could not read and set it aside under `file`. */
  damaged: { file: string | null; reason: string; snapshot: string | null } | null;
}

export const SAVE_STOPPED = 'الحفظ في ملف البرنامج متوقف: ';

/** The host's failure words, said in the user's words. */
export const SAVE_REASONS: Record<string, string> = {
  'no-space': 'المساحة على القرص خلصت',
  'read-only': 'فولدر البيانات للقراءة بس',
  'no-access': 'مفيش صلاحية كتابة على فولدر البيانات',
  write: 'تعذر الكتابة على القرص',
  flush: 'تعذر الكتابة على القرص',
  rename: 'تعذر استبدال ملف البيانات',
  'not-json': 'البيانات المبعوتة مش سليمة',
  'not-object': 'البيانات المبعوتة مش سليمة',
  damaged: 'ملف البيانات البايظ لسه مكانه ومينفعش نكتب فوقه',
  host: 'البرنامج مش بيرد',
};

export function saveStoppedText(reason: string): string {
  return SAVE_STOPPED + (Object.hasOwn(SAVE_REASONS, reason) ? SAVE_REASONS[reason] : 'خطأ غير معروف (' + reason + ')');
}

export const DAMAGED_TEXT = 'ملف البيانات بايظ واتحفظ نسخة منه';
export const DAMAGED_KEPT_TEXT = 'ملف البيانات بايظ ومقدرناش ننقله، فسبناه زي ما هو والحفظ متوقف';
export const NO_SNAPSHOT_TEXT = 'ومفيش نسخة احتياطية سليمة في فولدر النسخ';

/** "state-2026-01-02.json" → "2026-01-02". */
export function snapshotDate(name: string): string {
  const m = /^state-(\d{4}-\d{2}-\d{2})\.json$/.exec(name);
  return m ? m[1] : name;
}

export function damagedText(d: NonNullable<HostStatus['damaged']>): string {
  if (!d.file) return DAMAGED_KEPT_TEXT;
  return DAMAGED_TEXT + ' باسم ' + d.file + (d.snapshot ? '' : ' ' + NO_SNAPSHOT_TEXT);
}

export const snapshotButtonText = (name: string) => 'رجّع نسخة يوم ' + snapshotDate(name);
export const snapshotTakenText = (name: string) => '✓ اترجعت نسخة يوم ' + snapshotDate(name);
export const SNAPSHOT_WORKING = 'جاري الاسترجاع…';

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
  /** Takes the newest good snapshot in; resolves to "" when done, else the refusal to show. */
  takeSnapshot?: () => Promise<string>;
}

const RED = 'background:#b3261e;color:#fff;';

/** Shows or refreshes the status bar; rebuilds it only when what it says has changed. */
export function paintBadge(
  d: Document,
  s: BadgeState,
  actions: BadgeActions,
  desk: HostStatus | null = null,
): HTMLElement | null {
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
  const failing = desk?.failing ? saveStoppedText(desk.reason) : '';
  // While saves fail nothing is "all saved": the red line takes the bar's first place.
  const text = failing || badgeText(s);
  const nConf = s.localOnly ? 0 : s.conflicts.length;
  const damaged = desk?.damaged ?? null;
  const taken = bar.dataset.taken ?? '';
  const key = JSON.stringify([text, s.quota, nConf, damaged, taken]);
  if (bar.dataset.shown === key) return bar;
  bar.dataset.shown = key;
  bar.textContent = '';
  bar.style.background = failing ? '#b3261e' : '#3b2a1e';
  bar.style.color = failing ? '#fff' : '#f3e9d8';
  if (damaged) bar.appendChild(damagedLine(d, bar, damaged, actions));
  const main = el(d, 'span', '', text);
  if (failing) main.id = 'qv-off-savefail';
  bar.appendChild(main);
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

// File names and dates run left to right inside the Arabic line: each goes in a <bdi> so that
// "2026-12-18" does not show as 18-12-2026. The text itself stays as it is.
function isolated<K extends keyof HTMLElementTagNameMap>(d: Document, tag: K, css: string, text: string) {
  return fillIsolated(el(d, tag, css), text);
}

function fillIsolated<E extends HTMLElement>(e: E, text: string): E {
  const d = e.ownerDocument;
  e.textContent = '';
  for (const part of text.split(/([A-Za-z0-9][\w.-]*\.json|\d{4}-\d{2}-\d{2})/)) {
    if (part === '') continue;
    if (/^([A-Za-z0-9][\w.-]*\.json|\d{4}-\d{2}-\d{2})$/.test(part)) {
      const b = d.createElement('bdi');
      b.dir = 'ltr';
      b.style.cssText = 'overflow-wrap:anywhere;';
      b.textContent = part;
      e.appendChild(b);
    } else e.appendChild(d.createTextNode(part));
  }
  return e;
}

// The notice of a damaged state file: it stays for the whole session, with the newest good
// snapshot one press away.
function damagedLine(
  d: Document,
  bar: HTMLElement,
  damaged: NonNullable<HostStatus['damaged']>,
  actions: BadgeActions,
): HTMLElement {
  const line = el(d, 'div', RED + 'margin:-4px -8px 4px;padding:4px 8px;');
  line.id = 'qv-off-damaged';
  line.appendChild(isolated(d, 'span', '', damagedText(damaged)));
  const taken = bar.dataset.taken ?? '';
  if (taken) {
    line.appendChild(isolated(d, 'span', 'margin-inline-start:8px;color:#c8f7c5;', taken));
    return line;
  }
  const snapshot = damaged.snapshot;
  if (!snapshot || !actions.takeSnapshot) return line;
  const take = actions.takeSnapshot;
  const b = isolated(
    d,
    'button',
    'margin-inline-start:8px;background:#fff;color:#b3261e;border:0;border-radius:4px;padding:2px 8px;' +
      'font:inherit;cursor:pointer;',
    snapshotButtonText(snapshot),
  );
  b.id = 'qv-off-snapshot';
  b.type = 'button';
  const note = el(d, 'span', 'margin-inline-start:8px;');
  b.addEventListener('click', () => {
    b.disabled = true;
    b.textContent = SNAPSHOT_WORKING;
    note.textContent = '';
    void take().then(
      (refusal) => {
        if (refusal) {
          b.disabled = false;
          fillIsolated(b, snapshotButtonText(snapshot));
          note.textContent = refusal;
          return;
        }
        bar.dataset.taken = snapshotTakenText(snapshot);
        actions.repaint();
      },
      () => {
        b.disabled = false;
        fillIsolated(b, snapshotButtonText(snapshot));
      },
    );
  });
  line.appendChild(b);
  line.appendChild(note);
  return line;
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
      // By its mark, so the English page (where it reads "Enter") opens the same way.
      if ((b.classList.contains('qv-splash-enter') || (b.textContent ?? '').trim() === 'دخول') && isShown(b)) {
        halt();
        (b as HTMLButtonElement).click();
        return;
      }
    }
  };
  handle = timers.every(tick, 400);
  return halt;
}
