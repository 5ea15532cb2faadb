// Customer payments: the payment-method picker's state and the fields it stores on every record
// that moves money, and recording a payment against one invoice as a receipt.
import { normalizeDigits, takeIds } from '../data/document';
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { recordById } from './indexes';
import { isPaid } from './invoice';
import type { PaymentFields, Receipt } from './records';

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

/** The factory's custodians, or the default list while `whos` is absent or empty. */
export function custodians(doc: FactoryDoc): readonly string[] {
  const list = Array.isArray(doc.whos) ? doc.whos.filter((w): w is string => typeof w === 'string' && w !== '') : [];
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

/** The payment amount as typed, or undefined when it is not a number above 0. */
export function paymentAmount(text: string): number | undefined {
  const t = normalizeDigits(String(text ?? '')).replace(/\u066B/g, '.').trim();
  if (!t) return undefined;
  const n = Number(t);
  return Number.isFinite(n) && n > 0 ? n : undefined;
}

/**
 * "تسجيل دفعة": appends a receipt against the invoice, or undefined when the amount is to be
 * ignored. There is no upper bound: a larger payment leaves the invoice paid with a negative
 * remainder. An invoice that is gone or already paid when the change runs is left alone, so a
 * second press on a stale card records nothing.
 */
export function recordPayment(invId: number, amountText: string, pick: PaymentPick, today: string): Change | undefined {
  const amount = paymentAmount(amountText);
  if (amount === undefined) return undefined;
  return (doc: FactoryDoc): FactoryDoc => {
    const inv = recordById(doc.invoices, invId);
    if (!inv || isPaid(doc, inv)) return doc;
    const { ids, next } = takeIds(doc, 1);
    const receipt: Receipt = { id: ids[0], invId: inv.id, amount, date: today, ...pickFields(pick) };
    const receipts = Array.isArray(doc.receipts) ? doc.receipts : [];
    return { ...doc, receipts: [...receipts, receipt], next };
  };
}
