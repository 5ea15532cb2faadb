// Version-first read of the factory document: a full read first asks for the version alone and
// answers the cached text when it has not moved; a hidden page answers from the cache outright.
import { jsonValueOf, TextResponse } from './text-response';

export interface SyncStats {
  versionChecks: number;
  dataDownloads: number;
  cacheHits: number;
  pausedWhenHidden: number;
  bytesFromCache: number;
}

export interface CachedRow {
  version: number;
  text: string;
  /** The answer's value as its maker offered it (see TextResponse). */
  value?: () => unknown;
}

export function newSyncStats(): SyncStats {
  return { versionChecks: 0, dataDownloads: 0, cacheHits: 0, pausedWhenHidden: 0, bytesFromCache: 0 };
}

const STATE_PATH = '/rest/v1/app_state?';

function textAnswer(text: string, value?: () => unknown): Response {
  return new TextResponse(
    text,
    {
      status: 200,
      statusText: 'OK',
      headers: { 'Content-Type': 'application/json; charset=utf-8' },
    },
    value,
  );
}

export function createReadFilter(
  inner: typeof fetch,
  opts: { hidden: () => boolean; stats: SyncStats; cache: Map<string, CachedRow> },
): typeof fetch {
  const { stats, cache } = opts;
  return async function filtered(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
    const req = typeof Request !== 'undefined' && input instanceof Request ? input : null;
    const address = req ? req.url : String(input);
    const at = address.indexOf(STATE_PATH);
    if (at < 0) return inner(input, init);
    const method = String(init?.method ?? req?.method ?? 'GET').toUpperCase();
    if (method !== 'GET') {
      cache.clear();
      return inner(input, init);
    }
    const query = new URLSearchParams(address.slice(at + STATE_PATH.length).split('#')[0]);
    const select = query.get('select') ?? '';
    const idParam = query.get('id');
    if (!select.includes('data') || !idParam) return inner(input, init);
    const id = idParam.startsWith('eq.') ? idParam.slice(3) : idParam;

    const cached = cache.get(id);
    if (cached && opts.hidden()) {
      stats.pausedWhenHidden++;
      stats.bytesFromCache += cached.text.length;
      return textAnswer(cached.text, cached.value);
    }

    const versionAddress = address.slice(0, at + STATE_PATH.length) + 'id=eq.' + id + '&select=version';
    const headers = init?.headers ?? req?.headers;
    let version: unknown;
    stats.versionChecks++;
    try {
      const v = await inner(versionAddress, { method: 'GET', headers });
      if (v.ok) {
        const rows: unknown = await v.json();
        const row = Array.isArray(rows) ? rows[0] : undefined;
        version = row && typeof row === 'object' && Object.hasOwn(row, 'version') ? (row as { version: unknown }).version : undefined;
      }
    } catch {
      version = undefined;
    }
    const fresh = cache.get(id);
    if (version !== undefined && fresh && fresh.version === version) {
      stats.cacheHits++;
      stats.bytesFromCache += fresh.text.length;
      return textAnswer(fresh.text, fresh.value);
    }

    stats.dataDownloads++;
    const full = await inner(input, init);
    if (!full.ok) return full;
    const text = await full.text();
    const value = jsonValueOf(full);
    if (typeof version === 'number') cache.set(id, value ? { version, text, value } : { version, text });
    return textAnswer(text, value);
  };
}
