// The payment-method picker's state and the fields it stores on every record that moves money
// (invoices, receipts, purchases, cashbook), and the factory's custodians.
import type { FactoryDoc } from './types';
import type { PaymentFields } from './records';

export type PaymentMethod = 'cash' | 'voda' | 'insta' | 'cheque';

/** The method buttons in their order; cash is what a record without `pm` holds. */
export const PAYMENT_METHODS: readonly { key: PaymentMethod; label: string; title?: string }[] = [
  { key: 'cash', label: 'نقدي', title: 'فلوس في الخزنة' },
  { key: 'voda', label: 'كاش' },
  { key: 'insta', label: 'إنستا باي' },
  { key: 'cheque', label: 'شيك' },
];

/** Custodians while the factory has not named its own. */
export const DEFAULT_CUSTODIANS: readonly string[] = ['سامح', 'ناجي', 'رامي', 'أخرى'];

const custodianCache = new WeakMap<readonly unknown[], readonly string[]>();

/**
 * The factory's custodians, or the default list while `whos` is absent or empty. A damaged list
 * reads clean: entries that are not text or are blank are skipped, a repeated name counts once.
 * The same list comes back while `whos` is the same array.
 */
export function custodians(doc: FactoryDoc): readonly string[] {
  const whos: unknown = doc.whos;
  if (!Array.isArray(whos)) return DEFAULT_CUSTODIANS;
  let list = custodianCache.get(whos);
  if (!list) {
    list = [...new Set(whos.filter((w): w is string => typeof w === 'string' && w.trim() !== ''))];
    custodianCache.set(whos, list);
  }
  return list.length ? list : DEFAULT_CUSTODIANS;
}

/** What the picker holds; cheque number and due date are kept while another method is shown. */
export interface PaymentPick {
  method: PaymentMethod;
  /** '' = no custodian */
  who: string;
  chq: string;
  due: string;
}

export const CASH_PICK: PaymentPick = { method: 'cash', who: '', chq: '', due: '' };

export function chooseMethod(pick: PaymentPick, method: PaymentMethod): PaymentPick {
  return { ...pick, method };
}

/**
 * Pressing a custodian chooses it; pressing the chosen one again clears the choice, unless the
 * form needs a custodian, where it stays chosen.
 */
export function pressCustodian(pick: PaymentPick, name: string, required = false): PaymentPick {
  if (pick.who === name) return required ? pick : { ...pick, who: '' };
  return { ...pick, who: name };
}

/** The stored fields: each only when set, cheque details only with a cheque. */
export function pickFields(pick: PaymentPick): PaymentFields {
  const out: PaymentFields = {};
  if (pick.who) out.who = pick.who;
  if (pick.method !== 'cash') out.pm = pick.method;
  if (pick.method === 'cheque') {
    const chq = pick.chq.trim();
    if (chq) out.chq = chq;
    if (pick.due) out.due = pick.due;
  }
  return out;
}

/** A stored record read back into the picker: missing = cash, no custodian, empty. */
export function pickFromRecord(rec: PaymentFields | undefined): PaymentPick {
  const pm = rec?.pm;
  const method: PaymentMethod = pm === 'voda' || pm === 'insta' || pm === 'cheque' ? pm : 'cash';
  const text = (x: unknown) => (typeof x === 'string' ? x : '');
  return { method, who: text(rec?.who), chq: text(rec?.chq), due: text(rec?.due) };
}
