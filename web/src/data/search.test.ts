import { describe, expect, it } from 'vitest';
import { matchesQuery, normalizeQuery, normalizeSearch } from './search';

describe('search text', () => {
  it.each([
    ['أحمد', 'احمد'],
    ['إيمان', 'ايمان'],
    ['آمال', 'امال'],
    ['مصطفى', 'مصطفي'],
    ['فاطمة', 'فاطمه'],
    ['مُحَمَّد', 'محمد'],
    ['عيسٰى', 'عيسي'],
    ['١٢٣٤', '1234'],
    ['۱۲۳', '123'],
    ['Ahmed', 'ahmed'],
  ])('%s reads as %s', (text, out) => expect(normalizeSearch(text)).toBe(out));

  it('drops commas and edge spaces from a query only', () => {
    expect(normalizeQuery(' 1,500 ')).toBe('1500');
    expect(normalizeSearch('1,500')).toBe('1,500');
  });

  it.each([
    ['أحمد علي', 'احمد', true],
    ['فاتورة رقم 15', 'فاتوره', true],
    ['مخزن الشرق', 'الغرب', false],
    ['anything', '   ', true],
  ])('%s ⊇ %s: %s', (hay, q, hit) => expect(matchesQuery(hay, q)).toBe(hit));
});
