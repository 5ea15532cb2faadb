// The factory's colour palettes (`fico`). Pure: which palette a stored number selects.

export interface Palette {
  no: number;
  name: string;
  colour: string;
  light: string;
}

export const PALETTES: readonly Palette[] = [
  { no: 1, name: 'أخضر', colour: '#3f7a55', light: '#dfeadf' },
  { no: 2, name: 'بيج', colour: '#8a7352', light: '#efe6d2' },
  { no: 3, name: 'أزرق سماوي', colour: '#4a7fb8', light: '#dcebf7' },
  { no: 4, name: 'أزرق بحري', colour: '#3d5a80', light: '#dde4ee' },
  { no: 5, name: 'موف وردي', colour: '#8e5a7a', light: '#eddfe8' },
  { no: 6, name: 'نعناعي', colour: '#4f8a78', light: '#dcebe6' },
  { no: 7, name: 'خوخي', colour: '#b9774a', light: '#f6e4d4' },
  { no: 8, name: 'أبيض وأسود', colour: '#1a1a1a', light: '#ececec' },
  { no: 9, name: 'كحلي وذهبي', colour: '#1F2A44', light: '#E8DCC8' },
  { no: 10, name: 'أخضر وذهبي', colour: '#183630', light: '#E3DAC9' },
  { no: 11, name: 'أزرق ملكي', colour: '#0E2F76', light: '#AAC0E1' },
  { no: 12, name: 'كحلي وأبيض', colour: '#14234B', light: '#F4F2EC' },
  { no: 13, name: 'شوكولاتة وكريمي', colour: '#4A2A1C', light: '#EFE4D0' },
  { no: 14, name: 'أسود وأحمر كرزي', colour: '#141414', light: '#F1E4E6' },
  { no: 15, name: 'عنابي وخوخي', colour: '#5A1F3A', light: '#F2E3D6' },
  { no: 16, name: 'زيتوني وكريمي', colour: '#556B2F', light: '#FFFDD0' },
  { no: 17, name: 'ليلي ذهبي', colour: '#C69B3C', light: '#10141D' },
];

/** The palettes offered for choosing. */
export const OFFERED_PALETTES = PALETTES.filter((p) => p.no >= 9);

/** The body class of the palettes that restyle more than the two colours. */
export const PALETTE_CLASSES: Readonly<Record<number, string>> = { 9: 'qv-navgold', 10: 'qv-grngold', 14: 'qv-cherry', 15: 'qv-burg', 17: 'qv-night' };

/** 9 to 17 select their palette; anything else selects 9. */
export function paletteOf(fico: unknown): Palette {
  const n = typeof fico === 'number' ? fico : typeof fico === 'string' && fico.trim() !== '' ? Number(fico) : NaN;
  return OFFERED_PALETTES.find((p) => p.no === n) ?? PALETTES[8];
}
