// Customer payments: recording a payment against one invoice as a receipt.
import { normalizeDigits, takeIds } from '../data/document';
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { recordById } from '../parties/indexes';
import { isPaid } from './invoice';
import type { Receipt } from '../data/records';
import { pickFields, type PaymentPick } from '../data/payment-methods';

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
