// Section sizes (`ui2`) and the customer card's sizes (`ui`): ranges, reading and the scoped
// style rules. Pure.

export const SECTIONS = ['العملاء', 'الموردين', 'الخزنة', 'قائمة الدخل', 'العاملين', 'الأصناف', 'المخزن', 'نسخ احتياطي', 'المستخدمين', 'الإعدادات'] as const;

export interface SizeSpec {
  key: string;
  label: string;
  def: number;
  min: number;
  max: number;
}

export const SECTION_SIZES: readonly SizeSpec[] = [
  { key: 'head', label: 'حجم العناوين والأسماء', def: 15, min: 10, max: 26 },
  { key: 'text', label: 'حجم النصوص', def: 14, min: 9, max: 22 },
  { key: 'btn', label: 'حجم خط الأزرار', def: 14, min: 9, max: 22 },
  { key: 'btnH', label: 'ارتفاع الأزرار', def: 34, min: 24, max: 60 },
  { key: 'fld', label: 'حجم خط الحقول', def: 14, min: 9, max: 22 },
  { key: 'fldH', label: 'ارتفاع الحقول', def: 38, min: 24, max: 60 },
  { key: 'card', label: 'المسافة جوه الكروت', def: 10, min: 0, max: 24 },
];
export const HEAD_COLOUR = { key: 'hcol', label: 'لون العناوين', def: '#2a1c14' };

/** The customer card's sizes (`ui`), grouped as the editor shows them. */
export const CUSTOMER_GROUPS: readonly { title: string; sizes: readonly SizeSpec[]; colour?: { key: string; label: string; def: string }; toggle?: { key: string; label: string; def: boolean } }[] = [
  { title: 'كلمة «الفواتير»', sizes: [{ key: 'invSize', label: 'حجم الكلمة', def: 12, min: 8, max: 28 }], colour: { key: 'invColor', label: 'لون الكلمة', def: '#2a1c14' }, toggle: { key: 'invOpen', label: 'قائمة الفواتير تكون مفتوحة دايمًا', def: false } },
  {
    title: 'مربعات الفواتير',
    sizes: [
      { key: 'boxSize', label: 'حجم الخط', def: 14, min: 10, max: 22 },
      { key: 'boxPad', label: 'المسافة جوه المربع', def: 5, min: 0, max: 16 },
      { key: 'boxGap', label: 'المسافة بين المربعات', def: 4, min: 0, max: 16 },
    ],
    toggle: { key: 'boxBorder', label: 'إظهار إطار ولون المربع', def: true },
  },
  {
    title: 'تبويبات العميل (البيانات | الخصم ...)',
    sizes: [
      { key: 'tabSize', label: 'حجم الخط', def: 14, min: 10, max: 22 },
      { key: 'tabH', label: 'ارتفاع التبويب', def: 30, min: 24, max: 56 },
    ],
  },
  { title: '', sizes: [{ key: 'gapTop', label: 'المسافة تحت اسم العميل', def: 0, min: 0, max: 24 }] },
];

const isRecord = (x: unknown): x is Record<string, unknown> => !!x && typeof x === 'object' && !Array.isArray(x);
const colour = (x: unknown) => (typeof x === 'string' && /^#[0-9a-fA-F]{6}$/.test(x) ? x : undefined);

/** A stored size within its range, or undefined when unset or unreadable. */
export function sizeOf(rec: unknown, size: SizeSpec): number | undefined {
  const v = isRecord(rec) ? rec[size.key] : undefined;
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? Math.min(size.max, Math.max(size.min, Math.round(n))) : undefined;
}

export function sectionValues(ui2: unknown, section: string): Record<string, unknown> {
  const all = isRecord(ui2) ? ui2 : {};
  return isRecord(all[section]) ? (all[section] as Record<string, unknown>) : {};
}

/** One press of − or + within the range, from the stored value or the default. */
export function stepSize(rec: unknown, size: SizeSpec, by: 1 | -1): number {
  return Math.min(size.max, Math.max(size.min, (sizeOf(rec, size) ?? size.def) + by));
}

/** CSS selector of a section's elements: the frame marks them with `data-section`. */
const scope = (section: string) => `[data-section="${section.replace(/["\\]/g, '')}"]`;

/**
 * Rules for the set values only, each scoped to its section; the settings tab's inner sub-tabs
 * carry their own section mark, which is more specific and so wins over الإعدادات.
 */
export function sectionCss(ui2: unknown): string {
  const out: string[] = [];
  // الإعدادات first: a sub-tab inside it (المستخدمين, نسخ احتياطي) comes later and wins.
  const order = ['الإعدادات', ...SECTIONS.filter((s) => s !== 'الإعدادات')];
  for (const section of order) {
    const v = sectionValues(ui2, section);
    const s = scope(section);
    const px = (k: string) => {
      const size = SECTION_SIZES.find((x) => x.key === k)!;
      return sizeOf(v, size);
    };
    const head = px('head'), text = px('text'), btn = px('btn'), btnH = px('btnH'), fld = px('fld'), fldH = px('fldH'), card = px('card');
    const hcol = colour(v.hcol);
    if (head !== undefined || hcol) out.push(`${s} h2, ${s} h3, ${s} h4, ${s} .qv-name { ${head !== undefined ? `font-size: ${head}px;` : ''}${hcol ? ` color: ${hcol};` : ''} }`);
    if (text !== undefined) out.push(`${s} { font-size: ${text}px; }`);
    if (btn !== undefined || btnH !== undefined) out.push(`${s} button { ${btn !== undefined ? `font-size: ${btn}px;` : ''}${btnH !== undefined ? ` min-height: ${btnH}px;` : ''} }`);
    if (fld !== undefined || fldH !== undefined) out.push(`${s} input, ${s} select, ${s} textarea { ${fld !== undefined ? `font-size: ${fld}px;` : ''}${fldH !== undefined ? ` min-height: ${fldH}px;` : ''} }`);
    if (card !== undefined) out.push(`${s} .qv-s-card, ${s} .qv-card { padding: ${card}px; }`);
  }
  return out.join('\n');
}
