// Page script: starts the local backend before the application runs and wires it to the
// window (fetch, service worker, status bar, entry clicker, inspection globals).
import { createLocalBackend, readConfig, type LocalBackend } from '../data/local-backend';
import { paintBadge, startEntryClicker } from './offline-badge';
import type { MergeResult } from '../data/merge';

declare global {
  interface Window {
    __QV_OFFLINE?: unknown;
    __qvLog?: string[];
    __qvSync?: LocalBackend['syncNow'];
    __QV_OFFLINE_STATUS?: () => { pending: number; version: number };
    __qvLocalBackend?: LocalBackend;
    __quillInit?: string | null;
    __quillPushText?: (text: string) => unknown;
    quillSave?: (text: string) => unknown;
  }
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

  const actions = {
    conflicts: () => backend.badgeState().conflicts,
    dismiss: (coll: string, id: unknown) => backend.dismissConflict(coll, id),
    repaint: () => repaint(),
  };
  repaint = () => {
    if (w.document.body) paintBadge(w.document, backend.badgeState(), actions);
  };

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
