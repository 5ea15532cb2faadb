// Snapshot export of any other document: PNG pages, or a PDF from the system's own writer,
// offered to the device's share sheet or downloaded.

import { loadImg, measure, slicePages, widestNeed, exportTypography } from './capture';
import { StyleLog, readPaperSetting, sleep } from './dom';
import { downloadEach } from './exporter';
import { htmlToImage, loadLibs } from './libs';
import { snapshotImageNames } from './names';
import { pagePoints } from './paper';
import { dataUrlBytes, pdfBytes } from './pdfwriter';
import { PIXEL_RATIO, SNAPSHOT_MARGIN, SNAPSHOT_PROPORTION } from './slice';

const JPEG_QUALITY = 0.92;

/** The own PDF writer: one page per JPEG image, sized by the paper settings. */
export async function writePdf(jpegs: string[]): Promise<Blob> {
  const pages = await Promise.all(
    jpegs.map(async (url) => {
      const img = await loadImg(url);
      return { w: img.naturalWidth, h: img.naturalHeight, jpeg: dataUrlBytes(url) };
    }),
  );
  const pt = pagePoints(readPaperSetting());
  const bytes = pdfBytes(pages, pt.w, pt.h);
  return new Blob([bytes.buffer as ArrayBuffer], { type: 'application/pdf' });
}

/** Renders the live element with a 12 px margin, at least one page tall, and cuts it into pages. */
async function snapshotPages(el: HTMLElement, format: 'png' | 'pdf'): Promise<string[]> {
  const log = new StyleLog();
  try {
    exportTypography(el, log);
    const o = Math.ceil(Math.max(560, widestNeed(el, true) + 2));
    log.set(el, 'width', `${o}px`);
    log.set(el, 'max-width', 'none');
    log.set(el, 'overflow', 'visible');
    for (const w of el.querySelectorAll<HTMLElement>('.qv-scroll')) log.set(w, 'overflow', 'visible');
    await sleep(60);
    const { height: c, measures } = measure(el);
    const m = SNAPSHOT_MARGIN;
    const opts = {
      pixelRatio: PIXEL_RATIO,
      backgroundColor: '#ffffff',
      cacheBust: true,
      width: o + 2 * m,
      height: Math.max(c + 2 * m, Math.round(((o + 2 * m) * 210) / 148)),
      style: { margin: `${m}px`, width: `${o}px`, maxWidth: 'none', height: `${c}px`, boxSizing: 'border-box' },
      filter: (n: HTMLElement) => !(n.classList && n.classList.contains('no-print')),
    };
    const lib = htmlToImage();
    const url = format === 'png' ? await lib.toPng(el, opts) : await lib.toJpeg(el, { ...opts, quality: JPEG_QUALITY });
    const img = await loadImg(url);
    return format === 'png'
      ? slicePages(img, measures, SNAPSHOT_PROPORTION, m, 'image/png')
      : slicePages(img, measures, SNAPSHOT_PROPORTION, m, 'image/jpeg', JPEG_QUALITY);
  } finally {
    log.restore();
  }
}

function dataUrlFile(url: string, name: string, type: string): File {
  return new File([dataUrlBytes(url).buffer as ArrayBuffer], name, { type });
}

export interface SnapshotOptions {
  /** share sheet title: the document name */
  title?: string;
  /** the single PDF button (item report) has its own wording */
  pdfButton?: boolean;
}

export const SNAPSHOT_NOTES = {
  shared: 'تم فتح المشاركة، اختر واتساب.',
  sharedFailed: 'تم تنزيل الملف.',
  downloaded: 'تم تنزيل الملف على الجهاز، أرسله من واتساب كمرفق.',
  downloadedPdfButton: 'تم تنزيل الملف على الجهاز.',
  failed: 'تعذر إنشاء الملف، حاول مرة أخرى.',
} as const;

/**
 * Makes the files of a snapshot export and delivers them. Resolves to the note line to show
 * (empty when the user cancelled the share sheet).
 */
export async function snapshot(el: HTMLElement, base: string, format: 'png' | 'pdf', opts: SnapshotOptions = {}): Promise<string> {
  let files: File[];
  try {
    await loadLibs(false);
    const pages = await snapshotPages(el, format);
    if (format === 'png') {
      const names = snapshotImageNames(base, pages.length);
      files = pages.map((url, i) => dataUrlFile(url, names[i], 'image/png'));
    } else {
      const blob = await writePdf(pages);
      files = [new File([blob], `${base}.pdf`, { type: 'application/pdf' })];
    }
  } catch {
    return SNAPSHOT_NOTES.failed;
  }
  const nav = navigator as Navigator & { canShare?: (d: ShareData) => boolean };
  let canShare = false;
  try {
    canShare = typeof nav.share === 'function' && !!nav.canShare?.({ files });
  } catch {
    canShare = false;
  }
  if (canShare) {
    try {
      await nav.share({ files, title: opts.title ?? base });
      return SNAPSHOT_NOTES.shared;
    } catch (e) {
      if (e instanceof DOMException && e.name === 'AbortError') return '';
      return (await downloadEach(files, 4000)) ? SNAPSHOT_NOTES.sharedFailed : SNAPSHOT_NOTES.failed;
    }
  }
  // In the window a file that could not be written is said, not reported as downloaded.
  if (!(await downloadEach(files, 4000))) return SNAPSHOT_NOTES.failed;
  return opts.pdfButton ? SNAPSHOT_NOTES.downloadedPdfButton : SNAPSHOT_NOTES.downloaded;
}
