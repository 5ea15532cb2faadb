// The system's own minimal PDF writer: PDF 1.4, one JPEG image per page. Pure bytes.

import { pdfPlacement } from './layout';

export interface JpegPage {
  /** image width and height in pixels */
  w: number;
  h: number;
  /** the JPEG file, unchanged */
  jpeg: Uint8Array;
}

/** Plain decimal with at most two decimals (no exponent, no "-0"). */
export function pdfNum(n: number): string {
  const r = Math.round(n * 100) / 100;
  return Object.is(r, -0) ? '0' : String(r);
}

const ascii = (s: string): Uint8Array => {
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i) & 0xff;
  return out;
};

/** Decodes the base64 part of a data address. */
export function dataUrlBytes(url: string): Uint8Array {
  const b64 = url.slice(url.indexOf(',') + 1);
  const bin = atob(b64);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

/** Lays the pages out as a PDF file of pages PW × PH points. */
export function pdfBytes(pages: JpegPage[], pw: number, ph: number): Uint8Array {
  const parts: Uint8Array[] = [];
  let size = 0;
  const offsets: number[] = [];
  const put = (p: string | Uint8Array) => {
    const b = typeof p === 'string' ? ascii(p) : p;
    parts.push(b);
    size += b.length;
  };
  const obj = (num: number, body: (string | Uint8Array)[]) => {
    offsets[num] = size;
    put(`${num} 0 obj\n`);
    for (const b of body) put(b);
    put('\nendobj\n');
  };

  put('%PDF-1.4\n');
  obj(1, ['<< /Type /Catalog /Pages 2 0 R >>']);
  const kids = pages.map((_, i) => `${3 + 3 * i} 0 R`).join(' ');
  obj(2, [`<< /Type /Pages /Kids [${kids}] /Count ${pages.length} >>`]);
  pages.forEach((pg, i) => {
    const page = 3 + 3 * i;
    obj(page, [
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${pdfNum(pw)} ${pdfNum(ph)}] ` +
        `/Resources << /XObject << /Im0 ${page + 2} 0 R >> >> /Contents ${page + 1} 0 R >>`,
    ]);
    const at = pdfPlacement(pg.w, pg.h, pw, ph);
    const draw = `q ${pdfNum(at.w)} 0 0 ${pdfNum(at.h)} ${pdfNum(at.x)} ${pdfNum(at.y)} cm /Im0 Do Q`;
    obj(page + 1, [`<< /Length ${draw.length} >>\nstream\n${draw}\nendstream`]);
    obj(page + 2, [
      `<< /Type /XObject /Subtype /Image /Width ${pg.w} /Height ${pg.h} /ColorSpace /DeviceRGB ` +
        `/BitsPerComponent 8 /Filter /DCTDecode /Length ${pg.jpeg.length} >>\nstream\n`,
      pg.jpeg,
      '\nendstream',
    ]);
  });
  const count = 3 + 3 * pages.length;
  const xref = size;
  let table = `xref\n0 ${count}\n0000000000 65535 f \n`;
  for (let n = 1; n < count; n++) table += `${String(offsets[n]).padStart(10, '0')} 00000 n \n`;
  put(table);
  put(`trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF`);

  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}
