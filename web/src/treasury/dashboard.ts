// The owner's performance summary: fourteen figures of this month over the whole document. One
// pure function of the document, today and this device's opening balances, memoised on the
// collections it reads; every rule comes from the module that owns it.
import { addMonths, daysBetween, isDateText } from '../data/calendar';
import type { Customer, Invoice, Item, Return } from '../data/records';
import type { CashMovement, FactoryDoc, Purchase } from '../data/types';
import { customerBalance, supplierBalance } from '../parties/ledger';
import { amountPaid, invoiceLineAmount, invoiceTotal, num } from '../sales/invoice';
import { itemByStoredCode } from '../sales/invoiceForm';
import { costMeasure, itemNamed } from '../sales/profit';
import { stockById, stockUnit } from '../stock/stock';
import { totalBalance } from './movements';
import type { Openings } from './openings';

export const CARD_IDS = ['sales', 'profit', 'cash', 'invValue', 'purchases', 'expenses', 'top', 'topPur', 'byType', 'months', 'today', 'salesmen', 'debts', 'aging'] as const;
export type CardId = (typeof CARD_IDS)[number];

const list = <T>(x: unknown): T[] => (Array.isArray(x) ? (x as T[]).filter((r) => r && typeof r === 'object') : []);
const money = (x: unknown): number => (typeof x === 'number' && Number.isFinite(x) ? x : num(x));
const monthOf = (date: unknown): string => (typeof date === 'string' && /^\d{4}-\d{2}/.test(date) ? date.slice(0, 7) : '');

export interface TopRow {
  no: string;
  party: string;
  date: string;
  total: number;
}

export interface Dashboard {
  month: string;
  sales: number;
  cost: number;
  /** items of this month's lines without a buying price */
  missingPrices: number;
  expenses: number;
  profit: number;
  purchases: number;
  cash: number;
  invValue: number;
  stocked: { name: string; qty: number; unit: string; value: number }[];
  top: TopRow[];
  topPur: TopRow[];
  todayCollection: number;
  byType: { name: string; value: number }[];
  salesmen: { name: string; total: number }[];
  customerDebt: number;
  supplierDebt: number;
  aging: { buckets: [number, number, number, number]; total: number; count: number; undated: { count: number; amount: number } };
  months: { month: string; label: string; sales: number; purchases: number }[];
}

/** The item a sold line names: by its name, else by its stored code. */
function lineItemOf(doc: FactoryDoc, line: { dens?: unknown; code?: unknown }): Item | undefined {
  return itemNamed(doc, String(line.dens ?? '')) ?? (line.code !== undefined && line.code !== '' ? itemByStoredCode(doc, String(line.code)) : undefined);
}

/** A return's amount spread over its items by quantity × price (equal shares when all are 0). */
function returnShares(r: Return): { name: string; share: number }[] {
  const items = list<{ name?: unknown; qty?: unknown; price?: unknown }>(r.items);
  if (!items.length) return [];
  const weights = items.map((i) => num(i.qty) * num(i.price));
  const total = weights.reduce((a, b) => a + b, 0);
  return items.map((i, k) => ({ name: String(i.name ?? '').trim() || '—', share: total > 0 ? (money(r.amount) * weights[k]) / total : money(r.amount) / items.length }));
}

function compute(doc: FactoryDoc, today: string, openings: Openings): Dashboard {
  const month = today.slice(0, 7);
  const invoices = list<Invoice>(doc.invoices);
  const rets = list<Return>(doc.rets);
  const purchases = list<Purchase>(doc.purchases);
  const cashbook = list<CashMovement>(doc.cashbook);
  const customers = list<Customer>(doc.customers);

  const salesOf = (m: string) =>
    invoices.reduce((s, i) => s + (monthOf(i.date) === m ? invoiceTotal(i) : 0), 0) - rets.reduce((s, r) => s + (r.kind === 'c' && monthOf(r.date) === m ? money(r.amount) : 0), 0);
  const purchasesOf = (m: string) =>
    Math.max(0, purchases.reduce((s, p) => s + (monthOf(p.date) === m ? money(p.amount) : 0), 0) - rets.reduce((s, r) => s + (r.kind === 's' && monthOf(r.date) === m ? money(r.amount) : 0), 0));

  const thisMonth = invoices.filter((i) => monthOf(i.date) === month);
  const monthRets = rets.filter((r) => r.kind === 'c' && monthOf(r.date) === month);

  // cost of this month's lines at the items' buying prices; returns give theirs back
  let cost = 0;
  const missing = new Set<string>();
  const byType = new Map<string, number>();
  for (const inv of thisMonth) {
    for (const l of list<NonNullable<Invoice['lines']>[number]>(inv.lines)) {
      const item = lineItemOf(doc, l);
      const buy = num(item?.buy);
      if (item && buy > 0) cost += Math.round(costMeasure(inv, l) * num(l.qty) * buy);
      else missing.add(item ? 'id:' + item.id : 'name:' + String(l.dens ?? '').trim());
      const name = String(l.dens ?? '').trim() || '—';
      byType.set(name, (byType.get(name) ?? 0) + invoiceLineAmount(inv, l));
    }
  }
  for (const r of monthRets) {
    for (const it of list<{ name?: unknown; qty?: unknown }>(r.items)) {
      const buy = num(itemNamed(doc, String(it.name ?? ''))?.buy);
      if (buy > 0) cost -= num(it.qty) * buy;
    }
    for (const { name, share } of returnShares(r)) byType.set(name, (byType.get(name) ?? 0) - share);
  }

  // supplier payments are not an expense: their goods are in the cost already
  const expenses = cashbook.reduce((s, c) => s + (c.kind === 'out' && c.cat !== 'مورد' && monthOf(c.date) === month ? money(c.amount) : 0), 0);
  const sales = salesOf(month);

  // stock at its buying price
  const stock = stockById(doc);
  const stocked: Dashboard['stocked'] = [];
  for (const item of list<Item>(doc.types)) {
    const q = stock.get(item.id) ?? 0;
    if (q > 0) stocked.push({ name: String(item.name ?? ''), qty: q, unit: stockUnit(item) || String(item.unit ?? ''), value: Math.round(q * num(item.buy)) });
  }
  stocked.sort((a, b) => b.value - a.value);

  const customerName = (id: unknown) => String(customers.find((c) => c.id === id)?.name ?? '');
  const suppliers = list<{ id: number; name?: string }>(doc.suppliers);
  const top = thisMonth
    .map((i) => ({ no: i.no === undefined || i.no === null || i.no === ('' as unknown) ? '—' : String(i.no), party: customerName(i.custId), date: String(i.date ?? ''), total: invoiceTotal(i) }))
    .sort((a, b) => b.total - a.total)
    .slice(0, 5);
  const topPur = purchases
    .filter((p) => monthOf(p.date) === month)
    .map((p) => {
      const no = (p as { no?: unknown }).no;
      return { no: no === undefined || no === null || no === '' ? '—' : String(no), party: String(suppliers.find((s) => s.id === p.suppId)?.name ?? ''), date: String(p.date ?? ''), total: money(p.amount) };
    })
    .sort((a, b) => b.total - a.total)
    .slice(0, 5);

  // what came in today from customers: receipts, down payments, money on account
  let todayCollection = list<{ date?: unknown; amount?: unknown }>(doc.receipts).reduce((s, r) => s + (r.date === today ? money(r.amount) : 0), 0);
  for (const i of invoices) if (i.date === today) todayCollection += money(i.down);
  for (const c of cashbook) if (c.kind === 'in' && c.custId !== undefined && c.date === today) todayCollection += money(c.amount);

  // salesmen: whoever wrote the sale, not whoever last corrected it
  const seller = (i: Invoice) => String(i.by || i.eby || '') || '—';
  const salesmen = new Map<string, number>();
  for (const i of thisMonth) salesmen.set(seller(i), (salesmen.get(seller(i)) ?? 0) + invoiceTotal(i));
  for (const r of monthRets) {
    const own = invoices.filter((i) => i.custId === r.pid);
    const before = own.filter((i) => String(i.date ?? '') <= r.date).sort((a, b) => String(a.date).localeCompare(String(b.date)) || a.id - b.id);
    const latest = before.at(-1) ?? [...own].sort((a, b) => String(a.date).localeCompare(String(b.date)) || a.id - b.id).at(-1);
    const who = latest ? seller(latest) : '—';
    salesmen.set(who, (salesmen.get(who) ?? 0) - money(r.amount));
  }

  const customerDebt = customers.reduce((s, c) => s + customerBalance(doc, c), 0);
  const supplierDebt = suppliers.reduce((s, p) => s + supplierBalance(doc, p), 0);

  const buckets: [number, number, number, number] = [0, 0, 0, 0];
  let agedCount = 0;
  const undated = { count: 0, amount: 0 };
  for (const i of invoices) {
    if (i.cash) continue;
    const owed = Math.round(invoiceTotal(i) - amountPaid(doc, i));
    if (!(owed > 0)) continue;
    const date = String(i.date ?? '').slice(0, 10);
    if (!isDateText(date)) {
      undated.count++;
      undated.amount += owed;
      continue;
    }
    const age = Math.max(0, daysBetween(date, today));
    buckets[age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3] += owed;
    agedCount++;
  }

  const months = [-5, -4, -3, -2, -1, 0].map((k) => {
    const m = addMonths(month, k);
    return { month: m, label: String(Number(m.slice(5, 7))), sales: salesOf(m), purchases: purchasesOf(m) };
  });

  return {
    month,
    sales,
    cost,
    missingPrices: missing.size,
    expenses,
    profit: sales - cost - expenses,
    purchases: purchasesOf(month),
    cash: totalBalance(doc, openings),
    invValue: stocked.reduce((s, x) => s + x.value, 0),
    stocked,
    top,
    topPur,
    todayCollection,
    byType: [...byType].map(([name, value]) => ({ name, value })).sort((a, b) => b.value - a.value),
    salesmen: [...salesmen].map(([name, total]) => ({ name, total })).sort((a, b) => b.total - a.total),
    customerDebt,
    supplierDebt,
    aging: { buckets, total: buckets.reduce((a, b) => a + b, 0), count: agedCount, undated },
    months,
  };
}

let memo: { keys: unknown[]; value: Dashboard } | null = null;
const KEYS = ['invoices', 'receipts', 'rets', 'purchases', 'payouts', 'cashbook', 'types', 'customers', 'suppliers', 'xst', 'mdisc', 'whos'] as const;

/** The figures, worked out again only when a collection they read, today or the openings change. */
export function dashboardFigures(doc: FactoryDoc, today: string, openings: Openings): Dashboard {
  const keys = [...KEYS.map((k) => doc[k]), today, openings];
  if (memo && memo.keys.length === keys.length && memo.keys.every((k, i) => k === keys[i])) return memo.value;
  const value = compute(doc, today, openings);
  memo = { keys, value };
  return value;
}

// ---- hidden cards ----------------------------------------------------------------------------

export const dashDeviceKey = (fid: number | null | undefined): string => 'qv-dash-hidden-' + (fid && fid > 0 ? fid : 1);

/** A list of known card ids; anything else in it is ignored. */
export function readHidden(x: unknown): CardId[] {
  if (!Array.isArray(x)) return [];
  return CARD_IDS.filter((id) => x.includes(id));
}

export function hiddenOf(doc: Pick<FactoryDoc, 'dash'>, deviceText: string | null): CardId[] {
  const dash = doc.dash as { hidden?: unknown } | undefined;
  if (dash && typeof dash === 'object' && Array.isArray(dash.hidden)) return readHidden(dash.hidden);
  try {
    return readHidden(deviceText ? JSON.parse(deviceText) : []);
  } catch {
    return [];
  }
}

export function setHidden(hidden: readonly CardId[]) {
  return (doc: FactoryDoc): FactoryDoc => ({ ...doc, dash: { hidden: CARD_IDS.filter((id) => hidden.includes(id)) } });
}

// ---- arrangement -----------------------------------------------------------------------------

export type Row = { cards: CardId[]; kind: string };

/** The lower rows by which of today, debts and aging are shown; hidden cards and empty rows out. */
export function arrangement(hidden: readonly CardId[]): Row[] {
  const shown = (ids: CardId[]) => ids.filter((id) => !hidden.includes(id));
  const all = !hidden.includes('today') && !hidden.includes('debts') && !hidden.includes('aging');
  const rows: Row[] = [
    { kind: 'figures', cards: shown(['sales', 'profit', 'cash', 'invValue', 'purchases', 'expenses']) },
    { kind: 'tops', cards: shown(['top', 'topPur']) },
    ...(all
      ? [
          { kind: 'three', cards: shown(['today', 'debts', 'aging']) },
          { kind: 'full', cards: shown(['months']) },
          { kind: 'pair', cards: shown(['salesmen', 'byType']) },
        ]
      : [
          { kind: 'pair', cards: shown(['today', 'byType']) },
          { kind: 'pair700', cards: shown(['aging', 'months']) },
          { kind: 'pair980', cards: shown(['salesmen', 'debts']) },
        ]),
  ];
  return rows.filter((r) => r.cards.length > 0);
}
