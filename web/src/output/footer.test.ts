import { describe, expect, it } from 'vitest';
import { createFooterStore, FOOTER_KEY, FOOTER_V1_KEY, readFooter, readLine } from './footer';

const blank = (code: string) => ({ text: '', font: 'inherit', size: 12, align: 'center', code });

describe('footer settings', () => {
  it.each([
    ['nothing stored', undefined, { text: '', font: 'inherit', size: 12, align: 'center', code: '1' }],
    ['not an object', 'x', blank('1')],
    ['numeric code', { code: 7 }, { ...blank('7') }],
    ['size clamped high', { size: 90 }, { ...blank('1'), size: 40 }],
    ['size clamped low', { size: 2 }, { ...blank('1'), size: 6 }],
    ['size as text', { size: '18' }, { ...blank('1'), size: 18 }],
    ['size unreadable', { size: 'big' }, blank('1')],
    ['unknown font', { font: 'Comic Sans' }, blank('1')],
    ['font by its first name', { font: 'Ubuntu' }, { ...blank('1'), font: 'Ubuntu, Tahoma, sans-serif' }],
    ['unknown align', { align: 'justify' }, blank('1')],
    ['line breaks kept', { text: 'سطر\nسطر تاني' }, { ...blank('1'), text: 'سطر\nسطر تاني' }],
  ])('reads %s leniently', (_, rec, out) => expect(readLine(rec, 'f')).toEqual(out));

  it('keeps each tab and its code default', () => {
    const { settings, migrated } = readFooter(JSON.stringify({ s: { text: 'لا ترد', align: 'right' } }), null);
    expect(migrated).toBe(false);
    expect(settings.f).toEqual(blank('1'));
    expect(settings.s).toEqual({ ...blank(''), text: 'لا ترد', align: 'right' });
    expect(settings.n).toEqual(blank(''));
  });

  it.each([
    ['damaged current key', '{oops', null, ['', '', '']],
    ['earlier line with text goes to every tab', null, { text: 'شروط', font: 'Tahoma', size: 16, align: 'left' }, ['شروط', 'شروط', 'شروط']],
    ['earlier line without text', null, { text: '', size: 30 }, ['', '', '']],
    ['current key without tabs', '{}', { text: 'قديم' }, ['قديم', 'قديم', 'قديم']],
  ])('migrates: %s', (_, v2, v1, texts) => {
    const { settings, migrated } = readFooter(v2, v1 ? JSON.stringify(v1) : null);
    expect(migrated).toBe(true);
    expect([settings.f.text, settings.s.text, settings.n.text]).toEqual(texts);
    expect([settings.f.code, settings.s.code, settings.n.code]).toEqual(['1', '', '']);
  });

  it('carries the earlier line\'s look to every tab', () => {
    const { settings } = readFooter(null, JSON.stringify({ text: 'شروط', font: 'Tahoma', size: 16, align: 'left' }));
    expect(settings.n).toEqual({ text: 'شروط', font: 'Tahoma, Arial, sans-serif', size: 16, align: 'left', code: '' });
  });

  it('writes the migration at once and every change after it', () => {
    const mem = new Map<string, string>([[FOOTER_V1_KEY, JSON.stringify({ text: 'قديم' })]]);
    const store = createFooterStore({ getItem: (k) => mem.get(k) ?? null, setItem: (k, v) => void mem.set(k, v) });
    let calls = 0;
    store.subscribe(() => calls++);
    expect(store.get().s.text).toBe('قديم');
    expect(JSON.parse(mem.get(FOOTER_KEY)!).n.text).toBe('قديم');
    store.set('s', { text: '' });
    expect(JSON.parse(mem.get(FOOTER_KEY)!).s.text).toBe('');
    expect(calls).toBe(1);
  });

  it('a refused write still changes the page copy', () => {
    const store = createFooterStore({ getItem: () => null, setItem: () => { throw new Error('quota'); } });
    store.set('f', { text: 'x' });
    expect(store.get().f.text).toBe('x');
  });
});
