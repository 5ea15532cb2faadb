// Money rules of the whole program: plain binary floating point, halves rounded up
// (towards positive infinity), hundredths for display.

/** Rounds to `places` decimals, exact halves going up: 0.125 → 0.13, −0.125 → −0.12. */
export function roundHalfUp(x: number, places = 2): number {
  const f = 10 ** places;
  // Math.round sends halves towards +∞, which is the rule; `+ 0` turns −0 into 0.
  return Math.round(x * f) / f + 0;
}

/** An amount rounded to hundredths (the value behind every money text). */
export function money(x: number): number {
  return roundHalfUp(x, 2);
}

function groupThousands(digits: string): string {
  let out = '';
  for (let i = digits.length; i > 0; i -= 3) {
    const from = Math.max(0, i - 3);
    out = digits.slice(from, i) + (out ? ',' + out : '');
  }
  return out;
}

/**
 * Money text: hundredths with halves up, comma thousands, at most two decimals, no trailing
 * zeros (1234.5 → "1,234.5", −1234.567 → "-1,234.57"). Screens add " ج.م" themselves.
 * Values that are not numbers (a damaged record) read as 0 rather than printing "NaN".
 */
export function moneyText(x: number | string | null | undefined): string {
  const n = typeof x === 'number' ? x : Number(x);
  if (!Number.isFinite(n)) return '0';
  const r = money(n);
  if (r === 0) return '0';
  const fixed = Math.abs(r).toFixed(2);
  const dot = fixed.indexOf('.');
  let frac = fixed.slice(dot + 1).replace(/0+$/, '');
  const whole = groupThousands(fixed.slice(0, dot));
  if (frac) frac = '.' + frac;
  return (r < 0 ? '-' : '') + whole + frac;
}

/** Whole pounds, halves up: invoice line amounts and invoice totals are kept to the pound. */
export function wholePounds(x: number): number {
  return roundHalfUp(x, 0);
}

/** Money text without thousands grouping, for machine-read tables (CSV): 1234.5 → "1234.5". */
export function plainMoneyText(x: number | string | null | undefined): string {
  const n = typeof x === 'number' ? x : Number(x);
  if (!Number.isFinite(n)) return '0';
  const r = money(n);
  if (r === 0) return '0';
  return Number.isInteger(r) ? String(r) : r.toFixed(2).replace(/0$/, '');
}
