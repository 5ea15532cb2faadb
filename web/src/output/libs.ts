// Loads html-to-image and jsPDF from the page's vendor folder on first use.

import type { Options } from 'html-to-image/lib/types';
import type { jsPDF as JsPdf } from 'jspdf';

export interface HtmlToImage {
  toPng(node: HTMLElement, options?: Options): Promise<string>;
  toJpeg(node: HTMLElement, options?: Options): Promise<string>;
  toCanvas(node: HTMLElement, options?: Options): Promise<HTMLCanvasElement>;
  getFontEmbedCSS?(node: HTMLElement, options?: Options): Promise<string>;
}

export interface JsPdfModule {
  jsPDF: typeof JsPdf;
}

interface LibWindow {
  htmlToImage?: HtmlToImage;
  jspdf?: JsPdfModule;
}

const win = (): LibWindow => window as unknown as LibWindow;

/** A library that did not load; its message says which. */
export class LibLoadError extends Error {}

const LIBS = {
  image: { path: 'vendor/html-to-image.js', ready: () => !!win().htmlToImage, error: 'html-to-image مش اتحمّلت' },
  pdf: { path: 'vendor/jspdf.umd.min.js', ready: () => !!win().jspdf?.jsPDF, error: 'مكتبة الـPDF (jspdf) مش اتحمّلت' },
} as const;

type LibName = keyof typeof LIBS;

const pending: Partial<Record<LibName, Promise<void>>> = {};

/**
 * Query that keeps a stale copy from being used. The version record is not published to the
 * page's scripts yet, so the current time serves.
 */
const versionTag = (): string => String(Date.now());

function scriptTag(src: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const s = document.createElement('script');
    s.src = src;
    s.async = true;
    s.onload = () => resolve();
    s.onerror = () => {
      s.remove();
      reject(new Error(src));
    };
    document.head.appendChild(s);
  });
}

async function loadOne(name: LibName): Promise<void> {
  const lib = LIBS[name];
  if (lib.ready()) return;
  const src = `${new URL(lib.path, document.baseURI).href}?v=${encodeURIComponent(versionTag())}`;
  try {
    await scriptTag(src);
  } catch {
    // A blocked or broken script load: fetch the text past every cache and run it inline.
    try {
      const res = await fetch(`${src}&r=${Date.now()}`, { cache: 'reload' });
      const text = res.ok ? await res.text() : '';
      if (text.length >= 1000) {
        const s = document.createElement('script');
        s.textContent = text;
        document.head.appendChild(s);
      }
    } catch {
      // falls through to the check below
    }
  }
  if (!lib.ready()) throw new LibLoadError(lib.error);
}

function load(name: LibName): Promise<void> {
  if (LIBS[name].ready()) return Promise.resolve();
  let p = pending[name];
  if (!p) {
    p = loadOne(name);
    pending[name] = p;
    // A failed load is forgotten, so that the next press tries again.
    p.catch(() => {
      if (pending[name] === p) delete pending[name];
    });
  }
  return p;
}

/** Loads what an output needs, in parallel; the raster print needs only html-to-image. */
export async function loadLibs(pdf: boolean): Promise<void> {
  await Promise.all(pdf ? [load('image'), load('pdf')] : [load('image')]);
}

export const htmlToImage = (): HtmlToImage => {
  const lib = win().htmlToImage;
  if (!lib) throw new LibLoadError(LIBS.image.error);
  return lib;
};

export const jsPdf = (): typeof JsPdf => {
  const lib = win().jspdf?.jsPDF;
  if (!lib) throw new LibLoadError(LIBS.pdf.error);
  return lib;
};
