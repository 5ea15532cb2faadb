import { describe, expect, it } from 'vitest';
import { a5FitZoom, isNarrow, mmToPx, pageRules, pagePoints, readPaper, rowHeightMm, sheetMinHeightMm } from './paper';

describe('paper settings', () => {
  it.each([
    [null, 'A4', 'portrait'],
    ['', 'A4', 'portrait'],
    ['not json', 'A4', 'portrait'],
    ['[1,2]', 'A4', 'portrait'],
    ['"A5"', 'A4', 'portrait'],
    ['{"paper":"A5"}', 'A5', 'portrait'],
    ['{"orient":"landscape"}', 'A4', 'landscape'],
    ['{"paper":"a5","orient":"Landscape"}', 'A4', 'portrait'],
    ['{"paper":"Letter","orient":7}', 'A4', 'portrait'],
    ['{"paper":"A5","orient":"landscape","x":1}', 'A5', 'landscape'],
  ])('%s reads as %s %s', (text, paper, orient) => {
    expect(readPaper(text)).toEqual({ paper, orient });
  });

  it('writes the page rules of single and multi-page prints', () => {
    expect(pageRules({ paper: 'A5', orient: 'landscape' }, false)).toBe(
      '@page { size: A5 landscape; margin: 0; }\n@page sheet { size: A5 landscape; margin: 0; }',
    );
    expect(pageRules({ paper: 'A4', orient: 'portrait' }, true)).toBe('@page { size: A4 portrait; margin: 0; }');
  });

  it.each([
    ['A4', 'portrait', true, false],
    ['A4', 'landscape', false, false],
    ['A5', 'portrait', true, true],
    ['A5', 'portrait', false, true],
    ['A5', 'landscape', true, false],
  ] as const)('%s %s (factory group %s) is narrow: %s', (paper, orient, group, narrow) => {
    expect(isNarrow({ paper, orient }, group)).toBe(narrow);
  });

  it('stretches sheets to the page height less 16 mm, never on A5', () => {
    expect(sheetMinHeightMm({ paper: 'A4', orient: 'portrait' })).toBe(281);
    expect(sheetMinHeightMm({ paper: 'A4', orient: 'landscape' })).toBe(194);
    expect(sheetMinHeightMm({ paper: 'A5', orient: 'portrait' })).toBeNull();
    expect(rowHeightMm({ paper: 'A5', orient: 'landscape' })).toBe(132);
  });

  it.each([
    [490, 700, null], // fits the 132 × 194 mm box (499 × 733 px)
    [998, 700, '0.500'], // twice too wide
    [400, 1466, '0.500'], // twice too tall
    [0, 700, null],
  ])('A5 fit of %s × %s px gives zoom %s', (w, h, k) => {
    expect(a5FitZoom(w, h)).toBe(k);
  });

  it('fits exactly at the box edge without zooming', () => {
    expect(a5FitZoom(mmToPx(132), mmToPx(194))).toBeNull();
    expect(a5FitZoom(mmToPx(132) * 1.01, 10)).toBe('0.990');
  });

  it.each([
    ['A4', 'portrait', 595, 842],
    ['A4', 'landscape', 842, 595],
    ['A5', 'portrait', 420, 595],
    ['A5', 'landscape', 595, 420],
  ] as const)('own writer page %s %s is %i × %i pt', (paper, orient, w, h) => {
    expect(pagePoints({ paper, orient })).toEqual({ w, h });
  });
});
