import { describe, expect, it } from 'vitest';
import type { FactoryDoc } from '../data/types';
import { baseColours, markedTile, ownThemeSlots, parseHex, resolveLook, settleZoom, themeSheet, tileScore, zoomFor } from './appearance';
import { removeCheckerboard, pictureColours } from './pictureColours';
import { BUILT_IN_THEMES } from './themes';

describe('themes', () => {
  it('ships the 43 in order, each with two colours and a plain key', () => {
    expect(BUILT_IN_THEMES).toHaveLength(43);
    expect(BUILT_IN_THEMES.slice(0, 3).map((t) => t.key)).toEqual(['plum', 'navy', 'forest']);
    expect(BUILT_IN_THEMES.at(-1)).toMatchObject({ key: 'th25', dark: '#14395a', light: '#423e3a' });
    for (const t of BUILT_IN_THEMES) {
      expect(parseHex(t.dark) && parseHex(t.light)).toBeTruthy();
      expect(t.name).toMatch(/[\u0600-\u06FF]/);
      expect(themeSheet(t.key, t.dark, t.light)).toContain(`html[data-fath="${t.key}"]`);
    }
  });

  it('mixes the base colours from the dark colour, and removes them for a non-hex one', () => {
    expect(baseColours('#1F2A44')).toEqual({ '--th-d': '#1f2a44', '--th-t': '#eff0f2', '--th-m': '#9a9fab', '--th-on': '#f6f1e6' });
    expect(baseColours('#12345')).toBeNull();
    expect(baseColours('red')).toBeNull();
  });

  it('derives an own theme from its three colours', () => {
    expect(ownThemeSlots(parseHex('#212842')!, parseHex('#f0e7d5')!, parseHex('#b8924a')!).slice(3)).toEqual(['#121624', '#f9f5ee', '#f8f4ec', '#aeaaa6', '#7e7e84']);
  });

  it('never writes a key or colour it cannot trust into a sheet', () => {
    expect(themeSheet('x"]{}body{', '#000000', '#ffffff')).toBe('');
    expect(themeSheet('ok', 'url(x)', '#ffffff')).toBe('');
  });

  const doc = {
    oth: { '': 'plum', sami: 'forest' },
    uth: { ali: 'navy', mona: 'f3', hoda: 'nothing' },
    cth: [{ k: 'cx1', n: 'بتاعي', c: '#112233', l: '#eeeeee', a: '#aa8844' }],
  } as unknown as FactoryDoc;
  it.each([
    ['the desktop owner (empty name) by his device key', 'owner', '', 'cx1', 'cx1'],
    ['the desktop owner without a device key falls back to oth[""]', 'owner', '', null, 'plum'],
    ['another user by the owner’s assignment', 'viewer', 'Ali', null, 'navy'],
    ['a palette key for a user', 'adder', 'mona', null, 'palette 4'],
    ['an unknown key', 'viewer', 'hoda', null, 'factory'],
    ['a user with nothing assigned', 'viewer', 'zed', 'plum', 'factory'],
  ])('%s', (_, role, user, device, want) => {
    const look = resolveLook(doc, role, user, device);
    const got = look.kind === 'theme' ? look.key : look.kind === 'palette' ? 'palette ' + look.palette.no : 'factory';
    expect(got).toBe(want);
  });

  it('marks the tile nearest to the applied colours, none above 110, the current one on a tie', () => {
    const cin = BUILT_IN_THEMES.find((t) => t.key === 'cin')!;
    expect(tileScore(cin, '#1F2A44', '#E8DCC8')).toBe(44);
    expect(markedTile(BUILT_IN_THEMES, '#1F2A44', '#E8DCC8', null)).toBe('cin');
    expect(markedTile(BUILT_IN_THEMES, '#ff00ff', '#00ff00', null)).toBeNull();
    // th11 and th17 share their dark colour; without a light colour they tie
    expect(markedTile(BUILT_IN_THEMES, '#080808', '', 'th17')).toBe('th17');
    expect(markedTile(BUILT_IN_THEMES, '#080808', '', 'th11')).toBe('th11');
  });
});

describe('window zoom', () => {
  it.each([
    [400, 'm', 0.769],
    [1520, 'm', 1.5],
    [760, 'l', 1.2],
    [100, 'm', 0.3],
    [1440, 'm', 1.5],
    [1440, 'l', 1.8],
    [1000, 's', 1.158],
  ] as const)('%i px at %s → %f', (w, z, zoom) => expect(zoomFor(w, z)).toBeCloseTo(zoom, 3));

  it('steps down while the page scrolls sideways, at most 8 times and never below 1', () => {
    expect(settleZoom(1.5, (z) => z > 1.2)).toBeCloseTo(1.15, 5);
    expect(settleZoom(1.5, () => true)).toBeCloseTo(1, 5);
    expect(settleZoom(1.8, () => true)).toBeCloseTo(1.8 - 8 * 0.07, 5);
    expect(settleZoom(0.8, () => true)).toBe(0.8);
  });
});

function picture(w: number, h: number, paint: (x: number, y: number) => [number, number, number, number]) {
  const data = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) data.set(paint(x, y), (y * w + x) * 4);
  return { width: w, height: h, data };
}

describe('colours from a picture', () => {
  // a navy poster: cream lower half, a gold stripe, navy fading lighter towards the bottom right
  const poster = (n: number) =>
    picture(n, n, (x, y) => {
      if (y > n * 0.6) return [240, 231, 213, 255];
      if (y > n * 0.5) return [190, 150, 70, 255];
      const t = (x + y) / (2 * n);
      return [20 + t * 60, 30 + t * 60, 60 + t * 70, 255];
    });
  it('finds a dark, a light and a third colour, and the dark colour’s gradient', () => {
    const c = pictureColours(poster(48), poster(60));
    expect(parseHex(c.dark)!.reduce((a, b) => a + b)).toBeLessThan(300);
    expect(c.light).toBe('#f0e7d5');
    expect(c.ornament).not.toBe('#b8924a');
    expect(c.gradient).toBeDefined();
    expect(c.gradient![2]).toBeGreaterThan(90);
    expect(c.gradient![2]).toBeLessThan(180);
  });

  it('gives no gradient for a flat picture, and the defaults for an empty one', () => {
    const flat = picture(48, 48, () => [30, 40, 70, 255]);
    expect(pictureColours(flat, picture(60, 60, () => [30, 40, 70, 255])).gradient).toBeUndefined();
    const empty = picture(48, 48, () => [0, 0, 0, 0]);
    expect(pictureColours(empty, empty)).toEqual({ dark: '#212842', light: '#f0e7d5', ornament: '#b8924a' });
  });

  it.each([
    ["top to bottom", (_x: number, y: number) => y, 180],
    ['right to left', (x: number) => 59 - x, 270],
    ['left to right', (x: number) => x, 90],
    ['corner to corner', (x: number, y: number) => (x + y) / 2, 135],
  ])('points the gradient %s', (_, t, angle) => {
    const g = picture(60, 60, (x, y) => {
      const v = t(x, y) * 1.5;
      return [20 + v, 25 + v, 50 + v, 255];
    });
    expect(pictureColours(g, g).gradient?.[2]).toBe(angle);
  });
});

describe('ornament checkerboard', () => {
  const board = (cell: number, w = 40, h = 40) =>
    picture(w, h, (x, y) => ((Math.floor(x / cell) + Math.floor(y / cell)) % 2 ? [204, 204, 204, 255] : [255, 255, 255, 255]));
  it('makes a 10-px #cccccc/#ffffff board transparent', () => {
    const p = board(10, 60, 60);
    expect(removeCheckerboard(p)).toBe(true);
    expect(p.data[3]).toBe(0);
    expect(p.data[(15 * 60 + 5) * 4 + 3]).toBe(0);
  });
  it('keeps a drawing without a board, and three alternations are too few', () => {
    const drawing = picture(40, 40, (x) => (x < 20 ? [200, 40, 40, 255] : [40, 40, 200, 255]));
    expect(removeCheckerboard(drawing)).toBe(false);
    const few = board(10, 40, 40);
    // four 10-px cells alternate three times along the third row and column
    expect(removeCheckerboard(few)).toBe(false);
    expect(few.data[3]).toBe(255);
  });
});
