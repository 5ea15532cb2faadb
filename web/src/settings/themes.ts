// The colour themes a user can be given. Pure.
import type { FactoryDoc } from '../data/types';

export interface ThemeChoice {
  key: string;
  /** shown while the interface is Arabic */
  name: string;
  /** shown while it is English */
  en?: string;
  /** Dark colour (bars) and light colour (background). */
  dark: string;
  light: string;
}

/** The built-in themes in their order; each gets its style sheet from its two colours. */
export const BUILT_IN_THEMES: readonly ThemeChoice[] = [
  { key: 'plum', name: 'برقوقي ملكي / عاجي رخامي', en: 'Royal Plum / Marble Ivory', dark: '#58192a', light: '#ead8c4' },
  { key: 'navy', name: 'كحلي ليلي / رمادي لؤلؤي', en: 'Midnight Navy / Pearl Greige', dark: '#1b2d4e', light: '#c9ae98' },
  { key: 'forest', name: 'أخضر غابات ليلي / جوزي مدخن', en: 'Midnight Forest / Smoked Walnut', dark: '#2b3e22', light: '#623d28' },
  { key: 'obsidian', name: 'أسود سبجي / بلوط طبيعي', en: 'Obsidian Black / Natural Oak', dark: '#1d1d1c', light: '#d19d6e' },
  { key: 'olive', name: 'زيتوني زمردي / بيج شمبانيا', en: 'Emerald Olive / Champagne Beige', dark: '#4b5035', light: '#e8cdb2' },
  { key: 'aub', name: 'باذنجاني ملكي / أبيض', en: 'Royal Aubergine / White', dark: '#301539', light: '#ffffff' },
  { key: 'nvb', name: 'كحلي / بيج', en: 'Navy / Beige', dark: '#14183a', light: '#e6d8c4' },
  { key: 'grb', name: 'أخضر / بيج', en: 'Green / Beige', dark: '#1c3832', light: '#fff2dc' },
  { key: 'cin', name: 'كريمي ونيلي', en: 'Cream & Indigo', dark: '#212842', light: '#F0E7D5' },
  { key: 'lwr', name: 'ليمون وعنابي', en: 'Lemon & Maroon', dark: '#790C12', light: '#FFF7E1' },
  { key: 'vtf', name: 'فانيليا وتوفي', en: 'Vanilla & Toffee', dark: '#755139', light: '#F0EADA' },
  { key: 'esc', name: 'إسبريسو وكريمي', en: 'Espresso & Cream', dark: '#4A2C2A', light: '#F3E6D4' },
  { key: 'wsu', name: 'دخان وكهرماني', en: 'Smoke & Amber', dark: '#944A1F', light: '#EDDCC9' },
  { key: 'cyw', name: 'سيبروس وأبيض', en: 'Cypress & White', dark: '#004643', light: '#FAFAFA' },
  { key: 'ogw', name: 'برتقالي وأخضر', en: 'Orange & Green', dark: '#235451', light: '#FDFBEF' },
  { key: 'fnc', name: 'كحلي وجملي', en: 'Navy & Camel', dark: '#1D2B4A', light: '#F1E6D2' },
  { key: 'fcb', name: 'فحمي وعنابي', en: 'Charcoal & Burgundy', dark: '#34363B', light: '#EDE7E5' },
  { key: 'ftb', name: 'تيل وبيج', en: 'Teal & Beige', dark: '#0F4A4D', light: '#F3EBDD' },
  { key: 'th01', name: 'أسود وأبيض', en: 'Black & White', dark: '#0a0a0a', light: '#ebe2db' },
  { key: 'th02', name: 'كحلي وبيج', en: 'Navy & Beige', dark: '#061b32', light: '#ecd8c3' },
  { key: 'th03', name: 'فحمي ورمادي', en: 'Charcoal & Grey', dark: '#393734', light: '#dddbd9' },
  { key: 'th04', name: 'زيتوني وكريمي', en: 'Olive & Cream', dark: '#4c4326', light: '#efdeca' },
  { key: 'th05', name: 'عنابي وأسود', en: 'Burgundy & Black', dark: '#0e0d0b', light: '#540a10' },
  { key: 'th06', name: 'بني وبيج', en: 'Brown & Beige', dark: '#502c17', light: '#edd9c6' },
  { key: 'th07', name: 'أخضر غامق وكريمي', en: 'Dark Green & Cream', dark: '#072513', light: '#eeddc8' },
  { key: 'th08', name: 'كحلي ورمادي', en: 'Navy & Grey', dark: '#09192c', light: '#dddad8' },
  { key: 'th09', name: 'أخضر غابات وأسود', en: 'Forest Green & Black', dark: '#0e0e0c', light: '#0c2d1b' },
  { key: 'th10', name: 'نبيتي وأبيض', en: 'Maroon & White', dark: '#3a0a10', light: '#ebe2db' },
  { key: 'th11', name: 'أسود وزيتوني', en: 'Black & Olive', dark: '#080808', light: '#4b4128' },
  { key: 'th12', name: 'أزرق وأبيض', en: 'Blue & White', dark: '#04213d', light: '#eee5de' },
  { key: 'th13', name: 'بيج وبني', en: 'Beige & Brown', dark: '#452513', light: '#ebd9c8' },
  { key: 'th14', name: 'رمادي وأسود', en: 'Grey & Black', dark: '#0d0c0a', light: '#443f3b' },
  { key: 'th15', name: 'كحلي وعنابي', en: 'Navy & Burgundy', dark: '#0a1627', light: '#570c12' },
  { key: 'th16', name: 'كريمي وزيتوني', en: 'Cream & Olive', dark: '#54492a', light: '#efddc6' },
  { key: 'th17', name: 'أسود وفحمي', en: 'Black & Charcoal', dark: '#080808', light: '#423f3b' },
  { key: 'th18', name: 'حجري وكحلي', en: 'Stone & Navy', dark: '#0a1626', light: '#e8d9cb' },
  { key: 'th19', name: 'تيل وأبيض', en: 'Teal & White', dark: '#033b4a', light: '#eee5de' },
  { key: 'th20', name: 'شوكولاتة وكريمي', en: 'Chocolate & Cream', dark: '#361d10', light: '#f0dfcb' },
  { key: 'th21', name: 'كحلي وحجري', en: 'Navy & Stone', dark: '#080f18', light: '#ebd8c4' },
  { key: 'th22', name: 'أخضر وأبيض', en: 'Green & White', dark: '#092612', light: '#ebe2da' },
  { key: 'th23', name: 'رمادي وبيج', en: 'Grey & Beige', dark: '#867d76', light: '#ead8c5' },
  { key: 'th24', name: 'أسود وأحمر غامق', en: 'Black & Dark Red', dark: '#070706', light: '#5d0d14' },
  { key: 'th25', name: 'أزرق ورمادي', en: 'Blue & Grey', dark: '#14395a', light: '#423e3a' },
];

const colour = (v: unknown, fallback: string) => (typeof v === 'string' && /^#[0-9a-f]{3,8}$/i.test(v) ? v : fallback);

/** Built-in themes that are not hidden (`hth`), then the factory's own. */
export function availableThemes(doc: FactoryDoc | null): ThemeChoice[] {
  const hidden = new Set(Array.isArray(doc?.hth) ? doc.hth : []);
  const own = (Array.isArray(doc?.cth) ? doc.cth : [])
    .filter((t) => t && typeof t.k === 'string' && t.k)
    .map((t) => ({ key: t.k, name: String(t.n ?? t.k), dark: colour(t.c, '#1F2A44'), light: colour(t.l, '#E8DCC8') }));
  return [...BUILT_IN_THEMES.filter((t) => !hidden.has(t.key)), ...own];
}
