// Document export: invoice sheets and statement-type documents as a PNG or a PDF with 1 cm
// margins, named after the party, downloaded, then the party's WhatsApp chat is opened.

import type { jsPDF as JsPdfDoc } from 'jspdf';
import { capture, loadImg, slicePages, statementDoc } from './capture';
import { isOwnNode, isSheet, isStatement, plainText, readPaperSetting } from './dom';
import { exportLayout } from './layout';
import { jsPdf, LibLoadError, loadLibs } from './libs';
import { cleanFileName, invoiceFileName, statementFileName } from './names';
import { chatAddress, waNumber } from './phone';
import { PDF_CREATOR } from './settings';
import { eachPage, hasRowSource, OutputCancelled, type PageProgress } from './pager';
import { PagedPdf } from './pdfpages';
import { flatePng, type FlatePng } from './pngflate';
import { DOC_PROPORTION } from './slice';
import { hostReports, openDownloads, openedOutside, saveFile, SAVE_FAILED, type SaveOutcome } from './save';
import { showToast, type ToastPart } from './toast';

export interface Chat {
  number: string;
  name: string;
  url: string;
}

const DOC_SELECTOR = '.qv-sheet, .qv-stcap.qv-stx';

/** The document of a button: the nearest one found walking up from it (its card, usually). */
export function docForButton(button: Element): HTMLElement | null {
  for (let a = button.parentElement; a && a !== document.documentElement; a = a.parentElement) {
    for (const d of a.querySelectorAll<HTMLElement>(DOC_SELECTOR)) if (!isOwnNode(d)) return d;
  }
  return null;
}

/** The send bar that belongs to a document (the bar whose nearest document it is). */
export function barFor(doc: HTMLElement): HTMLElement | null {
  for (let a = doc.parentElement; a && a !== document.documentElement; a = a.parentElement) {
    for (const bar of a.querySelectorAll<HTMLElement>('.qv-sendbar')) if (docForButton(bar) === doc) return bar;
  }
  return null;
}

const barName = (doc: HTMLElement): string => barFor(doc)?.dataset.docName ?? '';

function statementName(): string {
  try {
    return String(statementDoc()?.docName?.() ?? '');
  } catch {
    return '';
  }
}

/** Number and party of an invoice sheet: from the sheet's own marks, else its send bar's name. */
function sheetParts(doc: HTMLElement): { no: string; name: string } {
  const no = doc.dataset.no ?? /(\d+)\s*$/.exec(barName(doc))?.[1] ?? '';
  return { no, name: doc.dataset.party ?? '' };
}

/** File name of a document export, without extension. */
export function fileNameFor(doc: HTMLElement, docName?: string): string {
  const bar = docName ?? barName(doc);
  if (isStatement(doc)) return statementFileName(statementName(), bar);
  if (isSheet(doc)) {
    const { no, name } = sheetParts(doc);
    return invoiceFileName(no, name);
  }
  return cleanFileName(bar) || 'file';
}

/** The phone of the party the document addresses, as its send bar was given it. */
export function phoneFor(doc: HTMLElement): string {
  return doc.dataset.phone ?? barFor(doc)?.dataset.phone ?? '';
}

export function chatFor(doc: HTMLElement, phone?: string): Chat {
  const number = waNumber(phone ?? phoneFor(doc));
  const name = isStatement(doc) ? statementName() || plainText(doc.querySelector('.qv-sx-cust')) : sheetParts(doc).name;
  return { number, name, url: chatAddress(number) };
}

/** Downloads a file through an object address and a hidden link, both removed after a while. */
export function download(file: Blob, name: string, keepMs: number): Promise<SaveOutcome> {
  return saveFile(file, name, keepMs);
}

/**
 * Several files one after another: WebKit keeps only the last of downloads started together.
 * Answers whether every one was saved (in a browser, which never says, that they started).
 */
export async function downloadEach(files: readonly File[], keepMs: number, gapMs = 400): Promise<boolean> {
  const saved: Promise<SaveOutcome>[] = [];
  for (let i = 0; i < files.length; i++) {
    if (i > 0) await new Promise((resolve) => setTimeout(resolve, gapMs));
    saved.push(download(files[i], files[i].name, keepMs));
  }
  return (await Promise.all(saved)).every((o) => o.ok);
}

/** The toast's texts after a send, by what became of the file and of the chat. */
export function deliveryToast(saved: string, to: Chat, opened: 'blocked' | 'failed' | 'opened', inWindow: boolean): { parts: ToastPart[]; seconds: number } {
  const folder: ToastPart[] = inWindow ? [{ button: 'فتح المجلد', onClick: openDownloads }] : [];
  const retry: ToastPart = { link: 'افتح واتساب', href: to.url };
  if (opened === 'blocked') return { parts: ['نزّلنا «', saved, '» — المتصفح منع فتح واتساب لوحده، دوس هنا:', retry, ...folder], seconds: 20 };
  if (opened === 'failed')
    return {
      parts: ['نزّلنا «', saved, '» في مجلد التنزيلات، لكن ما قدرناش نفتح واتساب على الجهاز ده — افتحه بنفسك واسحب الملف على الشات:', retry, ...folder],
      seconds: 20,
    };
  // The window knows where the file went and can show the folder; a browser keeps its own place.
  const where: ToastPart[] = inWindow ? [' الملف في مجلد التنزيلات.', ...folder] : [];
  if (to.number) return { parts: ['نزّلنا «', saved, '» وفتحنا شات العميل — اسحب الملف على الشات', ...where], seconds: 12 };
  return { parts: ['مفيش رقم محفوظ للعميل — نزّلنا «', saved, '» وفتحنا واتساب، اختار الشات واسحب الملف', ...where], seconds: 12 };
}

/**
 * Downloads first (opening the chat first makes browsers block the download), then the chat.
 * The toast names the file as it was saved; in the window, whose host tells how the download
 * and the opening of the chat ended, a failure of either is said instead of success.
 */
export async function deliver(file: Blob, name: string, doc: HTMLElement | null, chat?: Chat): Promise<void> {
  const to = chat ?? (doc ? chatFor(doc) : { number: '', name: '', url: chatAddress('') });
  const saved = await download(file, name, 5000);
  if (!saved.ok) {
    showToast([SAVE_FAILED], 12);
    return;
  }
  let opened: Window | null = null;
  try {
    opened = window.open(to.url, '_blank');
    if (opened) opened.opener = null;
  } catch {
    opened = null;
  }
  const outside = opened ? await openedOutside(to.url) : null;
  const state = !opened ? 'blocked' : outside === false ? 'failed' : 'opened';
  const { parts, seconds } = deliveryToast(saved.name, to, state, hostReports());
  showToast(parts, seconds);
}

/** A jsPDF document of the page images: always portrait, 10 mm margins, one size for all. */
export async function buildPdf(pages: string[], name?: string): Promise<JsPdfDoc> {
  const imgs = await Promise.all(pages.map(loadImg));
  const paper = readPaperSetting().paper;
  const lay = exportLayout(
    imgs.map((i) => ({ w: i.naturalWidth, h: i.naturalHeight })),
    paper,
  );
  const JsPdf = jsPdf();
  const pdf = new JsPdf({ unit: 'mm', format: [lay.pageW, lay.pageH], orientation: 'portrait', compress: true });
  lay.pages.forEach((p, i) => {
    if (i > 0) pdf.addPage([lay.pageW, lay.pageH], 'portrait');
    pdf.addImage(pages[i], 'PNG', p.x, p.y, p.w, p.h, undefined, 'FAST');
  });
  if (name) pdf.setProperties({ title: name, subject: name, creator: PDF_CREATOR });
  return pdf;
}

function dataUrlBlob(url: string, type: string): Blob {
  const bin = atob(url.slice(url.indexOf(',') + 1));
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return new Blob([bytes], { type });
}

/** One file at a time for the whole page: a second press while one is made is ignored. */
let busy = false;

export const exportBusy = (): boolean => busy;

export function failureText(e: unknown): string {
  const msg = e instanceof Error ? e.message : String(e);
  if (e instanceof LibLoadError)
    return `مش اتعمل الملف: مكتبة الملفات مش اتحمّلت (${msg}). اتأكد من النت وجرّب تاني — لو المشكلة فضلت، اعمل تحديث للصفحة.`;
  return `مش اتعمل الملف: ${msg}`;
}

export interface ExportOptions {
  /** the send bar's document name and phone, when the caller has them at hand */
  docName?: string;
  phone?: string;
  chat?: Chat;
  /** a long document's PDF is made page by page: its progress, and a way to stop it */
  signal?: AbortSignal;
  onProgress?: (p: PageProgress) => void;
}

const pngBytes = (canvas: HTMLCanvasElement): Promise<Uint8Array> =>
  new Promise((resolve, reject) =>
    canvas.toBlob((b) => (b ? b.arrayBuffer().then((x) => resolve(new Uint8Array(x)), reject) : reject(new Error('canvas'))), 'image/png'),
  );

/** A canvas's pixels as the stream a PNG would hold: RGB rows, each after a filter byte 0. */
async function rgbStream(canvas: HTMLCanvasElement): Promise<FlatePng> {
  const { width, height } = canvas;
  const px = canvas.getContext('2d')!.getImageData(0, 0, width, height).data;
  const raw = new Uint8Array(height * (width * 3 + 1));
  let o = 0;
  for (let y = 0, i = 0; y < height; y++) {
    raw[o++] = 0;
    for (let x = 0; x < width; x++, i += 4) {
      raw[o++] = px[i];
      raw[o++] = px[i + 1];
      raw[o++] = px[i + 2];
    }
  }
  const stream = new Blob([raw]).stream().pipeThrough(new CompressionStream('deflate'));
  return { width, height, data: new Uint8Array(await new Response(stream).arrayBuffer()) };
}

/**
 * The PDF of a document whose rows come from a source, one page at a time: each page's PNG is
 * encoded by the browser off the page's thread and its image data placed as it is, and each
 * page is written out before the next is made, so only one is ever held.
 */
async function pagedPdf(doc: HTMLElement, name: string, opts: ExportOptions): Promise<Blob> {
  const paper = readPaperSetting().paper;
  const pdf = new PagedPdf();
  // Pages of a cut are all of one size, so each page's own fit is the fit of them all.
  await eachPage(doc, { proportion: DOC_PROPORTION, signal: opts.signal, onProgress: opts.onProgress }, async (canvas) => {
    const lay = exportLayout([{ w: canvas.width, h: canvas.height }], paper);
    const img = flatePng(await pngBytes(canvas)) ?? (await rgbStream(canvas));
    pdf.addPage(img, { pageW: lay.pageW, pageH: lay.pageH, ...lay.pages[0] });
  });
  return pdf.finish(name ? { title: name, subject: name, creator: PDF_CREATOR } : { creator: PDF_CREATOR });
}

/**
 * Makes the PNG or the PDF of a document and delivers it. Resolves to the file made, or null
 * when another export was running or this one failed (the failure is told in an alert).
 */
export async function exportDocument(doc: HTMLElement, format: 'png' | 'pdf', opts: ExportOptions = {}): Promise<File | null> {
  if (busy) return null;
  busy = true;
  try {
    // The number and the chat address are fixed at the moment of the click.
    const chat = opts.chat ?? chatFor(doc, opts.phone);
    const name = fileNameFor(doc, opts.docName);
    await loadLibs(format === 'pdf');
    let file: File;
    if (format === 'pdf' && hasRowSource(doc)) {
      file = new File([await pagedPdf(doc, name, opts)], `${name}.pdf`, { type: 'application/pdf' });
      deliver(file, file.name, doc, chat);
      return file;
    }
    const cap = await capture(doc);
    if (format === 'png') {
      file = new File([dataUrlBlob(cap.url, 'image/png')], `${name}.png`, { type: 'image/png' });
    } else {
      const img = await loadImg(cap.url);
      const pages = slicePages(img, cap.measures, DOC_PROPORTION, 0);
      const pdf = await buildPdf(pages, name);
      const blob = pdf.output('blob');
      file = new File([blob], `${name}.pdf`, { type: 'application/pdf' });
    }
    await deliver(file, file.name, doc, chat);
    return file;
  } catch (e) {
    // A cancelled export leaves nothing behind and needs no word.
    if (!(e instanceof OutputCancelled)) window.alert(failureText(e));
    return null;
  } finally {
    busy = false;
  }
}

function docOfButton(button: Element): HTMLElement {
  const doc = docForButton(button);
  if (!doc) throw new Error('no document beside this button');
  return doc;
}

/** `run` and `runImage`: the document in the button's card, with its send bar's name and phone. */
export function runFor(format: 'png' | 'pdf') {
  return (button: Element, chat?: Chat): Promise<File | null> => {
    const doc = docOfButton(button);
    const bar = button.closest<HTMLElement>('.qv-sendbar');
    return exportDocument(doc, format, {
      ...(bar?.dataset.docName !== undefined ? { docName: bar.dataset.docName } : {}),
      ...(bar?.dataset.phone !== undefined ? { phone: bar.dataset.phone } : {}),
      ...(chat ? { chat } : {}),
    });
  };
}
