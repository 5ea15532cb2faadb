import { describe, expect, it } from 'vitest';
import type { FactoryDoc } from '../data/types';
import { readTicker, saveBrand, setEntry, setSocial, setTabLogo, setTicker, tickerShows } from './factorySettings';

const PNG = 'data:image/png;base64,AAAA';
const base = { next: 1 } as FactoryDoc;

describe('brand writes', () => {
  it('keeps other members, trims, and removes the template when standard', () => {
    const doc = { ...base, brand: { name: 'قديم', template: 'tobrin', logos: { f: PNG } } } as FactoryDoc;
    const out = saveBrand({ name: '  مصنع النور ', sub: ' ', template: '', logo: PNG, logo2: '' })(doc);
    expect(out.brand).toEqual({ name: 'مصنع النور', logo: PNG, logos: { f: PNG } });
    expect(saveBrand({ name: 'x', sub: 'فوم', template: 'velka', logo: '', logo2: '' })(doc).brand).toEqual({ name: 'x', sub: 'فوم', template: 'velka', logos: { f: PNG } });
  });

  it('clearing every tab logo removes the map', () => {
    const doc = { ...base, brand: { name: 'x', logos: { f: PNG, s: PNG } } } as FactoryDoc;
    const one = setTabLogo('f', '')(doc);
    expect(one.brand?.logos).toEqual({ s: PNG });
    expect(setTabLogo('s', '')(one).brand).toEqual({ name: 'x' });
    expect(setTabLogo('n', PNG)(base).brand).toEqual({ logos: { n: PNG } });
  });

  it('social links and splash switches store only what is set', () => {
    expect(setSocial('wa', '')(setSocial('wa', 'https://wa.me/1')(base)).soc).toEqual({});
    expect(setEntry({ skip: true })(base).entry).toEqual({ skip: true });
    expect(setEntry({ skip: false })({ ...base, entry: { skip: true, mute: true } }).entry).toEqual({ mute: true });
  });
});

describe('ticker', () => {
  it.each([
    [{ on: true, txt: '   ' }, false],
    [{ on: true, txt: ' أهلاً ' }, true],
    [{ on: false, txt: 'أهلاً' }, false],
    [{ on: 'yes', txt: 'أهلاً' }, false],
  ])('%j shows: %s', (tick, shows) => expect(tickerShows(readTicker({ tick }))).toBe(shows));

  it('reads damaged values as defaults and clamps sizes', () => {
    expect(readTicker({ tick: { fs: 99, dur: 'x', dir: 'up', bg: 'red', fg: '#aabbcc' } })).toEqual({ on: false, txt: '', fs: 26, dur: 18, dir: 'ltr', bg: '', fg: '#aabbcc' });
    expect(readTicker({ tick: { fs: 3, dur: 1 } })).toMatchObject({ fs: 11, dur: 5 });
  });

  it('keeps at most 1,000 characters', () => {
    expect(readTicker(setTicker({ txt: 'ب'.repeat(1500) })(base)).txt).toHaveLength(1000);
  });
});
