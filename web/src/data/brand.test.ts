import { describe, expect, it } from 'vitest';
import { factoryDisplay, PRODUCT_NAME, PRODUCT_SUB, sheetLogoOf, statementLogo } from './brand';
import type { FactoryDoc } from './types';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const PNG2 = 'data:image/png;base64,AAAA';
const doc = (brand?: unknown) => ({ brand }) as Pick<FactoryDoc, 'brand'>;

describe('factory display data', () => {
  it.each([
    ['no brand', undefined, { name: PRODUCT_NAME, sub: PRODUCT_SUB, logo: '' }],
    ['a name only', { name: ' مصنع النور ' }, { name: 'مصنع النور', sub: '', logo: '' }],
    ['a blank name', { name: '  ', sub: 'فوم' }, { name: PRODUCT_NAME, sub: 'فوم', logo: '' }],
    ['tab logos only count as none', { logos: { f: PNG } }, { name: PRODUCT_NAME, sub: PRODUCT_SUB, logo: '' }],
    ['a template only counts as none', { template: 'tobrin' }, { name: PRODUCT_NAME, sub: PRODUCT_SUB, logo: '' }],
    ['a logo', { name: 'x', logo: PNG }, { name: 'x', sub: '', logo: PNG }],
    ['a logo that is no picture', { name: 'x', logo: 'javascript:alert(1)' }, { name: 'x', sub: '', logo: '' }],
    ['a picture with a quote', { name: 'x', logo: 'data:image/png;base64,AA");x' }, { name: 'x', sub: '', logo: '' }],
  ])('%s', (_, brand, out) => expect(factoryDisplay(doc(brand))).toEqual(out));

  it('sheets take the tab logo, else the main one; purchases the main one', () => {
    const d = doc({ name: 'x', logo: PNG, logos: { s: PNG2 } });
    expect(sheetLogoOf(d, 's')).toBe(PNG2);
    expect(sheetLogoOf(d, 'f')).toBe(PNG);
    expect(sheetLogoOf(d, 's', true)).toBe(PNG);
  });

  it('statements take the small logo, else the main one', () => {
    expect(statementLogo(doc({ logo: PNG, logo2: PNG2 }))).toBe(PNG2);
    expect(statementLogo(doc({ logo: PNG }))).toBe(PNG);
    expect(statementLogo(null)).toBe('');
  });
});
