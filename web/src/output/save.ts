// Saving a file through the browser's download, and knowing whether it was saved. The window's
// host tells the page how each download and each external open ended; a browser never does, so
// there a started download counts as saved.

export interface HostOutcome {
  kind: 'download' | 'open';
  uri: string;
  ok: boolean;
  name?: string;
  path?: string;
  error?: string;
}

export type SaveOutcome = { ok: true; name: string } | { ok: false; error: string };

declare global {
  interface Window {
    __quillOutcomes?: boolean;
    __quillAwaitOutcome?: (uri: string, ms: number) => Promise<HostOutcome | null>;
    __quillOpenFolder?: () => void;
  }
}

/** How long a download may take before the window's silence counts as a failure. */
export const SAVE_WAIT_MS = 60_000;
/** How long the window has to say whether an external address could be opened. */
export const OPEN_WAIT_MS = 5_000;

export const SAVE_FAILED = 'تعذر إنشاء الملف، حاول مرة أخرى.';

/** Whether the host reports what became of downloads and external opens (the window). */
export function hostReports(): boolean {
  return window.__quillOutcomes === true && typeof window.__quillAwaitOutcome === 'function';
}

/**
 * Downloads a file through an object address and a hidden link. Answers the name it was saved
 * under (the window may add " (2)"; the bootstrap names statement PDFs), or the failure the
 * window reported. The link and the address go once the file is written, or after `keepMs`.
 */
export async function saveFile(file: Blob, name: string, keepMs = 5000): Promise<SaveOutcome> {
  let url: string;
  try {
    url = URL.createObjectURL(file);
  } catch (e) {
    // No object address (memory, or a page without them): no file was made.
    return { ok: false, error: e instanceof Error ? e.message : String(e) };
  }
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.style.display = 'none';
  document.body.appendChild(a);
  const heard = hostReports() ? window.__quillAwaitOutcome!(url, SAVE_WAIT_MS) : null;
  a.click();
  // The bootstrap renames a statement PDF on the click itself.
  const given = a.download || name;
  const cleanup = () => {
    a.remove();
    URL.revokeObjectURL(url);
  };
  if (!heard) {
    setTimeout(cleanup, keepMs);
    return { ok: true, name: given };
  }
  const outcome = await heard.catch(() => null);
  setTimeout(cleanup, 1000);
  if (!outcome) return { ok: false, error: 'no answer' };
  if (!outcome.ok) return { ok: false, error: outcome.error ?? 'failed' };
  return { ok: true, name: outcome.name || given };
}

/** The window's word on opening an external address: true, false, or null when it does not tell. */
export async function openedOutside(url: string): Promise<boolean | null> {
  if (!hostReports()) return null;
  let href = url;
  try {
    href = new URL(url).href;
  } catch {
    // compared as given
  }
  const outcome = await window.__quillAwaitOutcome!(href, OPEN_WAIT_MS).catch(() => null);
  return outcome ? outcome.ok : null;
}

/** Shows the Downloads folder; only the window can. */
export function openDownloads(): void {
  window.__quillOpenFolder?.();
}
