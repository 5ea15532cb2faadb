// Turns a picked file into the data address a picture setting stores, in the browser: header
// check before decoding, then a canvas re-encoding within the stored-size limits.
import {
  drawnBox,
  fitLonger,
  fitWidth,
  headerVerdict,
  mapBoxOut,
  MAX_LOGO_CHARS,
  MAX_PICTURE_CHARS,
  MSG_UNSUPPORTED,
  type PictureType,
} from './pictures';

export type PictureKind = 'logo' | 'background' | 'splash';
export type PictureResult = { ok: true; data: string } | { ok: false; msg: string };

type Source = CanvasImageSource & { width: number; height: number };

async function decode(file: Blob): Promise<Source> {
  if (typeof createImageBitmap === 'function') {
    try {
      return await createImageBitmap(file);
    } catch {
      // fall back to an image element, which some engines decode more formats with
    }
  }
  const url = URL.createObjectURL(file);
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    return Object.assign(img, { width: img.naturalWidth, height: img.naturalHeight });
  } finally {
    URL.revokeObjectURL(url);
  }
}

function canvas(w: number, h: number): HTMLCanvasElement {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  return c;
}

function draw(src: Source, w: number, h: number, black: boolean): HTMLCanvasElement {
  const c = canvas(w, h);
  const g = c.getContext('2d');
  if (!g) throw new Error('no canvas');
  if (black) {
    g.fillStyle = '#000';
    g.fillRect(0, 0, w, h);
  }
  g.drawImage(src, 0, 0, w, h);
  return c;
}

/** Cuts a logo to its drawing, found on a copy at most 700 px wide. */
function trimLogo(big: HTMLCanvasElement): HTMLCanvasElement {
  try {
    const s = fitWidth(big.width, big.height, 700);
    const small = draw(big, s.w, s.h, false);
    const g = small.getContext('2d');
    if (!g) return big;
    const box = drawnBox(g.getImageData(0, 0, s.w, s.h));
    if (!box) return big;
    const full = mapBoxOut(box, s.w / big.width, big.width, big.height);
    const out = canvas(full.w, full.h);
    out.getContext('2d')?.drawImage(big, full.x, full.y, full.w, full.h, 0, 0, full.w, full.h);
    return out;
  } catch {
    return big;
  }
}

/** Shrinks by 0.8 until the encoding fits (PNG), after trying a lower JPEG quality first. */
function encodeWithin(c: HTMLCanvasElement, type: 'image/png' | 'image/jpeg', quality: number, max: number, black: boolean): string {
  let cur = c;
  let data = cur.toDataURL(type, quality);
  if (data.length > max && type === 'image/jpeg') data = cur.toDataURL(type, Math.min(quality, 0.6));
  while (data.length > max && cur.width > 16 && cur.height > 16) {
    cur = draw(cur, Math.round(cur.width * 0.8), Math.round(cur.height * 0.8), black);
    data = cur.toDataURL(type, type === 'image/jpeg' ? Math.min(quality, 0.6) : undefined);
  }
  return data;
}

export async function processPicture(file: Blob, kind: PictureKind): Promise<PictureResult> {
  let type: PictureType;
  try {
    const head = new Uint8Array(await file.slice(0, 65536).arrayBuffer());
    const v = headerVerdict(file.size, head);
    if (!v.ok) return v;
    type = v.type;
  } catch {
    return { ok: false, msg: MSG_UNSUPPORTED };
  }
  let src: Source;
  try {
    src = await decode(file);
  } catch {
    return { ok: false, msg: MSG_UNSUPPORTED };
  }
  try {
    if (!(src.width > 0 && src.height > 0)) return { ok: false, msg: MSG_UNSUPPORTED };
    if (kind === 'logo') {
      const s = fitWidth(src.width, src.height, 1400);
      return { ok: true, data: encodeWithin(trimLogo(draw(src, s.w, s.h, false)), 'image/png', 1, MAX_LOGO_CHARS, false) };
    }
    if (kind === 'background') {
      const s = fitLonger(src.width, src.height, 1920);
      return { ok: true, data: encodeWithin(draw(src, s.w, s.h, true), 'image/jpeg', 0.82, MAX_PICTURE_CHARS, true) };
    }
    const s = fitLonger(src.width, src.height, 1600);
    if (type === 'png') return { ok: true, data: encodeWithin(draw(src, s.w, s.h, false), 'image/png', 1, MAX_PICTURE_CHARS, false) };
    return { ok: true, data: encodeWithin(draw(src, s.w, s.h, true), 'image/jpeg', 0.88, MAX_PICTURE_CHARS, true) };
  } catch {
    return { ok: false, msg: MSG_UNSUPPORTED };
  } finally {
    if ('close' in src && typeof src.close === 'function') src.close();
  }
}
