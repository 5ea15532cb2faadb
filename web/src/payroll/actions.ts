// Advances, instalment plans and salary payments. Each writes the treasury's movements itself
// (kind "out", no custodian or payment method: cash in no custodian's row) and decides on the
// document it is applied to, so a double press or a replay after a save conflict writes once.
import { roundHalfUp } from '../data/money';
import type { Change } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import {
  CAT_ADVANCE,
  CAT_SALARY,
  movementDate,
  payRow,
  planDeductions,
  planInUse,
  planRemaining,
  salaryPayments,

  type Deduction,
  type Movement,
  type OldAdvance,
  type Plan,
  type Worker,
} from './pay';

/** The period the action is for, and today. */
export interface PayContext {
  from: string;
  to: string;
  today: string;
  /** month period: the monthly salary for a whole month */
  month: boolean;
  deductAbsence: boolean;
  /** "مرتب " + this label on a salary payment */
  label: string;
}

function nextId(doc: FactoryDoc): number {
  const n = Number(doc.next);
  return Number.isFinite(n) && n >= 1 ? Math.floor(n) : 1;
}

const arr = <T>(x: unknown): T[] => (Array.isArray(x) ? (x as T[]) : []);

function findWorker(doc: FactoryDoc, empId: number): Worker | undefined {
  return arr<Worker>(doc.employees).find((w) => w && w.id === empId);
}

const positive = (x: number | null): x is number => x !== null && Number.isFinite(x) && x > 0;

/** "+ سلفة": a single advance paid out of the treasury. */
export function addAdvance(empId: number, amount: number | null, ctx: PayContext): Change {
  return (doc) => {
    if (!positive(amount) || !findWorker(doc, empId)) return doc;
    const id = nextId(doc);
    const m: Movement = { id, date: movementDate(ctx.from, ctx.to, ctx.today), kind: 'out', amount, note: '', cat: CAT_ADVANCE, empId };
    return { ...doc, cashbook: [...arr<Movement>(doc.cashbook), m] as FactoryDoc['cashbook'], next: id + 1 };
  };
}

/** "حذف آخر سلفة": the advance the screen showed as his last; gone already → nothing. */
export function deleteAdvance(source: 'advances' | 'cashbook', id: number): Change {
  return (doc) => {
    const list = arr<OldAdvance | Movement>(doc[source]);
    if (!list.some((r) => r && r.id === id)) return doc;
    return { ...doc, [source]: list.filter((r) => !r || r.id !== id) };
  };
}

/** "+ سلفة بالتقسيط": a plan and the cash it lends, when he has no plan in use. */
export function addPlan(empId: number, total: number | null, inst: number | null, ctx: PayContext): Change {
  return (doc) => {
    if (!positive(total) || !positive(inst) || !findWorker(doc, empId)) return doc;
    if (planInUse(doc, empId, ctx.from.slice(0, 7))) return doc;
    const id = nextId(doc);
    const date = movementDate(ctx.from, ctx.to, ctx.today);
    const plan: Plan = { id, empId, date, total, inst };
    const cash: Movement = { id: id + 1, date, kind: 'out', amount: total, note: 'سلفة بالتقسيط', cat: CAT_ADVANCE, empId, planId: id };
    return {
      ...doc,
      advplan: [...arr<Plan>(doc.advplan), plan] as FactoryDoc['advplan'],
      cashbook: [...arr<Movement>(doc.cashbook), cash] as FactoryDoc['cashbook'],
      next: id + 2,
    };
  };
}

/** The instalment box: a value above 0 becomes the plan's `inst`. */
export function setInstalment(planId: number, inst: number | null): Change {
  return (doc) => {
    if (!positive(inst)) return doc;
    const plans = arr<Plan>(doc.advplan);
    const i = plans.findIndex((p) => p && p.id === planId);
    if (i < 0 || plans[i].inst === inst) return doc;
    const next = plans.slice();
    next[i] = { ...plans[i], inst };
    return { ...doc, advplan: next as FactoryDoc['advplan'] };
  };
}

/** What "+ خصم الشهر" deducts: the typed amount when above 0, else the instalment; never above the remaining. */
export function deductionAmount(doc: FactoryDoc, plan: Plan, typed: number | null): number {
  const remaining = planRemaining(doc, plan);
  const inst = typeof plan.inst === 'number' && Number.isFinite(plan.inst) ? plan.inst : 0;
  return roundHalfUp(Math.max(0, Math.min(positive(typed) ? typed : inst, remaining)));
}

/**
 * "+ خصم الشهر": one deduction for the period's month. `seen` is the number of the plan's
 * deductions the screen showed: a second press, or a replay that already holds this one, adds none.
 */
export function addDeduction(planId: number, typed: number | null, seen: number, ctx: PayContext): Change {
  return (doc) => {
    const plan = arr<Plan>(doc.advplan).find((p) => p && p.id === planId);
    if (!plan || planDeductions(doc, planId).length !== seen) return doc;
    const amount = deductionAmount(doc, plan, typed);
    if (!(amount > 0)) return doc;
    const id = nextId(doc);
    const d: Deduction = { id, planId, empId: plan.empId, date: ctx.today, month: ctx.from.slice(0, 7), amount };
    return { ...doc, advded: [...arr<Deduction>(doc.advded), d] as FactoryDoc['advded'], next: id + 1 };
  };
}

/** "تراجع": the plan's deductions of the period's month. */
export function undoMonthDeductions(planId: number, month: string): Change {
  return (doc) => {
    const list = arr<Deduction>(doc.advded);
    if (!list.some((d) => d && d.planId === planId && d.month === month)) return doc;
    return { ...doc, advded: list.filter((d) => !(d && d.planId === planId && d.month === month)) as FactoryDoc['advded'] };
  };
}

/** "حذف السلفة": the plan, its deductions and the treasury movements it opened. */
export function deletePlan(planId: number): Change {
  return (doc) => {
    const plans = arr<Plan>(doc.advplan);
    if (!plans.some((p) => p && p.id === planId)) return doc;
    const out: FactoryDoc = { ...doc, advplan: plans.filter((p) => !p || p.id !== planId) as FactoryDoc['advplan'] };
    const ded = arr<Deduction>(doc.advded);
    if (ded.some((d) => d && d.planId === planId)) out.advded = ded.filter((d) => !d || d.planId !== planId) as FactoryDoc['advded'];
    const cash = arr<Movement>(doc.cashbook);
    if (cash.some((m) => m && m.planId === planId)) out.cashbook = cash.filter((m) => !m || m.planId !== planId) as FactoryDoc['cashbook'];
    return out;
  };
}

/** Whether a plan may still be granted to him for this month. */
export function mayAddPlan(doc: FactoryDoc, empId: number, month: string): boolean {
  return !planInUse(doc, empId, month);
}

/**
 * "تم استلام المرتب" ticked: pays his net of the period from the treasury, only while nothing
 * settles the period yet and the net is above 0, both read on this document.
 */
export function paySalary(empId: number, ctx: PayContext): Change {
  return (doc) => {
    const w = findWorker(doc, empId);
    if (!w || w.off) return doc;
    if (salaryPayments(doc, empId, ctx.from, ctx.to).length) return doc;
    const row = payRow(doc, w, ctx.from, ctx.to, { month: ctx.month, deductAbsence: ctx.deductAbsence });
    const amount = roundHalfUp(row.net);
    if (!(amount > 0)) return doc;
    const id = nextId(doc);
    const m: Movement = {
      id,
      date: movementDate(ctx.from, ctx.to, ctx.today),
      kind: 'out',
      amount,
      note: 'مرتب ' + ctx.label,
      cat: CAT_SALARY,
      empId,
      sal: ctx.from,
    };
    return { ...doc, cashbook: [...arr<Movement>(doc.cashbook), m] as FactoryDoc['cashbook'], next: id + 1 };
  };
}

/** Unticked: his salary payments tagged with this period go. */
export function unpaySalary(empId: number, from: string): Change {
  return (doc) => {
    const cash = arr<Movement>(doc.cashbook);
    const gone = (m: Movement) => !!m && m.kind === 'out' && m.cat === CAT_SALARY && Number(m.empId) === empId && m.sal === from;
    if (!cash.some(gone)) return doc;
    return { ...doc, cashbook: cash.filter((m) => !gone(m)) as FactoryDoc['cashbook'] };
  };
}

