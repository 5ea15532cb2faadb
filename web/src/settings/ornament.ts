// The ornament picture: the painted checkerboard found at the picture's own size (scaling
// would blur it), then at most 600 px on the longer side, as PNG within the logo ceiling.
import { removeCheckerboard } from './pictureColours';
import { fitLonger, headerVerdict, MAX_LOGO_CHARS, MSG_UNSUPPORTED } from './pictures';

export type OrnamentResult = { ok: true; data: string; board: boolean } | { ok: false; msg: string };

export async function processOrnament(file: Blob): Promise<OrnamentResult> {
  try {
    const head = new Uint8Array(await file.slice(0, 65536).arrayBuffer());
    const v = headerVerdict(file.size, head);
    if (!v.ok) return v;
    const bmp = await createImageBitmap(file);
    try {
      const full = document.createElement('canvas');
      full.width = bmp.width;
      full.height = bmp.height;
      const g = full.getContext('2d');
      if (!g) return { ok: false, msg: MSG_UNSUPPORTED };
      g.drawImage(bmp, 0, 0);
      const px = g.getImageData(0, 0, full.width, full.height);
      const board = removeCheckerboard(px);
      if (board) g.putImageData(px, 0, 0);
      let s = fitLonger(full.width, full.height, 600);
      let data = '';
      for (let i = 0; i < 12; i++) {
        const out = document.createElement('canvas');
        out.width = s.w;
        out.height = s.h;
        out.getContext('2d')?.drawImage(full, 0, 0, s.w, s.h);
        data = out.toDataURL('image/png');
        if (data.length <= MAX_LOGO_CHARS) break;
        s = { w: Math.max(1, Math.round(s.w * 0.8)), h: Math.max(1, Math.round(s.h * 0.8)) };
      }
      return { ok: true, data, board };
    } finally {
      bmp.close();
    }
  } catch {
    return { ok: false, msg: MSG_UNSUPPORTED };
  }
}
