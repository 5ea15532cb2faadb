// The custodian list's editor: rename everywhere, add, and delete only a name nothing holds.
import { custodians } from '../data/payment-methods';
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import type { Openings } from './openings';

export const DUPLICATE_NAME = 'الاسم موجود بالفعل';
export const NAME_IN_USE = 'لا يمكن حذف اسم عليه حركات، غيّر اسمه بدلاً من ذلك';

/** The collections whose records name a custodian in `who`. */
const MONEY_COLLECTIONS = ['invoices', 'receipts', 'purchases', 'payouts', 'cashbook'] as const;

export type CustodianEdit = { change: Change } | { refused: string } | null;

/** Whether any money record names this custodian. */
export function custodianInUse(doc: FactoryDoc, name: string): boolean {
  return MONEY_COLLECTIONS.some((k) => Array.isArray(doc[k]) && (doc[k] as { who?: unknown }[]).some((r) => r && r.who === name));
}

/** Renames in the list and in every money record; the whole list is written, defaults included. */
export function renameCustodian(doc: FactoryDoc, from: string, typed: string): CustodianEdit {
  const to = typed.trim();
  if (!to || to === from) return null;
  const names = custodians(doc);
  if (names.includes(to)) return { refused: DUPLICATE_NAME };
  if (!names.includes(from)) return null;
  return {
    change: (d) => {
      const list = custodians(d);
      if (!list.includes(from) || list.includes(to)) return d;
      const out: FactoryDoc = { ...d, whos: list.map((n) => (n === from ? to : n)) };
      for (const k of MONEY_COLLECTIONS) {
        const records = d[k] as { who?: unknown }[] | undefined;
        if (!Array.isArray(records) || !records.some((r) => r && r.who === from)) continue;
        (out as Record<string, unknown>)[k] = records.map((r) => (r && r.who === from ? { ...r, who: to } : r));
      }
      return out;
    },
  };
}

export function addCustodian(doc: FactoryDoc, typed: string): CustodianEdit {
  const name = typed.trim();
  if (!name) return null;
  if (custodians(doc).includes(name)) return { refused: DUPLICATE_NAME };
  return { change: (d) => (custodians(d).includes(name) ? d : { ...d, whos: [...custodians(d), name] }) };
}

/**
 * Deleting is ignored for the last name and refused for a name that money records or this
 * device's opening balances still hold: either would drop money out of every row.
 */
export function deleteCustodian(doc: FactoryDoc, name: string, openings: Openings): CustodianEdit {
  const names = custodians(doc);
  if (names.length <= 1 || !names.includes(name)) return null;
  if (custodianInUse(doc, name) || openings.has(name)) return { refused: NAME_IN_USE };
  return {
    change: (d) => {
      const list = custodians(d);
      if (list.length <= 1 || custodianInUse(d, name)) return d;
      return { ...d, whos: list.filter((n) => n !== name) };
    },
  };
}
