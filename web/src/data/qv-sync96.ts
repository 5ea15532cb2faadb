// Page script: puts the version-first read filter in front of the page's fetch, once.
import { createReadFilter, newSyncStats, type CachedRow, type SyncStats } from './read-filter';

declare global {
  interface Window {
    __qvSync96?: boolean;
    __qvSyncStats?: SyncStats;
    __qvSyncCache?: Map<string, CachedRow>;
  }
}

(function installReadFilter() {
  const w = window;
  if (w.__qvSync96) return;
  w.__qvSync96 = true;
  const stats = (w.__qvSyncStats = newSyncStats());
  const cache = (w.__qvSyncCache = new Map());
  w.fetch = createReadFilter(w.fetch.bind(w), {
    hidden: () => w.document.visibilityState === 'hidden',
    stats,
    cache,
  });
})();
