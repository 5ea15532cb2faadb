import { describe, expect, it } from 'vitest';
import { moneyText, plainMoneyText, roundHalfUp } from './money';

describe('money text', () => {
  it.each([
    [0, '0'],
    [0.125, '0.13'],
    [-0.125, '-0.12'],
    [-1234.567, '-1,234.57'],
    [0.1 + 0.2, '0.3'],
    [1234.5, '1,234.5'],
    [1000, '1,000'],
    [999999.999, '1,000,000'],
    [1234567.1, '1,234,567.1'],
    [-0.004, '0'],
    [12.3456, '12.35'],
    [NaN, '0'],
    ['1500.5', '1,500.5'],
  ])('%s → %s', (x, text) => {
    expect(moneyText(x as number)).toBe(text);
    // The table form is the same text without its grouping.
    expect(plainMoneyText(x as number)).toBe(text.replace(/,/g, ''));
  });

  it.each([
    [0.125, 2, 0.13],
    [-0.125, 2, -0.12],
    [2.5, 0, 3],
    [-2.5, 0, -2],
    [1.005, 2, 1], // 1.005 is stored just below the half
    [-0.4, 0, 0],
  ])('roundHalfUp(%s, %s) = %s', (x, places, r) => {
    expect(Object.is(roundHalfUp(x, places), r)).toBe(true);
  });
});
