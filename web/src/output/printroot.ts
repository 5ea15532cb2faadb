// Printing a copy of a document through the print root while everything else is hidden.

import { StyleLog, ensureStyle, readPaperSetting } from './dom';
import { a5FitZoom, pageMm, pageRules, isNarrow, rowHeightMm, sheetMinHeightMm, type PaperSettings } from './paper';
import { rasterResume, rasterSuspend } from './raster';

const SHEETS = '[class*="qv-sk"], [class*="qv-sheet"], [class*="hd-sheet"]';
const FLOATERS = '[class*="qv-hd-r"], [class*="qv-cap"], [class*="qv-caplogo"]';
const BODY_CLASSES = ['qv-p1', 'qv-pm', 'qv-narrow'];

interface Pending {
  start?: ReturnType<typeof setTimeout>;
  norm?: ReturnType<typeof setInterval>;
  normEnd?: ReturnType<typeof setTimeout>;
  cleanup?: ReturnType<typeof setTimeout>;
  after?: () => void;
}

let pending: Pending = {};

/** Print normalisation of the copy: sheets as full-height columns, fixed item tables, heads in flow. */
export function normalisePrintRoot(root: HTMLElement, s: PaperSettings): void {
  const log = new StyleLog(); // never undone: the copy goes away after printing
  const min = sheetMinHeightMm(s);
  for (const el of root.querySelectorAll<HTMLElement>(SHEETS)) {
    log.set(el, 'display', 'flex');
    log.set(el, 'flex-direction', 'column');
    log.set(el, 'height', 'auto');
    log.set(el, 'overflow', 'visible');
    log.set(el, 'min-height', min == null ? 'none' : `${min}mm`);
  }
  for (const table of root.querySelectorAll<HTMLElement>('table.qv-st')) {
    log.set(table, 'table-layout', 'fixed');
    log.set(table, 'width', '100%');
    for (const th of table.querySelectorAll<HTMLElement>('thead th, thead td')) {
      // The column's Arabic name: its mark, which the English page keeps, else its text.
      const t = th.dataset.col ?? (th.textContent ?? '').trim();
      if (t === 'العرض' || t === 'الطول' || t === 'الارتفاع') log.set(th, 'width', '6.8%');
      else if (t === 'البيان') log.set(th, 'width', '24.9%');
    }
  }
  for (const el of root.querySelectorAll<HTMLElement>(FLOATERS)) {
    log.set(el, 'position', 'static');
    log.set(el, 'left', 'auto');
    log.set(el, 'right', 'auto');
    log.set(el, 'transform', 'none');
    log.set(el, 'max-width', '100%');
  }
}

function clearPending(): void {
  clearTimeout(pending.start);
  clearInterval(pending.norm);
  clearTimeout(pending.normEnd);
  clearTimeout(pending.cleanup);
  if (pending.after) window.removeEventListener('afterprint', pending.after);
  pending = {};
}

function cleanup(): void {
  clearPending();
  document.getElementById('qv-printroot')?.remove();
  document.body.classList.remove(...BODY_CLASSES);
  // The page rule belongs to this print only; later prints choose their own.
  const rule = document.getElementById('qv-pagestyle');
  if (rule) rule.textContent = '';
  rasterResume();
}

/**
 * Prints a copy of the element: single mode as one sheet of paper, multi-page mode flowing over
 * pages. Returns at once; the print starts 700 ms later.
 */
export function printDocument(el: Element, multi = false): void {
  clearPending();
  const s = readPaperSetting();
  ensureStyle('qv-pagestyle', pageRules(s, multi));
  document.getElementById('qv-printroot')?.remove();
  const root = document.createElement('div');
  root.id = 'qv-printroot';
  root.setAttribute('dir', 'rtl');
  if (s.paper === 'A5') root.classList.add('qv-a5p');
  root.style.setProperty('--qv-pw', `${pageMm(s).w}mm`);
  root.style.setProperty('--qv-row', `${rowHeightMm(s)}mm`);
  const wrap = document.createElement('div');
  wrap.className = 'qv-pz';
  // A node copy rather than re-parsed markup: document texts stay text.
  const copy = el.cloneNode(true);
  wrap.appendChild(copy);
  root.appendChild(wrap);
  document.body.appendChild(root);

  const body = document.body.classList;
  body.remove(...BODY_CLASSES);
  body.add('qv-p1');
  if (multi) body.add('qv-pm');
  if (isNarrow(s, body.contains('qv-f12'))) body.add('qv-narrow');
  rasterSuspend();

  const after = () => cleanup();
  pending.after = after;
  window.addEventListener('afterprint', after, { once: true });
  pending.cleanup = setTimeout(cleanup, 60_000);
  pending.start = setTimeout(() => {
    const normalise = () => {
      const r = document.getElementById('qv-printroot');
      if (r) normalisePrintRoot(r, s);
    };
    normalise();
    fitA5();
    pending.norm = setInterval(normalise, 20);
    pending.normEnd = setTimeout(() => clearInterval(pending.norm), 700);
    window.print();
  }, 700);
}

/**
 * Fits the copy on narrow paper into the A5 box: sheets take their natural height and the
 * wrapper is zoomed down when it is wider or taller than the box.
 */
export function fitA5(): void {
  const body = document.body.classList;
  if (!body.contains('qv-p1') || !body.contains('qv-narrow') || body.contains('qv-pm')) return;
  const root = document.getElementById('qv-printroot');
  const wrap = root?.querySelector<HTMLElement>(':scope > .qv-pz');
  if (!root || !wrap) return;
  for (const sheet of root.querySelectorAll<HTMLElement>(SHEETS)) {
    const st = sheet.style;
    if (st.height || st.minHeight || st.overflow) {
      st.setProperty('height', 'auto', 'important');
      st.setProperty('min-height', '0', 'important');
      st.setProperty('overflow', 'visible', 'important');
    }
  }
  wrap.style.zoom = '1';
  wrap.style.removeProperty('width');
  // Layout sizes as they lie on the paper: the root's zoom applies to everything inside it
  // (the wrapper's 0.98 transform does not shrink the layout, so it is left out).
  const scale = root.offsetWidth > 0 ? root.getBoundingClientRect().width / root.offsetWidth : 1;
  const w = wrap.scrollWidth || wrap.offsetWidth;
  const h = wrap.scrollHeight;
  let k = a5FitZoom(w * scale, h * scale);
  if (!k) return;
  // Held at its measured width, the copy keeps its line breaks and shrinks as a whole. Text at
  // small sizes does not shrink quite in proportion, so the result is measured again.
  wrap.style.width = `${w}px`;
  for (let pass = 0; pass < 4 && k; pass++) {
    wrap.style.zoom = k;
    const z: number = Number(k);
    const again = a5FitZoom(wrap.scrollWidth * z * scale, wrap.scrollHeight * z * scale);
    if (!again) break;
    k = (z * Number(again) - 0.001).toFixed(3);
  }
}

let fitTimer: ReturnType<typeof setInterval> | undefined;

export function installA5Fit(): void {
  if (fitTimer) return;
  fitTimer = setInterval(fitA5, 120);
  window.addEventListener('beforeprint', fitA5);
}
