import { describe, expect, it } from 'vitest';
import { A5_SCALE, exportLayout, pdfPlacement } from './layout';
import { DOC_PROPORTION, planPages, SNAPSHOT_PROPORTION, type PagePlan } from './slice';

/** A document 718 px wide: header to 200 px, `n` rows of `rowH` px, then 150 px of totals. */
function longDoc(n: number, rowH = 30, head = 200) {
  const rows = Array.from({ length: n }, (_, i) => head + (i + 1) * rowH);
  const height = head + n * rowH + 150;
  return { s: 718 * 2, o: height * 2, m: { headB: head, rows } };
}

/** Every row lies inside one band, bands after the header tile [h, o] in order, once. */
function checkCut(pages: PagePlan[], s: number, o: number, headB: number, rows: number[], a: number) {
  const l = Math.round(s * a);
  const h = headB * 2;
  const tiles: (readonly [number, number])[] = [];
  for (const p of pages) {
    expect(p.height).toBe(l);
    expect(p.bands[0]).toEqual([0, h]);
    const used = p.bands.reduce((t, [a0, b0]) => t + (b0 - a0), 0);
    expect(used).toBeLessThanOrEqual(l);
    tiles.push(...p.bands.slice(1));
  }
  let at = h;
  for (const [from, to] of tiles) {
    expect(from).toBe(at);
    at = to;
  }
  expect(at).toBe(o);
  let top = h;
  for (const y of rows.map((r) => r * 2)) {
    expect(tiles.some(([from, to]) => from <= top && y <= to)).toBe(true);
    top = y;
  }
}

describe('page cutting', () => {
  it('keeps a document without an item table, or a short one, as one page at its own height', () => {
    expect(planPages(1436, 5000, null, DOC_PROPORTION)).toEqual([{ height: 5000, bands: [[0, 5000]] }]);
    const short = longDoc(5);
    expect(planPages(short.s, short.o, short.m, DOC_PROPORTION)).toEqual([{ height: short.o, bands: [[0, short.o]] }]);
    // just over the page by 4 px or less is not cut either
    const l = Math.round(1436 * DOC_PROPORTION);
    expect(planPages(1436, l + 4, { headB: 100, rows: [200] }, DOC_PROPORTION)).toHaveLength(1);
  });

  it.each([40, 61, 120])('cuts %i rows into equal pages with the header band on each', (n) => {
    const d = longDoc(n);
    const pages = planPages(d.s, d.o, d.m, DOC_PROPORTION);
    expect(pages.length).toBeGreaterThanOrEqual(2);
    checkCut(pages, d.s, d.o, d.m.headB, d.m.rows, DOC_PROPORTION);
  });

  it('moves the totals to a page of their own, with the header, when they do not fit', () => {
    const l = Math.round(1436 * DOC_PROPORTION); // 1867
    // header 400 px (200 css), rows filling the page to 40 px short of its foot, totals 300 px
    const rows = [];
    for (let y = 400; y + 60 <= l - 56; y += 60) rows.push(y + 60);
    const last = rows[rows.length - 1];
    const pages = planPages(1436, last + 300, { headB: 200, rows: rows.map((r) => r / 2) }, DOC_PROPORTION);
    expect(pages).toHaveLength(2);
    expect(pages[1].bands).toEqual([
      [0, 400],
      [last, last + 300],
    ]);
  });

  it('puts a row taller than a page on a page of its own, cut at the foot when drawn', () => {
    const pages = planPages(1000, 6000, { headB: 100, rows: [150, 2000, 2050] }, 1.3);
    expect(pages.map((p) => p.bands)).toEqual([
      [[0, 200], [200, 300]],
      [[0, 200], [300, 4000]],
      [[0, 200], [4000, 4100]],
      [[0, 200], [4100, 6000]],
    ]);
  });

  it('counts the snapshot margin in image pixels', () => {
    const pages = planPages(1000, 3000, { headB: 88, rows: [488, 988, 1300] }, SNAPSHOT_PROPORTION, 12);
    expect(pages[0].bands[0]).toEqual([0, 200]);
    expect(pages[0].bands[1]).toEqual([200, 1000]);
  });
});

describe('PDF placement', () => {
  it('draws the 718 px document 190 mm wide at 10 mm on A4 and 128 mm on A5, unshrunk', () => {
    const l = Math.round(1436 * DOC_PROPORTION);
    const a4 = exportLayout([{ w: 1436, h: l }, { w: 1436, h: l }], 'A4');
    expect([a4.pageW, a4.pageH]).toEqual([210, 297]);
    for (const p of a4.pages) {
      expect(p.x).toBe(10);
      expect(p.y).toBe(10);
      expect(p.w).toBeCloseTo(190, 0);
      expect(p.h / p.w).toBeCloseTo(DOC_PROPORTION, 3);
    }
    const a5 = exportLayout([{ w: 1436, h: l }], 'A5');
    expect([a5.pageW, a5.pageH]).toEqual([148, 210]);
    expect(a5.pages[0].w).toBeCloseTo(190 * A5_SCALE, 0);
  });

  it('shrinks a wider document and a taller uncut page as a whole, keeping proportions', () => {
    const wide = exportLayout([{ w: 2000, h: 2600 }], 'A4').pages[0];
    expect(wide.w).toBeCloseTo(190, 6);
    expect(wide.h / wide.w).toBeCloseTo(1.3, 6);
    const tall = exportLayout([{ w: 1436, h: 6000 }], 'A4').pages[0];
    expect(tall.h).toBeCloseTo(277, 6);
    expect(tall.w / tall.h).toBeCloseTo(1436 / 6000, 6);
  });

  it('centres the own writer image across the page and against its top edge', () => {
    expect(pdfPlacement(1000, 1000, 595, 842)).toEqual({ x: 0, y: 247, w: 595, h: 595 });
    expect(pdfPlacement(1168, 1655, 842, 595)).toEqual({ x: 211.04, y: 0, w: 419.92, h: 595 });
  });
});
