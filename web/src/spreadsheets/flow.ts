// From a read file to the preview, the confirmed change and its undo; and the blank templates.
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { partyReferenced } from '../parties/parties';
import { findHeader, IMPORT_KINDS, normalizeHeader, sheetItems, type ImportKind, type ParsedItem } from './headers';
import { COLLECTION, importKind, type KindResult } from './kinds';
import { NoInflate, TooLarge, type Sheet } from './read';
import { writeXlsx } from './xlsx';

export const KIND_NAMES: Readonly<Record<ImportKind, string>> = {
  customers: 'العملاء',
  suppliers: 'الموردين',
  types: 'الأصناف',
  cash: 'الخزنة',
  stmt: 'كشف الحساب',
};

/** The sample person of the example rows (a deployment text). */
export const SAMPLE_NAME = 'أحمد محمد';

const TEMPLATE_SHEETS: Readonly<Record<ImportKind, { name: string; rows: string[][] }>> = {
  customers: { name: 'العملاء', rows: [['الاسم', 'التليفون', 'الرصيد'], ['(مثال) ' + SAMPLE_NAME, '01001234567', '1500']] },
  suppliers: { name: 'الموردين', rows: [['الاسم', 'التليفون', 'الرصيد'], ['(مثال) مصنع الكيماويات', '01201234567', '8000']] },
  types: { name: 'الأصناف', rows: [['الاسم', 'القسم', 'الوحدة', 'سعر البيع', 'سعر الشراء', 'الكمية الحالية', 'الكود'], ['(مثال) فوم', '', 'متر مكعب', '2300', '2200', '10', '']] },
  cash: { name: 'الخزنة', rows: [['التاريخ', 'النوع', 'المبلغ', 'العميل', 'المورد', 'التصنيف', 'البيان'], ['(مثال) 2026-11-01', 'قبض', '500', SAMPLE_NAME, '', '', 'دفعة']] },
  stmt: { name: 'كشف حساب', rows: [['الاسم', 'النوع', 'التاريخ', 'البيان', 'مدين', 'دائن'], ['(مثال) ' + SAMPLE_NAME, 'عميل', '2026-10-01', 'فاتورة 1001', '3000', '0']] },
};

/** The blank template of one kind, or of all five: its file name and bytes. */
export function templateFile(kind: ImportKind | 'all'): { name: string; bytes: Uint8Array } {
  const kinds = kind === 'all' ? IMPORT_KINDS : [kind];
  return {
    name: kind === 'all' ? 'قالب-استيراد-كامل.xlsx' : 'قالب-' + TEMPLATE_SHEETS[kind].name + '.xlsx',
    bytes: writeXlsx(kinds.map((k) => TEMPLATE_SHEETS[k])),
  };
}

export const UNREADABLE = 'مقدرتش أقرأ الملف. تأكد إنه إكسيل (xlsx) أو CSV.';
export const NO_INFLATE = 'المتصفح ده مش بيفتح إكسيل. احفظ الملف CSV وجرب تاني.';
export const TOO_LARGE = 'الملف كبير أوي على الاستيراد. قسّمه وجرب تاني.';

/** What a file that could not be read says. */
export function readFailure(e: unknown): string {
  return e instanceof NoInflate ? NO_INFLATE : e instanceof TooLarge ? TOO_LARGE : UNREADABLE;
}

/** A sheet's kind by its name, tried in this order; undefined when no name fits. */
export function kindByName(name: string): ImportKind | undefined {
  const n = normalizeHeader(name);
  const has = (...words: string[]) => words.some((w) => n.includes(w));
  if (has('كشف', 'statement', 'ledger')) return 'stmt';
  if (has('خزن', 'نقد', 'cash', 'safe')) return 'cash';
  if (has('صنف', normalizeHeader('الأصناف'), 'item', 'product', 'منتج')) return 'types';
  if (has('عمل', 'customer', 'client')) return 'customers';
  if (has('مورد', 'suppl', 'vendor')) return 'suppliers';
  return undefined;
}

/** By content: the first of statement, cash and items whose header is found (items also need a unit column). */
function kindByContent(rows: readonly string[][]): ImportKind | undefined {
  for (const k of ['stmt', 'cash', 'types'] as const) {
    const h = findHeader(k, rows);
    if (h && (k !== 'types' || 'unit' in h.map)) return k;
  }
  return undefined;
}

export interface SheetPlan {
  sheet: string;
  kind: ImportKind;
  items: ParsedItem[];
  date1904: boolean;
}

export type Mode = 'all' | ImportKind;

/** The file's sheets as kinds and items, or the message when there is nothing to import. */
export function planFile(sheets: readonly Sheet[], mode: Mode): { plans: SheetPlan[]; note: string } | { error: string } {
  const plans: SheetPlan[] = [];
  const refused: string[] = [];
  const chosen: { sheet: Sheet; kind: ImportKind }[] = [];
  if (mode === 'all') {
    for (const sheet of sheets) {
      const kind = kindByName(sheet.name) ?? kindByContent(sheet.rows);
      if (!kind) refused.push('مقدرتش أعرف الورقة «' + sheet.name + '». سمّيها: العملاء، الموردين، الأصناف، الخزنة أو كشف حساب.');
      else chosen.push({ sheet, kind });
    }
  } else {
    const sheet = sheets.find((s) => (kindByName(s.name) ?? kindByContent(s.rows)) === mode) ?? sheets[0];
    if (sheet) chosen.push({ sheet, kind: mode });
  }
  for (const { sheet, kind } of chosen) {
    const items = sheetItems(kind, sheet.rows);
    if ('error' in items) {
      refused.push('ورقة «' + sheet.name + '»: ' + items.error);
      continue;
    }
    if (items.length) plans.push({ sheet: sheet.name, kind, items, date1904: !!sheet.date1904 });
  }
  if (!plans.length) return { error: refused[0] ?? 'الملف مفيهوش صفوف بيانات.' };
  plans.sort((a, b) => IMPORT_KINDS.indexOf(a.kind) - IMPORT_KINDS.indexOf(b.kind));
  return { plans, note: refused.length ? 'اتجاهلت أوراق: ' + refused.join(' | ') : '' };
}

export interface PlanResult {
  plan: SheetPlan;
  result: KindResult;
}

/** Every plan in kind order over one working copy: each kind sees what the kinds before it add. */
export function runPlans(doc: FactoryDoc, plans: readonly SheetPlan[]): { doc: FactoryDoc; results: PlanResult[] } {
  let work = doc;
  const results: PlanResult[] = [];
  for (const plan of plans) {
    const r = importKind(work, plan.kind, plan.items, plan.date1904);
    work = r.doc;
    results.push({ plan, result: r.result });
  }
  return { doc: work, results };
}

export const addedCount = (results: readonly PlanResult[]) => results.reduce((n, r) => n + r.result.add.length, 0);

/** The heading of a plan in the preview. */
export function planTitle(p: SheetPlan): string {
  return KIND_NAMES[p.kind] + (p.sheet !== KIND_NAMES[p.kind] ? ' (ورقة «' + p.sheet + '»)' : '');
}

/** How an added record is named in "أول المضاف": its name, else its date and note, else its text. */
export function addedLabel(rec: Record<string, unknown>): string {
  if (typeof rec.name === 'string' && rec.name) return rec.name;
  if (typeof rec.note === 'string' && rec.note) return rec.date + ' ' + rec.note;
  return String(rec.text ?? rec.date ?? '');
}

export function firstAdded(result: KindResult): string {
  const names = result.add.slice(0, 4).map(addedLabel);
  return 'أول المضاف: ' + names.join('، ') + (result.add.length > 4 ? '…' : '');
}

export const STATEMENT_WARNING = 'تنبيه: كشف الحساب بيتضاف على رصيد العميل/المورد الحالي. لو استوردت رصيد افتتاحي في ورقة العملاء ونفس الرصيد في الكشف هيتحسب مرتين.';

/** The ids one confirmed import added, per collection. */
export type AddedIds = Partial<Record<(typeof COLLECTION)[ImportKind], number[]>>;

/**
 * The confirm's change: the kinds again over the document of that moment. `onApplied` hears the
 * ids and results of each application (the store may apply the change again after a conflict;
 * the last one counts).
 */
export function confirmChange(plans: readonly SheetPlan[], onApplied: (ids: AddedIds, results: PlanResult[]) => void): Change {
  return (doc) => {
    const { doc: out, results } = runPlans(doc, plans);
    const ids: AddedIds = {};
    for (const r of results) {
      const key = COLLECTION[r.plan.kind];
      (ids[key] ??= []).push(...r.result.add.map((a) => a.id as number));
    }
    onApplied(ids, results);
    return out;
  };
}

/** "تم إضافة …": the counts added per kind, and the skipped and refused rows. */
export function resultLine(results: readonly PlanResult[]): string {
  const byKind = new Map<ImportKind, number>();
  let skipped = 0, refused = 0;
  for (const r of results) {
    byKind.set(r.plan.kind, (byKind.get(r.plan.kind) ?? 0) + r.result.add.length);
    skipped += r.result.skipped.length;
    refused += r.result.refused.length;
  }
  const parts = [...byKind].map(([k, n]) => n + ' ' + KIND_NAMES[k]);
  return 'تم إضافة ' + parts.join('، ') + (skipped ? ' وتخطي ' + skipped + ' موجودين' : '') + (refused ? ' و' + refused + ' فيهم خطأ لم يُضافوا' : '') + '.';
}

/**
 * Undo: the imported cash, statement entries and items go by id; then the imported parties that
 * nothing names any more. `onKept` hears how many parties had to stay.
 */
export function undoChange(ids: AddedIds, onKept: (n: number) => void): Change {
  return (doc) => {
    const drop = (key: 'cashbook' | 'xst' | 'types', d: FactoryDoc): FactoryDoc => {
      const gone = new Set(ids[key] ?? []);
      const before = (d[key] ?? []) as { id: number }[];
      return gone.size ? { ...d, [key]: before.filter((r) => !(r && gone.has(r.id))) } : d;
    };
    let out = drop('types', drop('xst', drop('cashbook', doc)));
    let kept = 0;
    for (const key of ['customers', 'suppliers'] as const) {
      const gone = new Set(ids[key] ?? []);
      if (!gone.size) continue;
      const stays = new Set([...gone].filter((id) => partyReferenced(out, key, id)));
      kept += [...stays].filter((id) => (out[key] as { id: number }[]).some((p) => p && p.id === id)).length;
      const list = out[key] as { id: number }[];
      out = { ...out, [key]: list.filter((p) => !(p && gone.has(p.id) && !stays.has(p.id))) };
    }
    onKept(kept);
    return out;
  };
}

export function undoLine(kept: number): string {
  return 'تم التراجع عن الاستيراد.' + (kept ? ' فضل ' + kept + ' عليهم حركات.' : '');
}
