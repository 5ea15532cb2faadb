// The income statement of a period: one function per figure, over records dated in the period.
// Nothing is stored; totals are kept unrounded and rounded only when shown.
import { addMonths, isDateText, monthEnd } from '../data/calendar';
import { moneyText } from '../data/money';
import type { Invoice, Return } from '../data/records';
import type { CashMovement, FactoryDoc, Purchase } from '../data/types';
import { basePay, timePay, workersOf, workerSalary, workTime, type Worker } from '../payroll/pay';
import { invoiceTotals, num } from '../sales/invoice';
import { costMeasure, itemNamed } from '../sales/profit';
import { EXPENSE_CATEGORIES, OTHER_CATEGORY } from './movements';

export type CostBasis = 'est' | 'buy';

/** Expense rows in their order; supplier payments, advances and salary payments are no expense. */
export const EXPENSE_ROWS = ['نقل', 'كهرباء ومياه', 'غاز', 'إيجار', 'صيانة', 'أخرى'] as const;

/** A period date: YYYY-MM-DD with a four-digit year. */
export const isPeriodDate = (x: unknown): x is string => isDateText(x);

export interface Period {
  from: string;
  to: string;
}

const inPeriod = (date: unknown, p: Period): boolean => isDateText(date) && p.from <= date && date <= p.to;
/** A stored amount that is a finite number; anything else counts nowhere. */
const amount = (x: unknown): number => (typeof x === 'number' && Number.isFinite(x) ? x : 0);
const list = <T>(x: unknown): T[] => (Array.isArray(x) ? (x as T[]).filter((r) => r && typeof r === 'object') : []);

// ---- revenue -----------------------------------------------------------------------------------

export function periodInvoices(doc: FactoryDoc, p: Period): Invoice[] {
  return list<Invoice>(doc.invoices).filter((i) => inPeriod(i.date, p));
}

export interface Revenue {
  count: number;
  /** G: Σ subtotals */
  gross: number;
  /** Σ (subtotal − after discount) */
  discounts: number;
  /** Σ after discount */
  afterDiscount: number;
  /** T */
  transport: number;
  /** V */
  tax: number;
}

export function revenue(doc: FactoryDoc, p: Period): Revenue {
  const r: Revenue = { count: 0, gross: 0, discounts: 0, afterDiscount: 0, transport: 0, tax: 0 };
  for (const inv of periodInvoices(doc, p)) {
    const t = invoiceTotals(inv);
    r.count++;
    r.gross += t.subtotal;
    r.discounts += t.subtotal - t.afterDiscount;
    r.afterDiscount += t.afterDiscount;
    r.transport += t.transport;
    r.tax += t.tax;
  }
  return r;
}

/** M: monthly discounts of the period that still count. */
export function monthlyDiscounts(doc: FactoryDoc, p: Period): number {
  return list<{ date?: unknown; amount?: unknown; void?: unknown }>(doc.mdisc).reduce((s, d) => s + (!d.void && inPeriod(d.date, p) ? amount(d.amount) : 0), 0);
}

function periodReturns(doc: FactoryDoc, p: Period, kind: 'c' | 's'): Return[] {
  return list<Return>(doc.rets).filter((r) => r.kind === kind && inPeriod(r.date, p));
}

/** Rc: customer returns. */
export function customerReturns(doc: FactoryDoc, p: Period): number {
  return periodReturns(doc, p, 'c').reduce((s, r) => s + amount(r.amount), 0);
}

/** Rs: supplier returns. */
export function supplierReturns(doc: FactoryDoc, p: Period): number {
  return periodReturns(doc, p, 's').reduce((s, r) => s + amount(r.amount), 0);
}

/** S = Σ after discount + T − M − Rc; tax is not revenue. */
export function netSales(r: Revenue, m: number, rc: number): number {
  return r.afterDiscount + r.transport - m - rc;
}

// ---- cost --------------------------------------------------------------------------------------

/** Estimated cost of the lines sold at the items' buying prices, and the lines without one (B). */
export function estimatedCost(doc: FactoryDoc, p: Period): { cost: number; missing: number } {
  let cost = 0;
  let missing = 0;
  for (const inv of periodInvoices(doc, p)) {
    for (const l of Array.isArray(inv.lines) ? inv.lines : []) {
      if (!l || typeof l !== 'object') continue;
      const buy = num(itemNamed(doc, String(l.dens ?? ''))?.buy);
      if (!(buy > 0)) {
        missing++;
        continue;
      }
      cost += costMeasure(inv, l) * num(l.qty) * buy;
    }
  }
  return { cost, missing };
}

/** Cr: what the customer returns of the period cost at the items' buying prices. */
export function returnsCost(doc: FactoryDoc, p: Period): number {
  let cost = 0;
  for (const r of periodReturns(doc, p, 'c')) {
    for (const it of Array.isArray(r.items) ? r.items : []) {
      if (!it || typeof it !== 'object') continue;
      const buy = num(itemNamed(doc, String(it.name ?? ''))?.buy);
      if (buy > 0) cost += num(it.qty) * buy;
    }
  }
  return cost;
}

/** P: purchases of the period. */
export function purchasesTotal(doc: FactoryDoc, p: Period): number {
  return list<Purchase>(doc.purchases).reduce((s, x) => s + (inPeriod(x.date, p) ? amount(x.amount) : 0), 0);
}

// ---- expenses, salaries, other income ----------------------------------------------------------

/** The category a payment out counts under: one of the nine, else "أخرى". */
export function expenseCategory(m: CashMovement): string {
  return typeof m.cat === 'string' && (EXPENSE_CATEGORIES as readonly string[]).includes(m.cat) ? m.cat : OTHER_CATEGORY;
}

/** Σ payments out of the period per category. */
export function expensesByCategory(doc: FactoryDoc, p: Period): Map<string, number> {
  const out = new Map<string, number>();
  for (const m of list<CashMovement>(doc.cashbook)) {
    if (m.kind !== 'out' || !inPeriod(m.date, p)) continue;
    const cat = expenseCategory(m);
    out.set(cat, (out.get(cat) ?? 0) + amount(m.amount));
  }
  return out;
}

/** O: money in that no customer paid. */
export function otherIncome(doc: FactoryDoc, p: Period): number {
  return list<CashMovement>(doc.cashbook).reduce((s, m) => {
    const customer = m.custId !== undefined && m.custId !== null && (m.custId as unknown) !== '';
    return s + (m.kind === 'in' && !customer && inPeriod(m.date, p) ? amount(m.amount) : 0);
  }, 0);
}

/** The calendar-month pieces of a period: each month's part of it, and whether it is the whole month. */
export function monthSegments(p: Period): { from: string; to: string; whole: boolean }[] {
  const out: { from: string; to: string; whole: boolean }[] = [];
  if (!isDateText(p.from) || !isDateText(p.to) || p.from > p.to) return out;
  for (let m = p.from.slice(0, 7); m + '-01' <= p.to; m = addMonths(m, 1)) {
    const first = m + '-01';
    const last = monthEnd(first);
    const from = first > p.from ? first : p.from;
    const to = last < p.to ? last : p.to;
    out.push({ from, to, whole: from === first && to === last });
  }
  return out;
}

/**
 * Salaries due for the period: per month piece, each worker's base for the days he is employed
 * (the monthly salary for a whole month employed throughout) plus overtime less short time, by
 * the pay sheet's own rules. Absences and advances are not subtracted; each worker counts once.
 */
export function salariesDue(doc: FactoryDoc, p: Period): { amount: number; workers: number } {
  const workers: Worker[] = workersOf(doc).filter((w) => !w.off);
  const counted = new Set<number>();
  let total = 0;
  for (const seg of monthSegments(p)) {
    for (const w of workers) {
      const t = workTime(doc, w, seg.from, seg.to);
      if (!t.employed) continue;
      counted.add(w.id);
      const salary = workerSalary(w);
      const pay = timePay(salary, t);
      total += basePay(salary, t, seg.whole) + pay.overtime - pay.short;
    }
  }
  return { amount: total, workers: counted.size };
}

// ---- the statement -----------------------------------------------------------------------------

export interface IncomeStatement {
  revenue: Revenue;
  monthly: number;
  customerReturns: number;
  netSales: number;
  basis: CostBasis;
  /** est: estimated cost; buy: P */
  costBase: number;
  /** est: Cr; buy: Rs */
  costBack: number;
  missing: number;
  cost: number;
  grossProfit: number;
  expenses: { label: string; amount: number }[];
  salaries: { amount: number; workers: number };
  totalExpenses: number;
  otherIncome: number;
  netProfit: number;
  /** NP ÷ S × 100 when S > 0.005 */
  margin: number | null;
}

/** The figures that do not depend on the cost basis: worked out once per period. */
export function periodFigures(doc: FactoryDoc, p: Period) {
  const rev = revenue(doc, p);
  const monthly = monthlyDiscounts(doc, p);
  const rc = customerReturns(doc, p);
  const byCat = expensesByCategory(doc, p);
  const salaries = salariesDue(doc, p);
  const expenses: { label: string; amount: number }[] = EXPENSE_ROWS.map((label) => ({ label, amount: byCat.get(label) ?? 0 }));
  if (salaries.amount > 0.005) expenses.push({ label: 'مرتبات مستحقة (' + salaries.workers + ' عامل)', amount: salaries.amount });
  return { rev, monthly, rc, salaries, expenses, other: otherIncome(doc, p) };
}

export function incomeStatement(doc: FactoryDoc, p: Period, basis: CostBasis, figures = periodFigures(doc, p)): IncomeStatement {
  const { rev, monthly, rc, salaries, expenses, other } = figures;
  const s = netSales(rev, monthly, rc);
  let costBase: number;
  let costBack: number;
  let missing = 0;
  if (basis === 'est') {
    const est = estimatedCost(doc, p);
    costBase = est.cost;
    missing = est.missing;
    costBack = returnsCost(doc, p);
  } else {
    costBase = purchasesTotal(doc, p);
    costBack = supplierReturns(doc, p);
  }
  const cost = Math.max(0, costBase - costBack);
  const gp = s - cost;
  const totalExpenses = expenses.reduce((x, e) => x + e.amount, 0);
  const np = gp - totalExpenses + other;
  return {
    revenue: rev,
    monthly,
    customerReturns: rc,
    netSales: s,
    basis,
    costBase,
    costBack,
    missing,
    cost,
    grossProfit: gp,
    expenses,
    salaries,
    totalExpenses,
    otherIncome: other,
    netProfit: np,
    margin: s > 0.005 ? (np / s) * 100 : null,
  };
}

/** A figure as the statement writes it: "0" near zero, a negative one in parentheses. */
export function figureText(x: number): string {
  if (Math.abs(x) < 0.005) return '0';
  return x < 0 ? '(' + moneyText(Math.abs(x)) + ')' : moneyText(x);
}

/** The share of net sales, one decimal; empty without sales. */
export function percentText(x: number, sales: number): string {
  return sales > 0.005 ? ((Math.abs(x) / sales) * 100).toFixed(1) + '%' : '';
}

