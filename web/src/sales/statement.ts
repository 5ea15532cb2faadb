// The statement of account: the ledger of one customer or supplier worded line by line, with its
// running balance, an optional period and the carried balance before it. The figures come from
// ledger.ts alone, so the statement's closing balance is the register's balance to the piastre.
import { partyCode } from '../data/document';
import type { FactoryDoc, Purchase } from '../data/types';
import { invoiceLabel, invoiceNoText } from './invoice';
import { ledgerEntries, linkedPartner, mergedLedgerEntries, type LedgerEntry, type LedgerParty, type Side } from '../parties/ledger';
import type { Invoice, MonthlyDiscount, StatementEntry } from '../data/records';

/** A carried balance closer to zero than this is no balance. */
export const CARRY_TOLERANCE = 0.004;

export interface StatementLine {
  date: string;
  key: number;
  /** the ledger text */
  text: string;
  /** the "البيان" column: an invoice line without its number, with the invoice's note */
  desc: string;
  /** the "رقم البيان" column: the invoice number of an invoice line, else empty */
  no: string;
  debit: number;
  credit: number;
  /** running balance after this line over the whole ledger */
  balance: number;
  /** the ledger line; absent on the carried-balance line */
  entry?: LedgerEntry;
}

const str = (x: unknown): string => (typeof x === 'string' ? x : x === undefined || x === null ? '' : String(x));

/** Partner prefixes of a merged statement, by the side of the statement's own record. */
const PARTNER_PREFIX: Readonly<Record<Side, string>> = { customers: 'مورد: ', suppliers: 'عميل: ' };

function purchaseText(p: Purchase): string {
  const items = Array.isArray(p.items) ? (p.items as { name?: unknown }[]) : [];
  if (items.length) {
    const no = str(p.no).trim();
    return 'فاتورة مورد' + (no ? ' ' + no : '') + ': ' + items.map((i) => str(i?.name)).join('، ');
  }
  return 'مشتريات: ' + str(p.note);
}

function withNote(head: string, note: unknown): string {
  const n = str(note);
  return n ? head + ': ' + n : head;
}

/** The text of one ledger line, as the ledger words it (before any partner prefix). */
export function entryText(doc: FactoryDoc, e: LedgerEntry): string {
  const inv = e.inv;
  const title = inv ? invoiceLabel(doc, inv) + ' ' + invoiceNoText(inv) : '';
  switch (e.src) {
    case 'opening':
      return 'رصيد افتتاحي';
    case 'invoice':
      return title;
    case 'down':
      return 'دفعة مقدمة ' + title;
    case 'receipt':
      return 'دفعة على ' + title;
    case 'cash':
      return withNote(e.side === 'customers' ? 'قبض نقدية' : 'سداد من الخزنة', (e.rec as { note?: unknown })?.note);
    case 'entry':
      return str((e.rec as StatementEntry).text);
    case 'mdisc': {
      const d = e.rec as MonthlyDiscount;
      return 'خصم شهري ' + str(d.pct) + '% عن ' + str(d.month);
    }
    case 'purchase':
      return purchaseText(e.rec as Purchase);
    case 'paid':
      return 'دفعة عند الاستلام';
    case 'payout':
      return 'سداد من الخزنة';
  }
}

/** Text, table description and number of a line of `side`'s statement. */
function wordLine(doc: FactoryDoc, side: Side, e: LedgerEntry): Pick<StatementLine, 'text' | 'desc' | 'no'> {
  const own = entryText(doc, e);
  if (e.mirrored) {
    // A partner's lines carry no invoice number: it is the other side's document.
    const text = PARTNER_PREFIX[side] + own;
    return { text, desc: text, no: '' };
  }
  if (e.src === 'invoice' && e.inv) {
    const note = str((e.inv as Invoice).note);
    const desc = invoiceLabel(doc, e.inv) + (note ? ' - ' + note : '');
    return { text: own, desc, no: invoiceNoText(e.inv) };
  }
  return { text: own, desc: own, no: '' };
}

export interface StatementOptions {
  /** join the linked partner's ledger, mirrored */
  merge?: boolean;
  /** inclusive bounds, YYYY-MM-DD; empty = open */
  from?: string;
  to?: string;
  today: string;
}

export interface StatementView {
  lines: StatementLine[];
  /** "إجمالي المسحوبات" and "إجمالي المدفوعات" over the shown lines */
  debit: number;
  credit: number;
  /** "الرصيد الحالي": balance of the last shown line, 0 without one */
  balance: number;
  /** the period line's dates */
  periodFrom: string;
  periodTo: string;
  /** the partner actually merged in */
  partner?: LedgerParty;
}

/** Every line of the (merged) ledger, worded, with its running balance. */
export function statementLines(doc: FactoryDoc, side: Side, party: LedgerParty, merge: boolean, today: string): StatementLine[] {
  const entries = merge ? mergedLedgerEntries(doc, side, party, { today }) : ledgerEntries(doc, side, party, { today });
  let balance = 0;
  return entries.map((e) => {
    // Summed in ledger order exactly as closingBalance does, so both arrive at the same number.
    balance += e.debit - e.credit;
    return { date: e.date, key: e.key, ...wordLine(doc, side, e), debit: e.debit, credit: e.credit, balance, entry: e };
  });
}

/** The statement of one record for a period: shown lines, totals and the current balance. */
export function statementView(doc: FactoryDoc, side: Side, party: LedgerParty, opts: StatementOptions): StatementView {
  const partner = opts.merge ? linkedPartner(doc, side, party) : undefined;
  const all = statementLines(doc, side, party, !!partner, opts.today);
  const from = opts.from ?? '';
  const to = opts.to ?? '';
  const lines: StatementLine[] = [];
  let before: StatementLine | undefined;
  for (const l of all) {
    if (from && l.date < from) {
      before = l;
      continue;
    }
    if (to && l.date > to) continue;
    lines.push(l);
  }
  if (from && before && Math.abs(before.balance) > CARRY_TOLERANCE) {
    lines.unshift({ date: from, key: -Infinity, text: 'رصيد سابق', desc: 'رصيد سابق', no: '', debit: 0, credit: 0, balance: before.balance });
  }
  let debit = 0;
  let credit = 0;
  for (const l of lines) {
    debit += l.debit;
    credit += l.credit;
  }
  return {
    lines,
    debit,
    credit,
    balance: lines.length ? lines[lines.length - 1].balance : 0,
    periodFrom: from || (lines.length ? lines[0].date : opts.today),
    periodTo: to || opts.today,
    ...(partner ? { partner } : {}),
  };
}

const SIDE_WORD: Readonly<Record<Side, string>> = { customers: 'العميل', suppliers: 'المورد' };

/** The word for the other side's record: "المورد" on a customer's statement, "العميل" on a supplier's. */
export function partnerWord(side: Side): string {
  return side === 'customers' ? SIDE_WORD.suppliers : SIDE_WORD.customers;
}

export function sideWord(side: Side): string {
  return SIDE_WORD[side];
}

type TitledParty = LedgerParty & { name?: unknown; code?: number | string };

/** The title in three parts, so the document can mark the name: head + name + tail. */
export function statementTitleParts(doc: FactoryDoc, side: Side, party: TitledParty, merged: boolean): { head: string; name: string; tail: string } {
  return {
    head: side === 'customers' ? 'كشف حساب ' + String(partyCode(doc, side, party)) + ' - ' : 'كشف حساب مورد ',
    name: str(party.name),
    tail: merged ? ' (صافي مع ' + partnerWord(side) + ')' : '',
  };
}

/** "كشف حساب 12 - name" (customers) or "كشف حساب مورد name", with the merge mark. */
export function statementTitle(doc: FactoryDoc, side: Side, party: TitledParty, merged: boolean): string {
  const t = statementTitleParts(doc, side, party, merged);
  return t.head + t.name + t.tail;
}

// Control characters are among what a file name cannot hold.
// eslint-disable-next-line no-control-regex
const NAME_FORBIDDEN = /[\\/:*?<>|"\u0000-\u001f\u007f]+/g;

/**
 * The statement's customer name for file names: the title less its leading "كشف حساب" (or
 * "كشف"), a number and one dash after it; failing that the customer line; made safe, 80 at most.
 */
export function statementDocName(title: string, customerLine: string): string {
  const collapsed = title.replace(/\s+/g, ' ').trim();
  let name = collapsed.replace(/^(كشف\s*حساب|كشف)\s*[0-9\u0660-\u0669\u06F0-\u06F9]*\s*[-–—:]?\s*/, '').trim();
  if (!name) name = customerLine.replace(/\s+/g, ' ').trim();
  return name.replace(NAME_FORBIDDEN, ' ').replace(/\s+/g, ' ').trim().slice(0, 80);
}

/** The records of a side offered by the statement screen's selector, in collection order. */
export function sideRecords(doc: FactoryDoc, side: Side): (LedgerParty & { name?: unknown; code?: number | string; arch?: boolean; phone?: unknown })[] {
  const list = doc[side];
  return Array.isArray(list) ? list.filter((r) => r && typeof r === 'object') : [];
}

/** One entry of the selector: code · name for customers, the name for suppliers; archived marked. */
export function selectorLabel(doc: FactoryDoc, side: Side, r: LedgerParty & { name?: unknown; code?: number | string; arch?: boolean }): string {
  const name = str(r.name);
  const label = side === 'customers' ? String(partyCode(doc, side, r)) + ' · ' + name : name;
  return r.arch ? label + ' (مؤرشف)' : label;
}

type CodedRecord = LedgerParty & { code?: number | string; name?: unknown; arch?: boolean };
const byCodeCache = new WeakMap<readonly object[], Map<string, CodedRecord>>();

/** The record whose code equals the digits, archived ones included (the statement reaches them all). */
export function recordByCode(doc: FactoryDoc, side: Side, digits: string): CodedRecord | undefined {
  if (!digits) return undefined;
  const list = sideRecords(doc, side);
  const key = doc[side] as readonly object[];
  let map = Array.isArray(key) ? byCodeCache.get(key) : undefined;
  if (!map) {
    map = new Map();
    for (const r of list) {
      const code = String(partyCode(doc, side, r));
      if (!map.has(code)) map.set(code, r);
    }
    if (Array.isArray(key)) byCodeCache.set(key, map);
  }
  return map.get(digits);
}
