// qv-version.js: the version label in the header, the check for a newer page tree, and the
// clean-up of service workers left by older hosted pages. A classic script beside the app.

export interface VersionRecord {
  n: number;
  id: string;
  at: string;
}

/** The version of this page tree (the served version.json holds the same record). */
export const VERSION: VersionRecord = { n: 13, id: 'K13', at: '2026-12-15 08:50' };

/** A served record is newer when its number is higher, or equal with another id. */
export function isNewer(served: unknown, mine: VersionRecord = VERSION): boolean {
  if (!served || typeof served !== 'object') return false;
  const { n, id } = served as { n?: unknown; id?: unknown };
  const num = Number(n);
  if (!Number.isFinite(num)) return false;
  return num > mine.n || (num === mine.n && id !== undefined && String(id) !== mine.id);
}

export function noticeText(served: { n?: unknown; id?: unknown }): string {
  const label = served.id !== undefined && served.id !== null && String(served.id) !== '' ? String(served.id) : 'v' + String(served.n);
  return 'فيه نسخة أحدث ' + label + ' — اضغط تحديث';
}

const LABEL_ID = 'qv-verlabel';
const NOTICE_ID = 'qv-vernotice';

async function clearWorkersAndCaches(): Promise<void> {
  try {
    const regs = (await navigator.serviceWorker?.getRegistrations?.()) ?? [];
    await Promise.all(regs.map((r) => r.unregister().catch(() => false)));
  } catch {
    // No service workers here (the desktop program refuses them).
  }
  try {
    if (typeof caches !== 'undefined') {
      const keys = await caches.keys();
      await Promise.all(keys.map((k) => caches.delete(k)));
    }
  } catch {
    // Nothing cached.
  }
}

async function update(): Promise<void> {
  // Changes still queued in the store are written before the page goes.
  const flush = (window as unknown as { __qvFlush?: () => Promise<unknown> }).__qvFlush;
  if (flush) await flush().catch(() => undefined);
  await clearWorkersAndCaches();
  location.replace(location.pathname + '?v=' + Date.now());
}

/** The refresh button by its mark, so it is found on the English page too, or by its Arabic text. */
function isUpdateButton(el: Element): boolean {
  return el.tagName === 'BUTTON' && ((el as HTMLElement).dataset.qvRefresh === '1' || (el.textContent ?? '').trim() === 'تحديث');
}

function placeLabel() {
  const row = document.getElementById('qv-toprow');
  if (row && !document.getElementById(LABEL_ID)) {
    const label = document.createElement('span');
    label.id = LABEL_ID;
    label.className = 'qv-verlabel';
    label.textContent = VERSION.id;
    label.title = 'نسخة البرنامج المشغّلة: ' + VERSION.id + ' — ' + VERSION.at;
    row.appendChild(label);
  }
  // The header carries no refresh button of its own: the notice's is the one way to update.
  for (const b of Array.from(document.querySelectorAll('button'))) {
    if (isUpdateButton(b) && !b.closest('#' + NOTICE_ID)) b.remove();
  }
}

function showNotice(served: { n?: unknown; id?: unknown } | null) {
  let box = document.getElementById(NOTICE_ID);
  if (!served) {
    box?.remove();
    return;
  }
  if (!box) {
    box = document.createElement('div');
    box.id = NOTICE_ID;
    box.className = 'qv-vernotice';
    const text = document.createElement('span');
    const btn = document.createElement('button');
    btn.type = 'button';
    btn.textContent = 'تحديث';
    btn.dataset.qvRefresh = '1';
    box.append(text, btn);
    const slot = document.getElementById('qv-update-slot');
    const head = document.querySelector('.qv-head');
    if (slot) slot.appendChild(box);
    else if (head?.parentNode) head.parentNode.insertBefore(box, head.nextSibling);
    else document.body.prepend(box);
  }
  (box.firstChild as HTMLElement).textContent = noticeText(served);
}

async function check(): Promise<void> {
  try {
    const res = await fetch('/version.json?t=' + Date.now(), { cache: 'no-store' });
    if (!res.ok) return;
    const served: unknown = await res.json();
    showNotice(isNewer(served) ? (served as VersionRecord) : null);
  } catch {
    // Offline or no file: keep what is shown.
  }
}

function install() {
  const w = window as unknown as { __qvVersion?: boolean };
  if (w.__qvVersion) return;
  w.__qvVersion = true;

  if (navigator.serviceWorker?.controller) {
    let cleaned = false;
    try {
      cleaned = sessionStorage.getItem('qv-sw-cleaned') === '1';
      sessionStorage.setItem('qv-sw-cleaned', '1');
    } catch {
      cleaned = true;
    }
    if (!cleaned) void clearWorkersAndCaches().then(() => location.reload());
  }

  document.addEventListener(
    'click',
    (e) => {
      const b = (e.target as Element | null)?.closest?.('button');
      if (b && isUpdateButton(b)) {
        e.preventDefault();
        void update();
      }
    },
    true,
  );
  setInterval(placeLabel, 1200);
  setTimeout(() => {
    void check();
    setInterval(() => void check(), 120000);
  }, 3000);
}

if (typeof window !== 'undefined' && typeof document !== 'undefined') install();
