// The ledger of one customer or supplier: which records move the balance, by how much, and in
// which order. Balances are folded over this very list, so the register, the invoice editor's
// previous balance and the statement of account always arrive at the same figure.
import type { CashMovement, FactoryDoc, Payout, Purchase } from '../data/types';
import {
  activeDiscountsByCustomer,
  cashInByCustomer,
  cashOutBySupplier,
  customerEntries,
  invoicesByCustomer,
  payoutsBySupplier,
  purchasesBySupplier,
  receiptsByInvoice,
  recordById,
  supplierEntries,
} from './indexes';
import { invoiceTotal, num } from '../sales/invoice';
import type { Invoice, MonthlyDiscount, Receipt, StatementEntry } from '../data/records';

export type Side = 'customers' | 'suppliers';

export type LedgerSource =
  | 'opening'
  | 'invoice'
  | 'down'
  | 'receipt'
  | 'cash'
  | 'entry'
  | 'mdisc'
  | 'purchase'
  | 'paid'
  | 'payout';

/** One ledger line before texts are put on it (the statement words them). */
export interface LedgerEntry {
  date: string;
  /** order among lines of one date: the record id (+ 0.1 for a down payment), −1 for the opening */
  key: number;
  debit: number;
  credit: number;
  src: LedgerSource;
  side: Side;
  /** the record the line comes from; for an invoice's down payment, the invoice */
  rec?: Invoice | Receipt | CashMovement | StatementEntry | MonthlyDiscount | Purchase | Payout;
  /** the invoice of invoice, down-payment and receipt lines */
  inv?: Invoice;
  /** a partner's line in a merged ledger: debit and credit exchanged */
  mirrored?: boolean;
}

/** A customer or a supplier: the fields the ledger reads. */
export interface LedgerParty {
  id: number;
  opening?: unknown;
  link?: unknown;
}

export interface LedgerOptions {
  /** date of the opening line when the ledger has no other line */
  today?: string;
  /** leave this invoice (with its down payment and receipts) out: the editor's previous balance */
  exceptInvoice?: number;
}

const text = (x: unknown): string => (typeof x === 'string' ? x : '');

function byDateThenKey(a: LedgerEntry, b: LedgerEntry): number {
  if (a.date !== b.date) return a.date < b.date ? -1 : 1;
  return a.key - b.key;
}

function customerLines(doc: FactoryDoc, id: number, out: LedgerEntry[], except?: number): void {
  const side: Side = 'customers';
  const receipts = receiptsByInvoice(doc.receipts);
  for (const inv of invoicesByCustomer(doc.invoices).get(id) ?? []) {
    if (except !== undefined && Number(inv.id) === except) continue;
    const date = text(inv.date);
    out.push({ date, key: num(inv.id), debit: invoiceTotal(inv), credit: 0, src: 'invoice', side, rec: inv, inv });
    const down = num(inv.down);
    if (down > 0) out.push({ date, key: num(inv.id) + 0.1, debit: 0, credit: down, src: 'down', side, rec: inv, inv });
    for (const r of receipts.get(Number(inv.id)) ?? []) {
      out.push({ date: text(r.date), key: num(r.id), debit: 0, credit: num(r.amount), src: 'receipt', side, rec: r, inv });
    }
  }
  for (const c of cashInByCustomer(doc.cashbook).get(id) ?? []) {
    out.push({ date: text(c.date), key: num(c.id), debit: 0, credit: num(c.amount), src: 'cash', side, rec: c });
  }
  for (const x of customerEntries(doc.xst).get(id) ?? []) {
    out.push({ date: text(x.date), key: num(x.id), debit: num(x.debit), credit: num(x.credit), src: 'entry', side, rec: x });
  }
  for (const d of activeDiscountsByCustomer(doc.mdisc).get(id) ?? []) {
    out.push({ date: text(d.date), key: num(d.id), debit: 0, credit: num(d.amount), src: 'mdisc', side, rec: d });
  }
}

function supplierLines(doc: FactoryDoc, id: number, out: LedgerEntry[]): void {
  const side: Side = 'suppliers';
  for (const c of cashOutBySupplier(doc.cashbook).get(id) ?? []) {
    out.push({ date: text(c.date), key: num(c.id), debit: 0, credit: num(c.amount), src: 'cash', side, rec: c });
  }
  for (const p of purchasesBySupplier(doc.purchases).get(id) ?? []) {
    const date = text(p.date);
    out.push({ date, key: num(p.id), debit: num(p.amount), credit: 0, src: 'purchase', side, rec: p });
    const paid = num(p.paid);
    if (paid) out.push({ date, key: num(p.id) + 0.1, debit: 0, credit: paid, src: 'paid', side, rec: p });
  }
  for (const p of payoutsBySupplier(doc.payouts).get(id) ?? []) {
    out.push({ date: text(p.date), key: num(p.id), debit: 0, credit: num(p.amount), src: 'payout', side, rec: p });
  }
  for (const x of supplierEntries(doc.xst).get(id) ?? []) {
    out.push({ date: text(x.date), key: num(x.id), debit: num(x.debit), credit: num(x.credit), src: 'entry', side, rec: x });
  }
}

/** The lines of one party in ledger order, its opening balance first when it has one. */
export function ledgerEntries(doc: FactoryDoc, side: Side, party: LedgerParty, opts: LedgerOptions = {}): LedgerEntry[] {
  const out: LedgerEntry[] = [];
  const id = Number(party.id);
  if (side === 'customers') customerLines(doc, id, out, opts.exceptInvoice);
  else supplierLines(doc, id, out);
  out.sort(byDateThenKey);
  const opening = num(party.opening);
  if (opening !== 0) {
    const date = out.length ? out[0].date : (opts.today ?? '');
    out.unshift({ date, key: -1, debit: opening, credit: 0, src: 'opening', side });
  }
  return out;
}

export function otherSide(side: Side): Side {
  return side === 'customers' ? 'suppliers' : 'customers';
}

/** The linked record on the other side, when the link names one that exists. */
export function linkedPartner(doc: FactoryDoc, side: Side, party: LedgerParty): LedgerParty | undefined {
  if (party.link === undefined || party.link === null || party.link === '') return undefined;
  const list = doc[otherSide(side)] as LedgerParty[] | undefined;
  return recordById(list, party.link);
}

/** The party's ledger joined with its linked partner's, mirrored, in ledger order. */
export function mergedLedgerEntries(doc: FactoryDoc, side: Side, party: LedgerParty, opts: LedgerOptions = {}): LedgerEntry[] {
  const own = ledgerEntries(doc, side, party, opts);
  const partner = linkedPartner(doc, side, party);
  if (!partner) return own;
  const mirrored = ledgerEntries(doc, otherSide(side), partner, { today: opts.today }).map(
    (e): LedgerEntry => ({ ...e, debit: e.credit, credit: e.debit, mirrored: true }),
  );
  return own.concat(mirrored).sort(byDateThenKey);
}

/** Σ (debit − credit) in ledger order: the running balance after the last line. */
export function closingBalance(entries: readonly LedgerEntry[]): number {
  let balance = 0;
  for (const e of entries) balance += e.debit - e.credit;
  return balance;
}

/** What the customer owes the factory (positive) or is owed. */
export function customerBalance(doc: FactoryDoc, customer: LedgerParty, opts: LedgerOptions = {}): number {
  return closingBalance(ledgerEntries(doc, 'customers', customer, opts));
}

/** What the factory owes the supplier (positive). */
export function supplierBalance(doc: FactoryDoc, supplier: LedgerParty): number {
  return closingBalance(ledgerEntries(doc, 'suppliers', supplier));
}

/** Net balance of a linked pair as seen from `party`'s side; undefined without a partner. */
export function linkedNet(doc: FactoryDoc, side: Side, party: LedgerParty): number | undefined {
  if (!linkedPartner(doc, side, party)) return undefined;
  return closingBalance(mergedLedgerEntries(doc, side, party));
}
