import { describe, expect, it } from 'vitest';
import { drawnBox, fitLonger, headerVerdict, mapBoxOut, MSG_NOT_PICTURE, MSG_TOO_LARGE, picturesWarning, sniffPicture } from './pictures';

/** A w × h picture, white everywhere but the given drawn rectangle (or transparent with `clear`). */
function pixels(w: number, h: number, drawn: { x: number; y: number; w: number; h: number } | null, clear = false) {
  const data = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      const inside = drawn && x >= drawn.x && x < drawn.x + drawn.w && y >= drawn.y && y < drawn.y + drawn.h;
      if (inside) data.set([20, 30, 40, 255], i);
      else data.set(clear ? [0, 0, 0, 0] : [250, 250, 250, 255], i);
    }
  return { width: w, height: h, data };
}

describe('logo trimming', () => {
  it.each([
    ['white margins', pixels(20, 10, { x: 5, y: 2, w: 4, h: 3 }), { x: 5, y: 2, w: 4, h: 3 }],
    ['transparent margins', pixels(20, 10, { x: 0, y: 0, w: 1, h: 1 }, true), { x: 0, y: 0, w: 1, h: 1 }],
    ['a drawing that fills the canvas stays', pixels(8, 8, { x: 0, y: 0, w: 8, h: 8 }), null],
    ['nothing drawn stays', pixels(8, 8, null), null],
  ])('%s', (_, p, box) => expect(drawnBox(p)).toEqual(box));

  it('near-white (239) counts as drawn only below the threshold', () => {
    const p = pixels(4, 1, null);
    p.data.set([239, 239, 238, 255], 4);
    expect(drawnBox(p)).toEqual({ x: 1, y: 0, w: 1, h: 1 });
  });

  it('maps a box found at 700 px back to the full size, rounding outward', () => {
    expect(mapBoxOut({ x: 7, y: 3, w: 10, h: 5 }, 0.5, 1400, 600)).toEqual({ x: 14, y: 6, w: 20, h: 10 });
    expect(mapBoxOut({ x: 1, y: 1, w: 1, h: 1 }, 0.3, 100, 100)).toEqual({ x: 3, y: 3, w: 4, h: 4 });
  });

  it('scales a 4000 × 3000 background to 1920 × 1440 and never enlarges', () => {
    expect(fitLonger(4000, 3000, 1920)).toEqual({ w: 1920, h: 1440 });
    expect(fitLonger(800, 600, 1920)).toEqual({ w: 800, h: 600 });
  });
});

const png = (w: number, h: number) => {
  const b = new Uint8Array(33);
  b.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  new DataView(b.buffer).setUint32(16, w);
  new DataView(b.buffer).setUint32(20, h);
  return b;
};
const jpeg = (w: number, h: number) =>
  new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 17, 8, h >> 8, h & 255, w >> 8, w & 255, 3, 0, 0, 0, 0]);

describe('picture headers', () => {
  it.each([
    ['png', png(262, 82), { type: 'png', width: 262, height: 82 }],
    ['jpeg', jpeg(4000, 3000), { type: 'jpeg', width: 4000, height: 3000 }],
    ['text named .png', new TextEncoder().encode('hello, this is not a picture at all'), null],
  ])('%s', (_, bytes, out) => expect(sniffPicture(bytes)).toEqual(out));

  it.each([
    ['a photo', 5_000_000, jpeg(4000, 3000), { ok: true, type: 'jpeg' }],
    ['a 30000 × 30000 png header', 2_000, png(30000, 30000), { ok: false, msg: MSG_TOO_LARGE }],
    ['over 40 MB', 41 * 1024 * 1024, jpeg(100, 100), { ok: false, msg: MSG_TOO_LARGE }],
    ['no picture', 30, new Uint8Array(30), { ok: false, msg: MSG_NOT_PICTURE }],
  ])('%s', (_, size, head, out) => expect(headerVerdict(size, head)).toEqual(out));

  it('warns only above two million characters of pictures', () => {
    expect(picturesWarning(2_000_000)).toBe('');
    expect(picturesWarning(2_460_000)).toBe('صور المصنع واخدة 2.5 ميجا من بيانات المصنع، وده بيبطّأ الفتح والحفظ');
  });
});
