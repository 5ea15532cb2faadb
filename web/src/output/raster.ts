// Raster print of statement-type documents: the printed pages are the PDF's page images, so
// paper and PDF carry the same pages. Built when a print is asked for, page by page, and kept
// while the document stays the same, so a second print starts at once.

import { capture, loadImg, slicePages } from './capture';
import { ensureStyle, findStatement, isOwnNode, readPaperSetting } from './dom';
import { statementPrintTitle } from './names';
import { eachPage, OutputCancelled, type PageProgress } from './pager';
import { rowSource, type RowSource } from './rows';
import { DOC_PROPORTION } from './slice';

const HOST = 'qv-stmt99-host';
const READY = 'qv-p99-ready';

// On screen the host is a clipped box fixed to the view: it takes no room and never widens the
// page, and its images are not drawn (nor decoded) until the print.
const HOST_CSS = `
#${HOST} { position: fixed; left: 0; top: 0; width: 718px; height: 1px; overflow: hidden; visibility: hidden; pointer-events: none; z-index: -1; }
.qv-p99-page { position: relative; overflow: hidden; background: #fff; width: 100%; break-after: page; page-break-after: always; }
.qv-p99-page:last-child { break-after: auto; page-break-after: auto; }
.qv-p99-page > img { display: block; width: 100%; height: auto; }
@media print {
  html, body { margin: 0 !important; padding: 0 !important; background: #fff !important; height: auto !important; overflow: visible !important; }
  body.${READY} > :not(#${HOST}) { display: none !important; }
  body.${READY} #${HOST} { position: static !important; display: block !important; width: 100% !important; height: auto !important; overflow: visible !important; visibility: visible !important; scrollbar-width: none; }
  #${HOST}::-webkit-scrollbar { display: none; }
  #${HOST} img { max-height: 100vh; object-fit: contain; object-position: top center; }
  #qv-stmtroot { display: none !important; }
}`;

/** In force only while the host takes the print; print-root prints keep their zero margin. */
const PAGE_RULE = '@media print { @page { size: auto; margin: 10mm; } }';

let signatureOfHost = '';
let building: { sig: string; done: Promise<boolean>; abort: AbortController } | null = null;
let suspended = 0;
let dropTimer: ReturnType<typeof setTimeout> | undefined;
let savedTitle: string | null = null;
/** object addresses of the host's page images, let go with the host */
let pageUrls: string[] = [];

/** Each row source a number of its own: a new source is a changed table. */
const sourceIds = new WeakMap<RowSource, number>();
let lastSourceId = 0;
function sourceId(s: RowSource): number {
  let id = sourceIds.get(s);
  if (id === undefined) sourceIds.set(s, (id = ++lastSourceId));
  return id;
}

/** The document's text without the rows of its item table (which a window draws in part). */
function textOutsideRows(doc: HTMLElement): string {
  const clone = doc.cloneNode(false) as HTMLElement;
  for (const child of doc.children) {
    const c = child.cloneNode(true) as HTMLElement;
    for (const b of c.querySelectorAll('tbody')) b.remove();
    clone.appendChild(c);
  }
  return clone.textContent ?? '';
}

/**
 * paper | length of the visible text | rounded width | last 60 characters of the text. A document
 * whose rows come from a source is known by the source and the text around its rows.
 */
export function statementSignature(doc: HTMLElement): string {
  const source = rowSource(doc);
  const text = source ? textOutsideRows(doc) : (doc.innerText ?? doc.textContent ?? '');
  const length = source ? `rows${sourceId(source)}:${source.count}:${text.length}` : text.length;
  return [readPaperSetting().paper, length, Math.round(doc.getBoundingClientRect().width), text.slice(-60)].join('|');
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
  for (const url of pageUrls) URL.revokeObjectURL(url);
  pageUrls = [];
  signatureOfHost = '';
  setReady(false);
}

/**
 * While a print root or a form document prints, the host stands aside; with no statement on
 * the page it goes altogether, rather than lingering until the page next changes.
 */
export function rasterSuspend(): void {
  suspended++;
  if (!findStatement()) dropHost();
  setReady(false);
}

export function rasterResume(): void {
  if (suspended > 0) suspended--;
  setReady(!!host() && !!findStatement());
}

function newHost(): HTMLElement {
  ensureStyle('qv-p99-style', HOST_CSS);
  const old = document.getElementById('qv-stmtroot');
  if (old) old.replaceChildren();
  dropHost();
  const h = document.createElement('div');
  h.id = HOST;
  h.setAttribute('dir', 'rtl');
  return h;
}

function pageBox(h: HTMLElement, url: string): HTMLImageElement {
  const box = document.createElement('div');
  box.className = 'qv-p99-page';
  const im = document.createElement('img');
  im.src = url;
  im.alt = '';
  box.appendChild(im);
  h.appendChild(box);
  return im;
}

const pngBlob = (canvas: HTMLCanvasElement): Promise<Blob> =>
  new Promise((resolve, reject) => canvas.toBlob((b) => (b ? resolve(b) : reject(new Error('canvas'))), 'image/png'));

/** A document drawn whole: captured at once and cut, as before. */
async function buildWhole(doc: HTMLElement, sig: string): Promise<boolean> {
  const cap = await capture(doc);
  const img = await loadImg(cap.url);
  const pages = slicePages(img, cap.measures, DOC_PROPORTION, 0);
  if (building?.sig !== sig) return false; // a newer build took over
  const h = newHost();
  const imgs = pages.map((url) => pageBox(h, url));
  document.body.appendChild(h);
  await Promise.all(imgs.map((im) => im.decode().catch(() => undefined)));
  signatureOfHost = sig;
  setReady(true);
  return true;
}

/**
 * A document whose rows come from a source: page after page, each image kept as a PNG file
 * behind an object address, so the page's memory holds one page at a time. The images are
 * decoded by the print itself: hundreds of decoded pages would not fit.
 */
async function buildPaged(doc: HTMLElement, sig: string, signal: AbortSignal, onProgress?: (p: PageProgress) => void): Promise<boolean> {
  const urls: string[] = [];
  const h = document.createElement('div');
  h.id = HOST;
  h.setAttribute('dir', 'rtl');
  try {
    await eachPage(doc, { proportion: DOC_PROPORTION, signal, onProgress }, async (canvas) => {
      const url = URL.createObjectURL(await pngBlob(canvas));
      urls.push(url);
      pageBox(h, url);
    });
  } catch (e) {
    for (const url of urls) URL.revokeObjectURL(url);
    throw e;
  }
  if (building?.sig !== sig) {
    for (const url of urls) URL.revokeObjectURL(url);
    return false;
  }
  newHost(); // lets the former host go
  document.body.appendChild(h);
  pageUrls = urls;
  signatureOfHost = sig;
  setReady(true);
  return true;
}

export interface RasterOptions {
  signal?: AbortSignal;
  onProgress?: (p: PageProgress) => void;
}

/** Builds the pages unless the cached host still matches the document. */
export function ensureHost(doc: HTMLElement, opts: RasterOptions = {}): Promise<boolean> {
  const sig = statementSignature(doc);
  if (host() && signatureOfHost === sig) {
    setReady(true);
    return Promise.resolve(true);
  }
  if (building?.sig === sig) return building.done;
  building?.abort.abort();
  const abort = new AbortController();
  opts.signal?.addEventListener('abort', () => abort.abort(), { once: true });
  const job = { sig, done: Promise.resolve(false), abort };
  building = job;
  const run = rowSource(doc) ? buildPaged(doc, sig, abort.signal, opts.onProgress) : buildWhole(doc, sig);
  job.done = run
    .catch((e) => {
      if (e instanceof OutputCancelled) throw e;
      return false;
    })
    .finally(() => {
      if (building === job) building = null;
    });
  return job.done;
}

/**
 * A print from the browser's own menu cannot wait for pages: the document is printed as it is,
 * with every row in place (the table head repeats on each sheet), and that copy goes afterwards.
 */
function printWholeNow(doc: HTMLElement, source: RowSource): void {
  const h = newHost();
  h.classList.add('qv-p99-html');
  const clone = doc.cloneNode(true) as HTMLElement;
  clone.removeAttribute('id');
  clone.style.setProperty('zoom', '1', 'important');
  const table = [...clone.querySelectorAll('table')].find((t) => t.tHead);
  if (table) {
    for (const b of [...table.tBodies]) b.remove();
    const body = document.createElement('tbody');
    body.append(...source.rows(0, source.count));
    table.appendChild(body);
  }
  h.appendChild(clone);
  document.body.appendChild(h);
  signatureOfHost = '';
  setReady(true);
}

/** 900 ms after the page changed: a host whose statement has gone is let go. Nothing is built. */
function scheduleDrop(): void {
  clearTimeout(dropTimer);
  dropTimer = setTimeout(() => {
    if (!findStatement() && (host() || document.body.classList.contains(READY))) dropHost();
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
  if (host()?.classList.contains('qv-p99-html')) dropHost();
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
  if (host() && signatureOfHost === statementSignature(doc)) {
    setReady(true);
    return;
  }
  const source = rowSource(doc);
  if (source) printWholeNow(doc, source);
  else void ensureHost(doc);
}

/**
 * The statement's print: its pages as images, 40 ms after they are ready. Resolves to false when
 * the print was cancelled before it started (nothing is printed then).
 */
export async function rasterPrint(opts: RasterOptions = {}): Promise<boolean> {
  const doc = findStatement();
  if (!doc) {
    dropHost();
    window.print();
    return true;
  }
  let ok: boolean;
  try {
    ok = await ensureHost(doc, opts);
  } catch (e) {
    if (e instanceof OutputCancelled) {
      dropHost();
      return false;
    }
    ok = false;
  }
  // Without pages the browser prints the page unchanged.
  if (!ok) dropHost();
  setPrintTitle(doc);
  setTimeout(() => window.print(), 40);
  return true;
}

let installed = false;

export function installRaster(): void {
  if (installed) return;
  installed = true;
  ensureStyle('qv-p99-style', HOST_CSS);
  new MutationObserver((records) => {
    if (records.every(ownRecord)) return;
    scheduleDrop();
  }).observe(document.documentElement, { childList: true, subtree: true });
  window.addEventListener('beforeprint', onBeforePrint);
  window.addEventListener('afterprint', restoreTitle);
}

/** Changes the pipeline makes itself (copies, hosts, download links, head) wake nothing. */
function ownRecord(r: MutationRecord): boolean {
  if (document.head.contains(r.target) || isOwnNode(r.target)) return true;
  const nodes = [...r.addedNodes, ...r.removedNodes];
  return nodes.length > 0 && nodes.every((n) => isOwnNode(n) || (n instanceof HTMLAnchorElement && n.download !== ''));
}
