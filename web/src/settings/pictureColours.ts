// Colours for a theme taken from a picture, and the painted checkerboard taken out of an
// ornament picture. Pure over RGBA pixels.
import type { Pixels } from './pictures';
import { distance, hex, luminance, mix, type Rgb } from './appearance';

export interface PictureColours {
  dark: string;
  light: string;
  ornament: string;
  /** from, to, angle in degrees */
  gradient?: [string, string, number];
}

const DEFAULTS = { dark: '#212842', light: '#f0e7d5', ornament: '#b8924a' };

interface Group {
  size: number;
  colour: Rgb;
  lum: number;
  sat: number;
}

/** Opaque pixels grouped by the top four bits of each channel; the 14 largest with their means. */
function groups(p: Pixels): Group[] {
  const acc = new Map<number, [number, number, number, number]>();
  for (let i = 0; i + 3 < p.data.length; i += 4) {
    if (p.data[i + 3] < 128) continue;
    const r = p.data[i], g = p.data[i + 1], b = p.data[i + 2];
    const key = ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
    const a = acc.get(key) ?? [0, 0, 0, 0];
    a[0]++;
    a[1] += r;
    a[2] += g;
    a[3] += b;
    acc.set(key, a);
  }
  return [...acc.values()]
    .sort((x, y) => y[0] - x[0])
    .slice(0, 14)
    .map(([n, r, g, b]) => {
      const colour: Rgb = [r / n, g / n, b / n];
      const max = Math.max(...colour), min = Math.min(...colour);
      return { size: n, colour, lum: luminance(colour), sat: max ? (max - min) / max : 0 };
    });
}

/** The dark colour's gradient over the 60 × 60 picture, or undefined. */
function gradientOf(p: Pixels, dark: Rgb): [string, string, number] | undefined {
  const cand: { lum: number; c: Rgb; x: number; y: number }[] = [];
  for (let y = 0; y < p.height; y++)
    for (let x = 0; x < p.width; x++) {
      const i = (y * p.width + x) * 4;
      if (p.data[i + 3] < 128) continue;
      const c: Rgb = [p.data[i], p.data[i + 1], p.data[i + 2]];
      const lum = luminance(c);
      if (lum < 175 && distance(c, dark) < 260) cand.push({ lum, c, x, y });
    }
  if (cand.length < 60) return undefined;
  cand.sort((a, b) => a.lum - b.lum);
  const q = Math.max(8, Math.floor(cand.length / 4));
  const mean = (list: typeof cand) => {
    const s = list.reduce((a, v) => [a[0] + v.c[0], a[1] + v.c[1], a[2] + v.c[2], a[3] + v.x, a[4] + v.y], [0, 0, 0, 0, 0]);
    return { c: [s[0] / list.length, s[1] / list.length, s[2] / list.length] as Rgb, x: s[3] / list.length, y: s[4] / list.length };
  };
  const lo = mean(cand.slice(0, q));
  const hi = mean(cand.slice(-q));
  if (distance(lo.c, hi.c) < 45) return undefined;
  const dx = hi.x - lo.x, dy = hi.y - lo.y;
  let angle = Math.hypot(dx, dy) <= 3 ? 135 : (Math.atan2(dx, -dy) * 180) / Math.PI;
  angle = ((Math.round(angle) % 360) + 360) % 360;
  return [hex(lo.c), hex(hi.c), angle];
}

/** `small` is the picture drawn at 48 × 48, `grid` at 60 × 60. */
export function pictureColours(small: Pixels, grid: Pixels): PictureColours {
  const gs = groups(small);
  if (!gs.length) return { ...DEFAULTS };
  const byLum = [...gs].sort((a, b) => a.lum - b.lum);
  const darkG = gs.find((g) => g.lum < 95);
  const lightG = gs.find((g) => g.lum > 200);
  const dark = darkG ? darkG.colour : mix(byLum[0].colour, [0, 0, 0], 0.55);
  const light = lightG ? lightG.colour : mix(byLum[byLum.length - 1].colour, [255, 255, 255], 0.65);
  let orn: Group | undefined;
  for (const g of gs) {
    if (g.lum <= 60 || g.lum >= 215 || distance(g.colour, dark) <= 90 || distance(g.colour, light) <= 90) continue;
    if (!orn || g.size * (g.sat + 0.2) > orn.size * (orn.sat + 0.2)) orn = g;
  }
  const out: PictureColours = { dark: hex(dark), light: hex(light), ornament: orn ? hex(orn.colour) : DEFAULTS.ornament };
  const gradient = gradientOf(grid, dark);
  if (gradient) out.gradient = gradient;
  return out;
}

// ---- checkerboard -----------------------------------------------------------------------------

const grey = (d: Pixels['data'], i: number) => d[i + 3] >= 250 && Math.max(d[i], d[i + 1], d[i + 2]) - Math.min(d[i], d[i + 1], d[i + 2]) < 16;

/**
 * Makes a painted transparency checkerboard transparent, in place. Answers whether one was
 * found: the two commonest grey levels (64 bins, not within 3 bins, each with 5 % of all pixels
 * counting their neighbour bins) alternating at least 4 times along the third row or column.
 */
export function removeCheckerboard(p: Pixels): boolean {
  const total = p.width * p.height;
  if (total === 0 || p.width < 3 || p.height < 3) return false;
  const bins = new Array<number>(64).fill(0);
  for (let i = 0; i < p.data.length; i += 4) if (grey(p.data, i)) bins[p.data[i] >> 2]++;
  const weight = (b: number) => bins[b] + (bins[b - 1] ?? 0) + (bins[b + 1] ?? 0);
  const order = bins.map((_, b) => b).sort((a, b) => bins[b] - bins[a]);
  const first = order[0];
  const second = order.find((b) => Math.abs(b - first) > 3);
  if (second === undefined || bins[first] === 0 || bins[second] === 0) return false;
  if (weight(first) < total * 0.05 || weight(second) < total * 0.05) return false;
  const level = (i: number): 0 | 1 | -1 => {
    if (!grey(p.data, i)) return -1;
    const b = p.data[i] >> 2;
    return Math.abs(b - first) <= 1 ? 0 : Math.abs(b - second) <= 1 ? 1 : -1;
  };
  const alternations = (idx: (k: number) => number, n: number) => {
    let last = -1, count = 0;
    for (let k = 0; k < n; k++) {
      const v = level(idx(k));
      if (v < 0) continue;
      if (last >= 0 && v !== last) count++;
      last = v;
    }
    return count;
  };
  const row = alternations((x) => (2 * p.width + x) * 4, p.width);
  const col = alternations((y) => (y * p.width + 2) * 4, p.height);
  if (row < 4 && col < 4) return false;
  const lo = (Math.min(first, second) << 2) - 10;
  const hi = (Math.max(first, second) << 2) + 3 + 10;
  for (let i = 0; i < p.data.length; i += 4) {
    if (grey(p.data, i) && p.data[i] >= lo && p.data[i] <= hi) p.data[i + 3] = 0;
  }
  return true;
}
