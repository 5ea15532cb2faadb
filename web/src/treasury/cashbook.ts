// The cashbook editor's rules: what its form holds, when it may save, what it writes.
import { normalizeDigits, takeIds } from '../data/document';
import { CASH_PICK, custodians, pickFields, pickFromRecord, type PaymentPick } from '../data/payment-methods';
import type { Change } from '../data/screen';
import type { CashMovement, Employee, FactoryDoc, Supplier } from '../data/types';
import type { Customer } from '../data/records';
import { recordById } from '../parties/indexes';
import { EXPENSE_CATEGORIES } from './movements';

export type CashKind = 'in' | 'out';

/** The editor's fields as typed. */
export interface CashForm {
  kind: CashKind;
  amount: string;
  /** customer id as text, "other" for a named payer, '' for none chosen */
  cust: string;
  from: string;
  cat: string;
  /** supplier id as text or '' */
  supp: string;
  /** worker id as text or '' */
  emp: string;
  date: string;
  note: string;
  pick: PaymentPick;
}

export const OTHER_PAYER = 'other';
/** Categories whose payment goes to a worker. */
const WORKER_CATEGORIES = ['سلف', 'مرتبات'];

/** The custodian a new movement starts with: "سامح", or the first name when the list has no "سامح". */
export function defaultCustodian(doc: FactoryDoc): string {
  const names = custodians(doc);
  return names.includes('سامح') ? 'سامح' : (names[0] ?? '');
}

export function newCashForm(doc: FactoryDoc, kind: CashKind, today: string): CashForm {
  return { kind, amount: '', cust: '', from: '', cat: 'مورد', supp: '', emp: '', date: today, note: '', pick: { ...CASH_PICK, who: defaultCustodian(doc) } };
}

/** A stored movement read into the editor. */
export function formFromMovement(rec: CashMovement): CashForm {
  const id = (x: unknown) => (x === undefined || x === null || x === '' ? '' : String(x));
  const kind: CashKind = rec.kind === 'in' ? 'in' : 'out';
  const cat = typeof rec.cat === 'string' && (EXPENSE_CATEGORIES as readonly string[]).includes(rec.cat) ? rec.cat : 'أخرى';
  return {
    kind,
    amount: typeof rec.amount === 'number' && Number.isFinite(rec.amount) ? String(rec.amount) : '',
    cust: kind === 'in' ? (rec.custId !== undefined && rec.custId !== null ? id(rec.custId) : OTHER_PAYER) : '',
    from: typeof rec.from === 'string' ? rec.from : '',
    cat: kind === 'out' ? cat : 'مورد',
    supp: kind === 'out' && cat === 'مورد' ? id(rec.suppId) : '',
    emp: kind === 'out' && WORKER_CATEGORIES.includes(cat) ? id(rec.empId) : '',
    date: typeof rec.date === 'string' ? rec.date : '',
    note: typeof rec.note === 'string' ? rec.note : '',
    pick: pickFromRecord(rec),
  };
}

/** An amount as typed: digits of either Arabic range, one decimal point; undefined unless above 0. */
export function cashAmount(typed: string): number | undefined {
  const t = normalizeDigits(String(typed ?? '')).replace(/\u066B/g, '.').trim();
  if (!/^\d*\.?\d*$/.test(t) || t === '' || t === '.') return undefined;
  const n = Number(t);
  return Number.isFinite(n) && n > 0 ? n : undefined;
}

const unarchived = <T extends { arch?: boolean }>(xs: readonly T[] | undefined): T[] => (Array.isArray(xs) ? xs.filter((x) => x && !x.arch) : []);

/**
 * Parties and workers the editor offers: the unarchived customers and suppliers and the workers
 * whose pay is not paused, plus the edited movement's own, so an edit never moves it to another.
 */
export function payerChoices(doc: FactoryDoc, editing?: CashMovement): Customer[] {
  const list = unarchived<Customer>(doc.customers);
  const own = editing?.kind === 'in' ? recordById<Customer>(doc.customers, editing.custId) : undefined;
  return own && !list.includes(own) ? [own, ...list] : list;
}

export function supplierChoices(doc: FactoryDoc, editing?: CashMovement): Supplier[] {
  const list = unarchived<Supplier>(doc.suppliers);
  const own = editing?.kind === 'out' ? recordById<Supplier>(doc.suppliers, editing.suppId) : undefined;
  return own && !list.includes(own) ? [own, ...list] : list;
}

export function workerChoices(doc: FactoryDoc, editing?: CashMovement): Employee[] {
  const list = Array.isArray(doc.employees) ? doc.employees.filter((w) => w && !w.off) : [];
  const own = editing?.kind === 'out' ? recordById<Employee>(doc.employees, editing.empId) : undefined;
  return own && !list.includes(own) ? [own, ...list] : list;
}

/** Whether the worker box shows: a worker's category while there is a worker to offer. */
export function showsWorker(doc: FactoryDoc, form: CashForm, editing?: CashMovement): boolean {
  return form.kind === 'out' && WORKER_CATEGORIES.includes(form.cat) && workerChoices(doc, editing).length > 0;
}

/** "حفظ" is enabled: an amount above 0, a custodian, a date, and the party the kind needs. */
export function canSave(doc: FactoryDoc, form: CashForm, editing?: CashMovement): boolean {
  if (cashAmount(form.amount) === undefined || !form.pick.who || !form.date) return false;
  if (form.kind === 'in') return form.cust === OTHER_PAYER ? form.from.trim() !== '' : form.cust !== '';
  if (form.cat === 'مورد' && !form.supp) return false;
  return !showsWorker(doc, form, editing) || form.emp !== '';
}

/** The stored record the form describes (without id and stamps). */
export function movementFields(doc: FactoryDoc, form: CashForm, editing?: CashMovement): Omit<CashMovement, 'id'> {
  const rec: Omit<CashMovement, 'id'> = { date: form.date, kind: form.kind, amount: cashAmount(form.amount) ?? 0, note: form.note.trim() };
  if (form.kind === 'in') {
    if (form.cust === OTHER_PAYER) rec.from = form.from.trim();
    else rec.custId = Number(form.cust);
  } else {
    rec.cat = form.cat;
    if (form.cat === 'مورد') rec.suppId = Number(form.supp);
    if (showsWorker(doc, form, editing)) rec.empId = Number(form.emp);
  }
  return { ...rec, ...pickFields(form.pick) };
}

/** A new movement with the next id, or an edit that keeps `id`, `by`, `sal` and `planId` and replaces the rest. */
export function saveMovement(form: CashForm, editId?: number): Change {
  return (doc: FactoryDoc): FactoryDoc => {
    const book = Array.isArray(doc.cashbook) ? doc.cashbook : [];
    if (editId === undefined) {
      const { ids, next } = takeIds(doc, 1);
      return { ...doc, cashbook: [...book, { id: ids[0], ...movementFields(doc, form) }], next };
    }
    const at = book.findIndex((c) => c && c.id === editId);
    // gone meanwhile: nothing to write
    if (at < 0) return doc;
    const old = book[at];
    const kept: CashMovement = { id: old.id, ...movementFields(doc, form, old) };
    if (old.by !== undefined) kept.by = old.by;
    if (old.sal !== undefined) kept.sal = old.sal;
    if (old.planId !== undefined) kept.planId = old.planId;
    const cashbook = book.slice();
    cashbook[at] = kept;
    return { ...doc, cashbook };
  };
}

export function deleteMovement(id: number): Change {
  return (doc) => {
    const book = Array.isArray(doc.cashbook) ? doc.cashbook : [];
    const cashbook = book.filter((c) => !(c && c.id === id));
    return cashbook.length === book.length ? doc : { ...doc, cashbook };
  };
}

/** Told under a movement's button when it was deleted meanwhile. */
export const GONE_MESSAGE = 'الحركة دي اتمسحت، مفيش حاجة اتحفظت';

export function movementExists(doc: FactoryDoc, id: number): boolean {
  return recordById(doc.cashbook, id) !== undefined;
}
