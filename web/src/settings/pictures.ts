// Pictures the factory stores in its document: logos, sign-in backgrounds, the entry splash.
// The pixel rules and the header sniffing are pure; `processPicture` runs them in the browser
// and only ever stores a canvas re-encoding, never the file's own bytes.

export interface Pixels {
  width: number;
  height: number;
  /** RGBA, 4 bytes per pixel */
  data: Uint8ClampedArray | Uint8Array;
}

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const MSG_NOT_PICTURE = 'الملف ده مش صورة';
export const MSG_UNSUPPORTED = 'الصورة مش مدعومة';
export const MSG_TOO_LARGE = 'الصورة كبيرة قوي، اختار صورة أصغر';

/** Files are refused unread above these: a photo of a few megabytes is far below both. */
export const MAX_FILE_BYTES = 40 * 1024 * 1024;
export const MAX_PIXELS = 50_000_000;

/** Stored sizes in characters of the data address; pictures travel in every save and start. */
export const MAX_LOGO_CHARS = 300_000;
export const MAX_PICTURE_CHARS = 1_200_000;
/** Above this much picture text in the document, the picture inputs say what it costs. */
export const PICTURES_WARN_CHARS = 2_000_000;

/**
 * The box of the pixels that are drawn: neither transparent (alpha above 8) nor near-white
 * (all three channels above 238). Null when there are none or the box is the whole picture.
 */
export function drawnBox(p: Pixels): Box | null {
  let x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
  for (let y = 0; y < p.height; y++) {
    for (let x = 0; x < p.width; x++) {
      const i = (y * p.width + x) * 4;
      const blank = p.data[i + 3] <= 8 || (p.data[i] > 238 && p.data[i + 1] > 238 && p.data[i + 2] > 238);
      if (blank) continue;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
  }
  if (x1 < 0) return null;
  const box = { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
  return box.w === p.width && box.h === p.height ? null : box;
}

/** A box found on a picture scaled down by `scale` (< 1), mapped to the full size rounding outward. */
export function mapBoxOut(box: Box, scale: number, width: number, height: number): Box {
  const x = Math.max(0, Math.floor(box.x / scale));
  const y = Math.max(0, Math.floor(box.y / scale));
  const r = Math.min(width, Math.ceil((box.x + box.w) / scale));
  const b = Math.min(height, Math.ceil((box.y + box.h) / scale));
  return { x, y, w: r - x, h: b - y };
}

/** Width × height so the longer side is at most `max` (never enlarged). */
export function fitLonger(width: number, height: number, max: number): { w: number; h: number } {
  const k = Math.min(1, max / Math.max(width, height));
  return { w: Math.max(1, Math.round(width * k)), h: Math.max(1, Math.round(height * k)) };
}

/** Width × height so the width is at most `max`. */
export function fitWidth(width: number, height: number, max: number): { w: number; h: number } {
  const k = Math.min(1, max / width);
  return { w: Math.max(1, Math.round(width * k)), h: Math.max(1, Math.round(height * k)) };
}

export type PictureType = 'png' | 'jpeg' | 'gif' | 'webp' | 'bmp';

/** The type and size a file's first bytes declare, or null when they are no picture we know. */
export function sniffPicture(b: Uint8Array): { type: PictureType; width: number; height: number } | null {
  const u32 = (i: number) => ((b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]) >>> 0;
  const u16le = (i: number) => b[i] | (b[i + 1] << 8);
  if (b.length >= 24 && b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4e && b[3] === 0x47 && b[12] === 0x49 && b[13] === 0x48 && b[14] === 0x44 && b[15] === 0x52) {
    return { type: 'png', width: u32(16), height: u32(20) };
  }
  if (b.length >= 4 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) {
    // Walk the markers to the first frame header for the size.
    let i = 2;
    while (i + 9 < b.length) {
      if (b[i] !== 0xff) return null;
      const m = b[i + 1];
      if (m === 0xd8 || m === 0x01 || (m >= 0xd0 && m <= 0xd7)) {
        i += 2;
        continue;
      }
      const len = (b[i + 2] << 8) | b[i + 3];
      if (m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc) {
        return { type: 'jpeg', height: (b[i + 5] << 8) | b[i + 6], width: (b[i + 7] << 8) | b[i + 8] };
      }
      if (len < 2) return null;
      i += 2 + len;
    }
    return { type: 'jpeg', width: 0, height: 0 };
  }
  if (b.length >= 10 && b[0] === 0x47 && b[1] === 0x49 && b[2] === 0x46 && b[3] === 0x38) return { type: 'gif', width: u16le(6), height: u16le(8) };
  if (b.length >= 30 && b[0] === 0x52 && b[1] === 0x49 && b[2] === 0x46 && b[3] === 0x46 && b[8] === 0x57 && b[9] === 0x45 && b[10] === 0x42 && b[11] === 0x50) {
    const kind = String.fromCharCode(b[12], b[13], b[14], b[15]);
    if (kind === 'VP8X') return { type: 'webp', width: 1 + (b[24] | (b[25] << 8) | (b[26] << 16)), height: 1 + (b[27] | (b[28] << 8) | (b[29] << 16)) };
    if (kind === 'VP8 ') return { type: 'webp', width: u16le(26) & 0x3fff, height: u16le(28) & 0x3fff };
    if (kind === 'VP8L') {
      const bits = b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24);
      return { type: 'webp', width: 1 + (bits & 0x3fff), height: 1 + ((bits >>> 14) & 0x3fff) };
    }
    return { type: 'webp', width: 0, height: 0 };
  }
  if (b.length >= 26 && b[0] === 0x42 && b[1] === 0x4d) {
    const w = (b[18] | (b[19] << 8) | (b[20] << 16) | (b[21] << 24)) >>> 0;
    const h = Math.abs(b[22] | (b[23] << 8) | (b[24] << 16) | (b[25] << 24));
    return { type: 'bmp', width: w, height: h };
  }
  return null;
}

/** Whether the sniffed header may be decoded at all. */
export function headerVerdict(fileBytes: number, head: Uint8Array): { ok: true; type: PictureType } | { ok: false; msg: string } {
  if (fileBytes > MAX_FILE_BYTES) return { ok: false, msg: MSG_TOO_LARGE };
  const s = sniffPicture(head);
  if (!s) return { ok: false, msg: MSG_NOT_PICTURE };
  if (s.width * s.height > MAX_PIXELS) return { ok: false, msg: MSG_TOO_LARGE };
  return { ok: true, type: s.type };
}

/** Total characters of pictures the document carries. */
export function pictureChars(doc: { brand?: { logo?: unknown; logo2?: unknown; logos?: unknown }; loginBg?: unknown; loginBgM?: unknown; loginLogo?: unknown; entry?: { img?: unknown }; ornImg?: unknown }): number {
  const len = (x: unknown) => (typeof x === 'string' ? x.length : 0);
  let n = len(doc.brand?.logo) + len(doc.brand?.logo2) + len(doc.loginBg) + len(doc.loginBgM) + len(doc.loginLogo) + len(doc.entry?.img) + len(doc.ornImg);
  const logos = doc.brand?.logos;
  if (logos && typeof logos === 'object') for (const v of Object.values(logos as Record<string, unknown>)) n += len(v);
  return n;
}

/** "صور المصنع واخدة X ميجا …" once pictures pass the warning size, else ''. */
export function picturesWarning(chars: number): string {
  if (chars <= PICTURES_WARN_CHARS) return '';
  const mb = Math.round((chars / 1_000_000) * 10) / 10;
  return 'صور المصنع واخدة ' + mb + ' ميجا من بيانات المصنع، وده بيبطّأ الفتح والحفظ';
}
