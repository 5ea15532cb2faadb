// The image data of an 8-bit RGB PNG as a PDF can take it unchanged: the IDAT chunks joined are a
// zlib stream with PNG row filters, which PDF reads with /FlateDecode and /Predictor 15. So a
// page image goes into the PDF without being decoded and compressed again in script.

export interface FlatePng {
  width: number;
  height: number;
  /** the joined IDAT data */
  data: Uint8Array;
}

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const u32 = (b: Uint8Array, at: number): number => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;

/** The IDAT stream of a non-interlaced 8-bit RGB PNG; null for any other PNG or none. */
export function flatePng(bytes: Uint8Array): FlatePng | null {
  if (bytes.length < 33 || SIGNATURE.some((v, i) => bytes[i] !== v)) return null;
  let width = 0;
  let height = 0;
  const parts: Uint8Array[] = [];
  let total = 0;
  for (let at = 8; at + 8 <= bytes.length; ) {
    const len = u32(bytes, at);
    const type = String.fromCharCode(bytes[at + 4], bytes[at + 5], bytes[at + 6], bytes[at + 7]);
    const start = at + 8;
    if (start + len + 4 > bytes.length) return null;
    if (type === 'IHDR') {
      if (len < 13) return null;
      width = u32(bytes, start);
      height = u32(bytes, start + 4);
      const [depth, colour, , , interlace] = bytes.subarray(start + 8, start + 13);
      if (depth !== 8 || colour !== 2 || interlace !== 0) return null;
    } else if (type === 'IDAT') {
      parts.push(bytes.subarray(start, start + len));
      total += len;
    } else if (type === 'IEND') break;
    else if (type === 'PLTE' || type === 'tRNS') return null;
    at = start + len + 4;
  }
  if (!width || !height || !parts.length) return null;
  const data = new Uint8Array(total);
  let off = 0;
  for (const p of parts) {
    data.set(p, off);
    off += p.length;
  }
  return { width, height, data };
}

/** The decode parameters PDF needs for that stream. */
export const flateDecodeParms = (width: number): string => `/Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns ${width}`;
