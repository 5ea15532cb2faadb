// The device's fonts, type size and weights: what the fonts card offers and the rules it writes.
// The reading and the rules are pure; `applyFontSettings` puts them on the page.
import type { SizeCode } from './appearance';

export const FONT_KEY = 'qv-font';
export const SIZE_KEY = 'qv-fsz';
export const WEIGHTS_KEY = 'qv-wts';

export interface FontChoice {
  key: string;
  label: string;
  /** the @fontsource package folder under fonts/ */
  pkg?: string;
}

export const FONTS: readonly FontChoice[] = [
  { key: '', label: 'الافتراضي' },
  { key: 'Cairo', label: 'القاهرة (Cairo)', pkg: 'cairo' },
  { key: 'Tajawal', label: 'تجوّل (Tajawal)', pkg: 'tajawal' },
  { key: 'Almarai', label: 'المراعي (Almarai)', pkg: 'almarai' },
  { key: 'IBM Plex Sans Arabic', label: 'IBM Plex Sans Arabic', pkg: 'ibm-plex-sans-arabic' },
  { key: 'Noto Naskh Arabic', label: 'نسخ (Noto Naskh)', pkg: 'noto-naskh-arabic' },
  { key: 'Amiri', label: 'أميري (Amiri)', pkg: 'amiri' },
  { key: 'Changa', label: 'تشانغا (Changa)', pkg: 'changa' },
  { key: 'El Messiri', label: 'المسيري (El Messiri)', pkg: 'el-messiri' },
  { key: 'Harmattan', label: 'هارماتان (Harmattan)', pkg: 'harmattan' },
  { key: 'Lateef', label: 'لطيف (Lateef)', pkg: 'lateef' },
  { key: 'Lemonada', label: 'ليمونادا (Lemonada)', pkg: 'lemonada' },
  { key: 'Mada', label: 'مدى (Mada)', pkg: 'mada' },
  { key: 'Markazi Text', label: 'مركزي (Markazi Text)', pkg: 'markazi-text' },
  { key: 'Reem Kufi', label: 'ريم كوفي (Reem Kufi)', pkg: 'reem-kufi' },
  { key: 'Scheherazade New', label: 'شهرزاد (Scheherazade New)', pkg: 'scheherazade-new' },
  { key: 'Readex Pro', label: 'Readex Pro', pkg: 'readex-pro' },
  { key: 'Baloo Bhaijaan 2', label: 'بالو بهيجان (Baloo Bhaijaan 2)', pkg: 'baloo-bhaijaan-2' },
  { key: 'Noto Kufi Arabic', label: 'كوفي (Noto Kufi)', pkg: 'noto-kufi-arabic' },
  { key: 'Rubik', label: 'Rubik', pkg: 'rubik' },
  { key: 'Vazirmatn', label: 'وزير (Vazirmatn)', pkg: 'vazirmatn' },
];

export const FONT_SAMPLE = 'فاتورة رقم ١٢٣ · Invoice 4,560.50';

export const WEIGHT_PARTS: readonly { key: string; label: string; now: string; selector: string }[] = [
  { key: 'main', label: 'صف التبويبات الرئيسي', now: 'عريض', selector: '.qv-tab' },
  { key: 'sub', label: 'صف التبويبات الفرعي', now: 'عادي', selector: '.qv-subtab' },
  { key: 'head', label: 'العناوين', now: 'عريض', selector: 'h1, h2, h3, h4, .qv-s-card h3' },
  { key: 'th', label: 'عناوين الجداول', now: 'عريض', selector: 'table:not(.qv-sx-table) th' },
  { key: 'btn', label: 'الأزرار', now: 'عادي', selector: 'button' },
  { key: 'tot', label: 'الإجماليات والصافي', now: 'عريض', selector: '.qv-sh-final, .qv-sh-grid b, .qv-total, .qv-net' },
];

export const WEIGHT_CHOICES: readonly { label: string; weight: number | null }[] = [
  { label: 'الحالي', weight: null },
  { label: 'عادي', weight: 400 },
  { label: 'متوسط', weight: 500 },
  { label: 'عريض', weight: 700 },
];

export function readFont(x: string | null): FontChoice {
  return FONTS.find((f) => f.key === x) ?? FONTS[0];
}

export function readSize(x: string | null): SizeCode {
  return x === 's' || x === 'l' ? x : 'm';
}

export function readWeights(text: string | null): Record<string, number> {
  let v: unknown = null;
  try {
    v = text ? JSON.parse(text) : null;
  } catch {
    v = null;
  }
  const out: Record<string, number> = {};
  if (!v || typeof v !== 'object' || Array.isArray(v)) return out;
  for (const p of WEIGHT_PARTS) {
    const w = (v as Record<string, unknown>)[p.key];
    if (w === 400 || w === 500 || w === 700) out[p.key] = w;
  }
  return out;
}

export function weightCss(weights: Record<string, number>): string {
  return WEIGHT_PARTS.filter((p) => weights[p.key]).map((p) => `${p.selector} { font-weight: ${weights[p.key]} !important; }`).join('\n');
}

export function fontCss(f: FontChoice): string {
  if (!f.key) return '';
  const family = `'${f.key}', 'Noto Sans Arabic', 'Ubuntu', sans-serif`;
  return `body, button, input, select, textarea, h1, h2, h3, h4, table { font-family: ${family} !important; }\n:root { --qv-font: ${family}; }`;
}

/** Where a font's two style sheets are served. */
export function fontSheets(f: FontChoice): string[] {
  return f.pkg ? [`fonts/${f.pkg}/arabic-400.css`, `fonts/${f.pkg}/latin-400.css`] : [];
}
