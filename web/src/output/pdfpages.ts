// A PDF written page by page, for documents of hundreds of pages: every page image is a
// compressed RGB stream with PNG row predictors (the data of an 8-bit RGB PNG, as it is), and
// each page's bytes become a Blob as soon as they are written, so neither the script's memory
// nor one long task ever holds the whole file. Pages are laid out in millimetres like the
// document export's: the image at (x, y) from the top left corner, w × h.

import { pdfNum } from './pdfwriter';
import { flateDecodeParms, type FlatePng } from './pngflate';

const PT_PER_MM = 72 / 25.4;

const ascii = (s: string): Uint8Array => {
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i) & 0xff;
  return out;
};

/** A text string of the info dictionary: UTF-16BE with its byte order mark, in hex. */
export function pdfText(s: string): string {
  let hex = 'FEFF';
  for (let i = 0; i < s.length; i++) hex += s.charCodeAt(i).toString(16).toUpperCase().padStart(4, '0');
  return '<' + hex + '>';
}

export interface PagePlace {
  /** page size and the image's place on it, in millimetres from the top left corner */
  pageW: number;
  pageH: number;
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface PdfInfo {
  title?: string;
  subject?: string;
  creator?: string;
}

export class PagedPdf {
  private parts: Blob[] = [];
  private size = 0;
  private offsets: number[] = [];
  private pages: number[] = [];
  private next = 3;

  constructor() {
    this.write([ascii('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n')]);
  }

  private write(chunks: Uint8Array[]): void {
    for (const c of chunks) this.size += c.length;
    this.parts.push(new Blob(chunks as BlobPart[]));
  }

  private object(id: number, body: (Uint8Array | string)[]): void {
    this.offsets[id] = this.size;
    this.write([ascii(`${id} 0 obj\n`), ...body.map((b) => (typeof b === 'string' ? ascii(b) : b)), ascii('\nendobj\n')]);
  }

  get pageCount(): number {
    return this.pages.length;
  }

  addPage(img: FlatePng, at: PagePlace): void {
    const page = this.next;
    const contents = page + 1;
    const image = page + 2;
    this.next += 3;
    const pw = at.pageW * PT_PER_MM;
    const ph = at.pageH * PT_PER_MM;
    const w = at.w * PT_PER_MM;
    const h = at.h * PT_PER_MM;
    const x = at.x * PT_PER_MM;
    const y = ph - at.y * PT_PER_MM - h;
    this.object(page, [
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${pdfNum(pw)} ${pdfNum(ph)}] ` +
        `/Resources << /XObject << /Im0 ${image} 0 R >> >> /Contents ${contents} 0 R >>`,
    ]);
    const draw = `q ${pdfNum(w)} 0 0 ${pdfNum(h)} ${pdfNum(x)} ${pdfNum(y)} cm /Im0 Do Q`;
    this.object(contents, [`<< /Length ${draw.length} >>\nstream\n${draw}\nendstream`]);
    this.object(image, [
      `<< /Type /XObject /Subtype /Image /Width ${img.width} /Height ${img.height} /ColorSpace /DeviceRGB ` +
        `/BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << ${flateDecodeParms(img.width)} >> /Length ${img.data.length} >>\nstream\n`,
      img.data,
      '\nendstream',
    ]);
    this.pages.push(page);
  }

  /** The finished file. */
  finish(info: PdfInfo = {}): Blob {
    if (!this.pages.length) throw new Error('no pages');
    this.object(1, ['<< /Type /Catalog /Pages 2 0 R >>']);
    this.object(2, [`<< /Type /Pages /Kids [${this.pages.map((p) => `${p} 0 R`).join(' ')}] /Count ${this.pages.length} >>`]);
    const infoId = this.next;
    const fields = Object.entries({ Title: info.title, Subject: info.subject, Creator: info.creator, Producer: info.creator })
      .filter(([, v]) => v)
      .map(([k, v]) => `/${k} ${pdfText(String(v))}`);
    this.object(infoId, [`<< ${fields.join(' ')} >>`]);
    const count = infoId + 1;
    const xref = this.size;
    let table = `xref\n0 ${count}\n0000000000 65535 f \n`;
    for (let id = 1; id < count; id++) table += String(this.offsets[id] ?? 0).padStart(10, '0') + ' 00000 n \n';
    table += `trailer\n<< /Size ${count} /Root 1 0 R /Info ${infoId} 0 R >>\nstartxref\n${xref}\n%%EOF`;
    this.write([ascii(table)]);
    return new Blob(this.parts, { type: 'application/pdf' });
  }
}
