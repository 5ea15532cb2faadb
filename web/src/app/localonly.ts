// Page script: starts the local backend before the application runs and wires it to the
// window (fetch, service worker, status bar, entry clicker, inspection globals).
import { createLocalBackend, readConfig, type LocalBackend } from '../data/local-backend';
import { paintBadge, startEntryClicker, type HostStatus } from './offline-badge';
import type { MergeResult } from '../data/merge';
import type { FactoryDoc } from '../data/types';
import { readIncoming, restoreChange } from '../backup/restore';

declare global {
  interface Window {
    __QV_OFFLINE?: unknown;
    __qvLog?: string[];
    __qvSync?: LocalBackend['syncNow'];
    __QV_OFFLINE_STATUS?: () => { pending: number; version: number };
    __qvLocalBackend?: LocalBackend;
    __quillInit?: string | null;
    __quillPushText?: (text: string) => unknown;
    __quillStatus?: () => HostStatus;
    __quillSnapshot?: () => Promise<string | null>;
    QV_SET?: (change: (doc: unknown) => unknown) => unknown;
    quillSave?: (text: string) => unknown;
  }
}

export const SNAPSHOT_REFUSED = 'تعذر استرجاع النسخة، جرّب تاني';

/**
 * The newest good snapshot, brought in through the backups' merge-restore: it adds what the
 * document the page holds lacks and changes nothing the page already has.
 */
async function takeSnapshot(w: Window): Promise<string> {
  const text = typeof w.__quillSnapshot === 'function' ? await w.__quillSnapshot() : null;
  const set = w.QV_SET;
  const snapshot = text ? readIncoming(text) : null;
  if (!snapshot || typeof set !== 'function') return SNAPSHOT_REFUSED;
  const change = restoreChange(snapshot);
  const result = set((doc) => change(doc as FactoryDoc)) as { ok?: boolean } | undefined;
  return result && result.ok === false ? SNAPSHOT_REFUSED : '';
}

function fetchSync(url: string): { status: number; text: string } | null {
  const xhr = new XMLHttpRequest();
  xhr.open('GET', url, false);
  xhr.send();
  return { status: xhr.status, text: xhr.responseText };
}

(function startLocalBackend() {
  const w = window;
  const config = readConfig(w.__QV_OFFLINE);
  const nativeFetch = w.fetch.bind(w);
  let repaint = () => {};
  const backend = createLocalBackend({
    config,
    storage: w.localStorage,
    nativeFetch,
    pageHref: () => w.location.href,
    now: () => Date.now(),
    random: () => Math.random(),
    online: () => w.navigator.onLine !== false,
    initText: () => (typeof w.__quillInit === 'string' ? w.__quillInit : null),
    pushText: () => {
      const push = w.__quillPushText ?? w.quillSave;
      return typeof push === 'function' ? (text: string) => push.call(w, text) : null;
    },
    merge: () => (typeof w.__qvMerge === 'function' ? (w.__qvMerge as (b: unknown, l: unknown, s: unknown) => MergeResult) : undefined),
    fetchSync,
    onChange: () => repaint(),
  });
  backend.start();

  const sw = w.navigator.serviceWorker;
  if (sw) {
    try {
      Object.defineProperty(sw, 'register', {
        configurable: true,
        value: () => Promise.reject(new Error('offline')),
      });
    } catch {
      /* no service worker to stop */
    }
  }

  w.fetch = backend.fetch;
  w.__qvLog = backend.log;
  w.__QV_OFFLINE_STATUS = backend.status;
  w.__qvLocalBackend = backend;
  if (!config.localOnly) w.__qvSync = backend.syncNow;

  const hostStatus = (): HostStatus | null => {
    try {
      return typeof w.__quillStatus === 'function' ? w.__quillStatus() : null;
    } catch {
      return null;
    }
  };
  const actions = {
    conflicts: () => backend.badgeState().conflicts,
    dismiss: (coll: string, id: unknown) => backend.dismissConflict(coll, id),
    repaint: () => repaint(),
    takeSnapshot: () => takeSnapshot(w),
  };
  repaint = () => {
    if (w.document.body) paintBadge(w.document, backend.badgeState(), actions, hostStatus());
  };
  w.addEventListener('quill-status', () => repaint());

  if (config.localOnly) {
    startEntryClicker(w.document, {
      every: (fn, ms) => w.setInterval(fn, ms),
      stop: (h) => w.clearInterval(h as number),
      now: () => Date.now(),
    });
  }

  if (w.document.readyState === 'loading') w.document.addEventListener('DOMContentLoaded', () => repaint());
  else repaint();
  w.setInterval(() => repaint(), 3000);
})();
