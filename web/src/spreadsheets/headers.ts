// Recognising a sheet's header row and its columns, in Arabic or English wording.

export type ImportKind = 'customers' | 'suppliers' | 'types' | 'cash' | 'stmt';
/** Kinds in the order they are processed: parties first, so cash and statement rows can name them. */
export const IMPORT_KINDS: readonly ImportKind[] = ['customers', 'suppliers', 'types', 'cash', 'stmt'];

const PHONE = ['التليفون', 'الموبايل', 'الهاتف', 'رقم التليفون', 'رقم الموبايل', 'تليفون', 'موبايل', 'محمول', 'phone', 'mobile', 'tel'];
const BAL = ['الرصيد', 'رصيد', 'الرصيد الافتتاحي', 'رصيد افتتاحي', 'balance', 'opening'];

/** Each kind's fields in order, with the header texts they accept. */
export const FIELDS: Readonly<Record<ImportKind, readonly (readonly [string, readonly string[]])[]>> = {
  customers: [
    ['name', ['الاسم', 'اسم العميل', 'العميل', 'name', 'customer']],
    ['phone', PHONE],
    ['bal', BAL],
  ],
  suppliers: [
    ['name', ['الاسم', 'اسم المورد', 'المورد', 'name', 'supplier']],
    ['phone', PHONE],
    ['bal', BAL],
  ],
  types: [
    ['name', ['الاسم', 'اسم الصنف', 'الصنف', 'name', 'item', 'product']],
    ['cat', ['القسم', 'الفئة', 'category']],
    ['unit', ['الوحدة', 'unit']],
    ['price', ['سعر البيع', 'سعر', 'البيع', 'price']],
    ['buy', ['سعر الشراء', 'الشراء', 'cost', 'buy']],
    ['qty', ['الكمية الحالية', 'الكمية', 'الرصيد', 'qty', 'quantity', 'stock']],
    ['code', ['الكود', 'كود', 'code']],
  ],
  cash: [
    ['date', ['التاريخ', 'تاريخ', 'date']],
    ['kind', ['النوع', 'نوع الحركة', 'الحركة', 'نوع', 'type']],
    ['amount', ['المبلغ', 'مبلغ', 'القيمة', 'amount', 'value']],
    ['in', ['وارد', 'قبض', 'ايراد', 'داخل', 'مقبوضات', 'in', 'income', 'receipt']],
    ['out', ['منصرف', 'صرف', 'مصروف', 'مصروفات', 'خارج', 'مدفوعات', 'out', 'expense', 'payment']],
    ['cust', ['العميل', 'اسم العميل', 'customer']],
    ['supp', ['المورد', 'اسم المورد', 'supplier']],
    ['cat', ['التصنيف', 'البند', 'الفئة', 'category']],
    ['from', ['المصدر', 'من', 'from']],
    ['note', ['البيان', 'ملاحظات', 'ملاحظة', 'التفاصيل', 'الوصف', 'note', 'notes', 'description']],
  ],
  stmt: [
    ['party', ['الاسم', 'اسم العميل', 'اسم المورد', 'العميل', 'المورد', 'الطرف', 'الحساب', 'اسم الحساب', 'name', 'account', 'party']],
    ['ptype', ['النوع', 'نوع الحساب', 'نوع الطرف', 'type']],
    ['date', ['التاريخ', 'تاريخ', 'date']],
    ['text', ['البيان', 'التفاصيل', 'ملاحظات', 'الوصف', 'description', 'note']],
    ['debit', ['مدين', 'عليه', 'debit', 'dr']],
    ['credit', ['دائن', 'له', 'credit', 'cr']],
  ],
};

/** A header text as compared: digits, spacing, case, letter forms, marks, remarks, colons, "ال". */
export function normalizeHeader(text: unknown): string {
  let t = String(text ?? '').replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660)).replace(/[\u06F0-\u06F9]/g, (d) => String(d.charCodeAt(0) - 0x06f0));
  t = t.trim().replace(/\s+/g, ' ').toLowerCase();
  t = t.replace(/[أإآٱ]/g, 'ا').replace(/ى/g, 'ي').replace(/ة/g, 'ه').replace(/[\u064B-\u0652\u0640]/g, '');
  const paren = t.indexOf('(');
  if (paren >= 0) t = t.slice(0, paren);
  t = t.replace(/[:\uFF1A]/g, '');
  t = t.trim();
  if (t.startsWith('ال')) t = t.slice(2);
  return t.trim();
}

const SYNONYMS: Readonly<Record<ImportKind, readonly (readonly [string, readonly string[]])[]>> = Object.fromEntries(
  IMPORT_KINDS.map((k) => [k, FIELDS[k].map(([f, words]) => [f, words.map(normalizeHeader)] as const)]),
) as unknown as Record<ImportKind, readonly (readonly [string, readonly string[]])[]>;

export type ColumnMap = Record<string, number>;

/** Fields to columns: exact header matches first, then headers holding a synonym of 4 letters or more. */
export function mapColumns(kind: ImportKind, row: readonly string[]): ColumnMap {
  const heads = row.map(normalizeHeader);
  const taken = new Set<number>();
  const map: ColumnMap = {};
  for (const [field, words] of SYNONYMS[kind]) {
    const col = heads.findIndex((h, i) => !taken.has(i) && h !== '' && words.includes(h));
    if (col >= 0) {
      map[field] = col;
      taken.add(col);
    }
  }
  for (const [field, words] of SYNONYMS[kind]) {
    if (field in map) continue;
    const long = words.filter((w) => w.length >= 4);
    const col = heads.findIndex((h, i) => !taken.has(i) && long.some((w) => h.includes(w)));
    if (col >= 0) {
      map[field] = col;
      taken.add(col);
    }
  }
  return map;
}

export function isComplete(kind: ImportKind, map: ColumnMap): boolean {
  const has = (f: string) => f in map;
  if (kind === 'cash') return has('date') && (has('amount') || has('in') || has('out'));
  if (kind === 'stmt') return has('party') && has('date') && (has('debit') || has('credit'));
  return has('name');
}

export const HEADER_MESSAGES: Readonly<Record<ImportKind, string>> = {
  customers: 'مش لاقي صف العناوين (لازم عمود «الاسم»). حمّل القالب.',
  suppliers: 'مش لاقي صف العناوين (لازم عمود «الاسم»). حمّل القالب.',
  types: 'مش لاقي صف العناوين (لازم عمود «الاسم»). حمّل القالب.',
  cash: 'مش لاقي عناوين الخزنة (لازم التاريخ + المبلغ أو وارد/منصرف). حمّل القالب.',
  stmt: 'مش لاقي عناوين كشف الحساب (لازم الاسم + التاريخ + مدين/دائن). حمّل القالب.',
};

/** A row of the sheet as the kind's fields, with its row number in the sheet. */
export interface ParsedItem {
  row: number;
  f: Record<string, string>;
}

/** The header row among the first 12 rows, or undefined. */
export function findHeader(kind: ImportKind, rows: readonly string[][]): { at: number; map: ColumnMap } | undefined {
  for (let i = 0; i < Math.min(12, rows.length); i++) {
    const map = mapColumns(kind, rows[i] ?? []);
    if (isComplete(kind, map)) return { at: i, map };
  }
  return undefined;
}

/**
 * An example row: its name (or party, else date) is the word مثال, alone or after "(" — a real
 * customer "مثالي للمفروشات" is no example.
 */
export function isExample(text: string): boolean {
  return /^\(?\s*مثال(?![\u0621-\u064A])/.test(text.trim());
}

/** The rows after the header as items; blank rows and example rows left out. */
export function sheetItems(kind: ImportKind, rows: readonly string[][]): ParsedItem[] | { error: string } {
  const header = findHeader(kind, rows);
  if (!header) return { error: HEADER_MESSAGES[kind] };
  const fields = FIELDS[kind].map(([f]) => f);
  const out: ParsedItem[] = [];
  for (let i = header.at + 1; i < rows.length; i++) {
    const row = rows[i] ?? [];
    const f: Record<string, string> = Object.create(null);
    let any = false;
    for (const field of fields) {
      const col = header.map[field];
      const v = col === undefined ? '' : String(row[col] ?? '').trim();
      f[field] = v;
      if (v) any = true;
    }
    if (!any) continue;
    const lead = kind === 'stmt' ? f.party : kind === 'cash' ? f.date : f.name;
    if (isExample(lead || f.date || '')) continue;
    out.push({ row: i + 1, f });
  }
  return out;
}
