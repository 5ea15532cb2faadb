// The sections that the owner can clear whole, what each counts, what blocks it, what it empties.
import type { FactoryDoc } from '../data/types';

type Rec = Record<string, unknown>;

export type SectionKey = 'invoices' | 'quotes' | 'purchases' | 'rets' | 'cashbook' | 'employees' | 'customers' | 'suppliers' | 'types';

export interface Section {
  key: SectionKey;
  name: string;
  /** the button reads "حذف كل " + this */
  button: string;
  /** the confirmation's word for its records */
  what: string;
}

export const SECTIONS: readonly Section[] = [
  { key: 'invoices', name: 'الفواتير', button: 'الفواتير', what: 'فاتورة (وكل الدفعات المسجلة عليها)' },
  { key: 'quotes', name: 'بيانات البيع (عروض الأسعار)', button: 'عروض الأسعار', what: 'بيان بيع' },
  { key: 'purchases', name: 'فواتير الشراء من الموردين', button: 'فواتير الشراء من الموردين', what: 'فاتورة شراء (ومعاها دفعات الموردين)' },
  { key: 'rets', name: 'المرتجعات', button: 'المرتجعات', what: 'مرتجع' },
  { key: 'cashbook', name: 'الخزنة', button: 'الخزنة', what: 'حركة خزنة' },
  { key: 'employees', name: 'العاملين', button: 'العاملين', what: 'عامل (ومعاهم الحضور والسلف)' },
  { key: 'customers', name: 'العملاء', button: 'العملاء', what: 'عميل (وكشوف حسابهم)' },
  { key: 'suppliers', name: 'الموردين', button: 'الموردين', what: 'مورد (وكشوف حسابهم)' },
  { key: 'types', name: 'الأصناف', button: 'الأصناف', what: 'صنف (ومعاه كمية الجرد المحفوظة)' },
];

const list = (doc: FactoryDoc, key: string): Rec[] => {
  const v = doc[key];
  return Array.isArray(v) ? (v as Rec[]) : [];
};
const has = (v: unknown) => v !== undefined && v !== null && v !== '';

export function sectionCount(doc: FactoryDoc, key: SectionKey): number {
  if (key === 'purchases') return list(doc, 'purchases').length + list(doc, 'payouts').length;
  return list(doc, key).length;
}

/** Names of the sections whose records still name this one's, in the order they are shown. */
export function sectionBlockers(doc: FactoryDoc, key: SectionKey): string[] {
  const out: string[] = [];
  const cashNames = (field: string) => list(doc, 'cashbook').some((c) => c && has(c[field]));
  if (key === 'customers') {
    if (list(doc, 'invoices').length) out.push('الفواتير');
    if (list(doc, 'quotes').length) out.push('بيانات البيع');
    if (list(doc, 'rets').length) out.push('المرتجعات');
    if (cashNames('custId')) out.push('الخزنة');
  } else if (key === 'suppliers') {
    if (list(doc, 'purchases').length || list(doc, 'payouts').length) out.push('فواتير الشراء');
    if (list(doc, 'rets').length) out.push('المرتجعات');
    if (cashNames('suppId')) out.push('الخزنة');
  }
  return out;
}

export const blockedText = (blockers: string[]): string =>
  'مش هينفع الحذف دلوقتي: لسه فيه بيانات مرتبطة في (' + blockers.join('، ') + '). امسحها الأول.';

const EMPTIES: Record<SectionKey, string[]> = {
  invoices: ['invoices', 'receipts', 'fixes'],
  quotes: ['quotes'],
  purchases: ['purchases', 'payouts'],
  rets: ['rets'],
  cashbook: ['cashbook'],
  // Advances belong to the workers as much as their attendance does: they go with them.
  employees: ['employees', 'attendance', 'advances', 'advplan', 'advded'],
  customers: ['customers', 'mdisc'],
  suppliers: ['suppliers'],
  types: ['types'],
};

/** The section's clearing: its collections emptied, and the statement entries it owns. */
export function clearSection(doc: FactoryDoc, key: SectionKey): FactoryDoc {
  const next: FactoryDoc = { ...doc };
  for (const coll of EMPTIES[key]) if (Array.isArray(doc[coll]) && (doc[coll] as unknown[]).length) next[coll] = [];
  const entries = list(doc, 'xst');
  const drop =
    key === 'rets' ? (x: Rec) => has(x.ret) : key === 'customers' ? (x: Rec) => x.kind === 'customers' : key === 'suppliers' ? (x: Rec) => x.kind === 'suppliers' : null;
  if (drop && entries.some((x) => x && drop(x))) next.xst = entries.filter((x) => !(x && drop(x))) as unknown as FactoryDoc['xst'];
  return next;
}

export const confirmText = (s: Section, count: number): string =>
  'هتمسح ' + count + ' ' + s.what + ' نهائيًا من البرنامج. هينزل ملف نسخة احتياطية الأول. اكتب كلمة «حذف» للتأكيد:';

export const deletedText = (s: Section, count: number, file: string): string =>
  '✓ اتمسح قسم ' + s.name + ' (' + count + '). نزل ملف نسخة قبل الحذف: ' + file + ' ، احتفظ بيه. تقدر ترجّع منه من «دمج بيانات من نسخة أخرى».';
