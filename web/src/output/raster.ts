// Raster print of statement-type documents: the printed pages are the PDF's page images, so
// paper and PDF carry the same pages. Built ahead of time, so a print starts without delay.

import { capture, loadImg, slicePages } from './capture';
import { ensureStyle, findStatement, isOwnNode, readPaperSetting } from './dom';
import { statementPrintTitle } from './names';
import { DOC_PROPORTION } from './slice';

const HOST = 'qv-stmt99-host';
const READY = 'qv-p99-ready';

const HOST_CSS = `
#${HOST} { position: fixed; left: -100000px; top: 0; width: 718px; }
.qv-p99-page { position: relative; overflow: hidden; background: #fff; width: 100%; break-after: page; page-break-after: always; }
.qv-p99-page:last-child { break-after: auto; page-break-after: auto; }
.qv-p99-page > img { display: block; width: 100%; height: auto; }
@media print {
  html, body { margin: 0 !important; padding: 0 !important; background: #fff !important; height: auto !important; overflow: visible !important; }
  body.${READY} > :not(#${HOST}) { display: none !important; }
  body.${READY} #${HOST} { position: static !important; display: block !important; width: 100% !important; overflow: visible !important; scrollbar-width: none; }
  #${HOST}::-webkit-scrollbar { display: none; }
  #${HOST} img { max-height: 100vh; object-fit: contain; object-position: top center; }
  #qv-stmtroot { display: none !important; }
}`;

/** In force only while the host takes the print; print-root prints keep their zero margin. */
const PAGE_RULE = '@media print { @page { size: auto; margin: 10mm; } }';

let signatureOfHost = '';
let building: { sig: string; done: Promise<boolean> } | null = null;
let suspended = 0;
let eagerTimer: ReturnType<typeof setTimeout> | undefined;
let savedTitle: string | null = null;

/** paper | length of the visible text | rounded width | last 60 characters of the text. */
export function statementSignature(doc: HTMLElement): string {
  const text = doc.innerText ?? doc.textContent ?? '';
  return [readPaperSetting().paper, text.length, Math.round(doc.getBoundingClientRect().width), text.slice(-60)].join('|');
}

const host = (): HTMLElement | null => document.getElementById(HOST);

function setPageRule(on: boolean): void {
  const el = ensureStyle('qv-p99-pagerule', on ? PAGE_RULE : '');
  // Last in the head, so that it wins over an earlier print root's page rule.
  if (on && el.nextElementSibling) document.head.appendChild(el);
}

function setReady(on: boolean): void {
  const active = on && suspended === 0;
  document.body.classList.toggle(READY, active);
  setPageRule(active);
}

/** Removes the host, so other documents print normally. */
export function dropHost(): void {
  host()?.remove();
  signatureOfHost = '';
  setReady(false);
}

/** While a print root or a form document prints, the host stands aside. */
export function rasterSuspend(): void {
  suspended++;
  setReady(false);
}

export function rasterResume(): void {
  if (suspended > 0) suspended--;
  setReady(!!host() && !!findStatement());
}

async function buildHost(doc: HTMLElement, sig: string): Promise<boolean> {
  const cap = await capture(doc);
  const img = await loadImg(cap.url);
  const pages = slicePages(img, cap.measures, DOC_PROPORTION, 0);
  if (building?.sig !== sig) return false; // a newer build took over
  ensureStyle('qv-p99-style', HOST_CSS);
  const old = document.getElementById('qv-stmtroot');
  if (old) old.replaceChildren();
  host()?.remove();
  const h = document.createElement('div');
  h.id = HOST;
  h.setAttribute('dir', 'rtl');
  const imgs = pages.map((url) => {
    const box = document.createElement('div');
    box.className = 'qv-p99-page';
    const im = document.createElement('img');
    im.src = url;
    im.alt = '';
    box.appendChild(im);
    h.appendChild(box);
    return im;
  });
  document.body.appendChild(h);
  await Promise.all(imgs.map((im) => im.decode().catch(() => undefined)));
  signatureOfHost = sig;
  setReady(true);
  return true;
}

/** Builds the pages unless the cached host still matches the document. */
export function ensureHost(doc: HTMLElement): Promise<boolean> {
  const sig = statementSignature(doc);
  if (host() && signatureOfHost === sig) {
    setReady(true);
    return Promise.resolve(true);
  }
  if (building?.sig === sig) return building.done;
  const job = { sig, done: Promise.resolve(false) };
  building = job;
  job.done = buildHost(doc, sig)
    .catch(() => false)
    .finally(() => {
      if (building === job) building = null;
    });
  return job.done;
}

/** Looks again 900 ms after the page changed: builds for a statement, removes without one. */
function scheduleEager(): void {
  clearTimeout(eagerTimer);
  eagerTimer = setTimeout(() => {
    const doc = findStatement();
    if (!doc) {
      if (host() || document.body.classList.contains(READY)) dropHost();
      return;
    }
    void ensureHost(doc);
  }, 900);
}

function setPrintTitle(doc: HTMLElement): void {
  const title = doc.querySelector('.qv-sx-title');
  if (!title) return; // a payroll sheet keeps the page title
  if (savedTitle === null) savedTitle = document.title;
  document.title = statementPrintTitle(title.textContent ?? '');
}

function restoreTitle(): void {
  if (savedTitle !== null) document.title = savedTitle;
  savedTitle = null;
}

const otherPrint = (): boolean =>
  document.body.classList.contains('qv-p1') || document.body.classList.contains('qv-doc-on');

function onBeforePrint(): void {
  if (otherPrint()) return;
  const doc = findStatement();
  if (!doc) {
    dropHost();
    return;
  }
  setPrintTitle(doc);
  if (!host() || signatureOfHost !== statementSignature(doc)) void ensureHost(doc);
}

/** The statement's print: its pages as images, 40 ms after they are ready. */
export async function rasterPrint(): Promise<void> {
  const doc = findStatement();
  if (!doc) {
    dropHost();
    window.print();
    return;
  }
  const ok = await ensureHost(doc);
  // Without pages the browser prints the page unchanged.
  if (!ok) dropHost();
  setPrintTitle(doc);
  setTimeout(() => window.print(), 40);
}

let installed = false;

export function installRaster(): void {
  if (installed) return;
  installed = true;
  ensureStyle('qv-p99-style', HOST_CSS);
  new MutationObserver((records) => {
    if (records.every(ownRecord)) return;
    scheduleEager();
  }).observe(document.documentElement, { childList: true, subtree: true, characterData: true });
  document.addEventListener('change', scheduleEager, true);
  window.addEventListener('beforeprint', onBeforePrint);
  window.addEventListener('afterprint', restoreTitle);
}

/** Changes the pipeline makes itself (copies, hosts, download links, head) wake nothing. */
function ownRecord(r: MutationRecord): boolean {
  if (document.head.contains(r.target) || isOwnNode(r.target)) return true;
  const nodes = [...r.addedNodes, ...r.removedNodes];
  return nodes.length > 0 && nodes.every((n) => isOwnNode(n) || (n instanceof HTMLAnchorElement && n.download !== ''));
}
