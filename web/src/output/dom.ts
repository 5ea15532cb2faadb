// Small page helpers the output pipeline shares: document kinds, timers, undoable styles.

import { PAPER_KEY, readPaper, type PaperSettings } from './paper';

/** Ids and classes of the nodes the pipeline itself adds to the page. */
export const OWN_IDS = ['qv-printroot', 'qv-stmt99-host', 'qv-docroot', 'qv-wa-toast'];
export const CAPTURE_HOLDER = 'qv-capture-holder';

export const isSheet = (el: Element): boolean => el.classList.contains('qv-sheet');
export const isStatement = (el: Element): boolean =>
  el.classList.contains('qv-stcap') && el.classList.contains('qv-stx');
/** Invoice sheets and statement-type documents go through the document export. */
export const isExportDoc = (el: Element): boolean => isSheet(el) || isStatement(el);

/** Whether a node belongs to the pipeline's own holders (copies, hosts, notices). */
export function isOwnNode(n: Node | null): boolean {
  for (let el = n instanceof Element ? n : (n?.parentElement ?? null); el; el = el.parentElement) {
    if (OWN_IDS.includes(el.id) || el.classList.contains(CAPTURE_HOLDER)) return true;
  }
  return false;
}

/** The statement-type document shown on the page, never one of the pipeline's copies. */
export function findStatement(doc: Document = document): HTMLElement | null {
  for (const el of doc.querySelectorAll<HTMLElement>('.qv-stcap.qv-stx')) if (!isOwnNode(el)) return el;
  return null;
}

export const sleep = (ms: number): Promise<void> => new Promise((r) => setTimeout(r, ms));

export function readPaperSetting(): PaperSettings {
  try {
    return readPaper(localStorage.getItem(PAPER_KEY));
  } catch {
    return readPaper(null);
  }
}

/** Inline style changes that can be undone in reverse order, also after a failure. */
export class StyleLog {
  private undo: (() => void)[] = [];

  set(el: HTMLElement, prop: string, value: string, important = true): void {
    const old = el.style.getPropertyValue(prop);
    const prio = el.style.getPropertyPriority(prop);
    el.style.setProperty(prop, value, important ? 'important' : '');
    this.undo.push(() => {
      if (old) el.style.setProperty(prop, old, prio);
      else el.style.removeProperty(prop);
    });
  }

  addClass(el: Element, cls: string): void {
    if (el.classList.contains(cls)) return;
    el.classList.add(cls);
    this.undo.push(() => el.classList.remove(cls));
  }

  restore(): void {
    while (this.undo.length) this.undo.pop()!();
  }
}

/** Adds a style element once, at the end of the head. */
export function ensureStyle(id: string, css: string): HTMLStyleElement {
  let el = document.getElementById(id) as HTMLStyleElement | null;
  if (!el) {
    el = document.createElement('style');
    el.id = id;
    document.head.appendChild(el);
  }
  if (el.textContent !== css) el.textContent = css;
  return el;
}

/** Text with white space collapsed, as a reader sees it. */
export const plainText = (el: Element | null): string => (el?.textContent ?? '').replace(/\s+/g, ' ').trim();
