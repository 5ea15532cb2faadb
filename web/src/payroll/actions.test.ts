// Register, attendance and money changes: each decides on the document it is applied to.
import { describe, expect, it } from 'vitest';
import type { FactoryDoc } from '../data/types';
import { addAdvance, addDeduction, addPlan, deleteAdvance, deletePlan, paySalary, undoMonthDeductions, unpaySalary, type PayContext } from './actions';
import { payRow } from './pay';
import { addSpan, addWorker, deleteWorker, editWorker, readAmount, readSalary, resetDay, setTime } from './workers';

function doc(extra: Record<string, unknown> = {}): FactoryDoc {
  return { next: 100, customers: [], suppliers: [], types: [], invoices: [], receipts: [], purchases: [], payouts: [], cashbook: [], employees: [{ id: 1, name: 'أحمد', title: '', salary: 3000 }], ...extra } as FactoryDoc;
}
const ctx: PayContext = { from: '2026-03-01', to: '2026-03-31', today: '2026-03-15', month: true, deductAbsence: false, label: 'مارس ٢٠٢٦' };

describe('typed amounts', () => {
  it.each([
    ['١٢٣٫٥', 123.5],
    ['1,200', 1200],
    ['', null],
    ['Infinity', null],
    ['1e999', null],
    ['12abc', null],
    ['-5', -5],
  ])('%s reads %s', (t, n) => {
    expect(readAmount(t)).toBe(n);
  });
  it('blocks a salary below 0 and reads an empty one as 0', () => {
    expect([readSalary(''), readSalary('-1'), readSalary('٢٥٠٠')]).toEqual([0, null, 2500]);
  });
});

describe('register', () => {
  it('adds with next, removes an emptied hiring date, deletes his days only', () => {
    let d = addWorker({ name: ' سعيد ', title: 'قص', salary: '2500', hired: '2026-03-02' })(doc());
    expect(d.employees?.[1]).toEqual({ id: 100, name: 'سعيد', title: 'قص', salary: 2500, hired: '2026-03-02' });
    expect(d.next).toBe(101);
    d = editWorker(100, { name: 'سعيد', title: 'قص', salary: '2600', hired: '' })(d);
    expect(d.employees?.[1]).toEqual({ id: 100, name: 'سعيد', title: 'قص', salary: 2600 });
    d = { ...d, attendance: [{ id: 5, empId: 100, date: '2026-03-03', absent: true }, { id: 6, empId: 1, date: '2026-03-03', absent: true }], cashbook: [{ id: 7, kind: 'out', cat: 'سلف', empId: 100, amount: 5, date: '2026-03-03' }] };
    const gone = deleteWorker(100)(d);
    expect(gone.attendance?.map((a) => a.id)).toEqual([6]);
    expect(gone.cashbook).toBe(d.cashbook);
  });
});

describe('attendance writes', () => {
  it('writes both times of an assumed day and appends with next', () => {
    const d = setTime(1, '2026-03-02', 0, 'out', '18:00')(doc());
    expect(d.attendance).toEqual([{ id: 100, empId: 1, date: '2026-03-02', pairs: [{ in: '09:00', out: '18:00' }] }]);
    expect(d.next).toBe(101);
    expect(setTime(1, '2026-03-02', 0, 'out', '25:00')(d)).toBe(d);
    const two = addSpan(1, '2026-03-02')(d);
    expect(two.attendance?.[0].pairs).toEqual([{ in: '09:00', out: '18:00' }, { in: '18:00', out: '' }]);
    expect(two.attendance).toHaveLength(1);
  });

  it('merges into the first of two records and resets an older single span', () => {
    const d = doc({ attendance: [{ id: 5, empId: 1, date: '2026-03-02', in: '10:00', out: '14:00', half: true }, { id: 6, empId: 1, date: '2026-03-02', absent: true }] });
    const edited = setTime(1, '2026-03-02', 0, 'in', '08:00')(d);
    expect(edited.attendance?.[0]).toEqual({ id: 5, empId: 1, date: '2026-03-02', half: true, pairs: [{ in: '08:00', out: '14:00' }] });
    expect(resetDay(1, '2026-03-02')(d).attendance?.[0]).toEqual({ id: 5, empId: 1, date: '2026-03-02' });
  });
});

describe('money changes', () => {
  it('writes the advance, plan and salary movements of the treasury and nothing else', () => {
    let d = addAdvance(1, 500, ctx)(doc());
    d = addPlan(1, 1200, 300, ctx)(d);
    expect(d.cashbook).toEqual([
      { id: 100, date: '2026-03-15', kind: 'out', amount: 500, note: '', cat: 'سلف', empId: 1 },
      { id: 102, date: '2026-03-15', kind: 'out', amount: 1200, note: 'سلفة بالتقسيط', cat: 'سلف', empId: 1, planId: 101 },
    ]);
    expect(d.advplan).toEqual([{ id: 101, empId: 1, date: '2026-03-15', total: 1200, inst: 300 }]);
    expect(d.next).toBe(103);
    // a second plan while this one runs is refused on the document itself
    expect(addPlan(1, 500, 100, ctx)(d)).toBe(d);
    d = addDeduction(101, null, 0, ctx)(d);
    expect(d.advded).toEqual([{ id: 103, planId: 101, empId: 1, date: '2026-03-15', month: '2026-03', amount: 300 }]);
    expect(addDeduction(101, null, 0, ctx)(d)).toBe(d);
    const net = payRow(d, d.employees![0], ctx.from, ctx.to, ctx).net;
    expect(net).toBe(3000 - 500 - 300);
    const paid = paySalary(1, ctx)(d);
    expect(paid.cashbook?.at(-1)).toEqual({ id: 104, date: '2026-03-15', kind: 'out', amount: 2200, note: 'مرتب مارس ٢٠٢٦', cat: 'مرتبات', empId: 1, sal: '2026-03-01' });
    // run twice, pays once
    expect(paySalary(1, ctx)(paid)).toBe(paid);
    expect(unpaySalary(1, ctx.from)(paid).cashbook).toEqual(d.cashbook);
  });

  it('dates a movement of a past period on its last day', () => {
    const past = { ...ctx, from: '2026-02-01', to: '2026-02-28', label: 'فبراير ٢٠٢٦' };
    expect(addAdvance(1, 50, past)(doc()).cashbook[0].date).toBe('2026-02-28');
  });

  it('never pays a net of 0 or a period settled by hand from the treasury', () => {
    const zero = addAdvance(1, 3000, ctx)(doc());
    expect(paySalary(1, ctx)(zero)).toBe(zero);
    const byHand = doc({ cashbook: [{ id: 9, date: '2026-03-03', kind: 'out', amount: 1000, cat: 'مرتبات', empId: 1, note: '' }] });
    expect(paySalary(1, ctx)(byHand)).toBe(byHand);
  });

  it('deducts at most the remaining and undoes the month', () => {
    let d = addPlan(1, 1200, 300, ctx)(doc());
    for (const [m, n] of [['2026-01', 0], ['2026-02', 1]] as const) d = addDeduction(100, 500, n, { ...ctx, from: m + '-01' })(d);
    d = addDeduction(100, null, 2, { ...ctx, from: '2025-12-01' })(d);
    expect(d.advded?.map((x) => x.amount)).toEqual([500, 500, 200]);
    expect(addDeduction(100, null, 3, ctx)(d)).toBe(d);
    expect(undoMonthDeductions(100, '2026-02')(d).advded?.map((x) => x.month)).toEqual(['2026-01', '2025-12']);
    const gone = deletePlan(100)(d);
    expect([gone.advplan, gone.advded, gone.cashbook]).toEqual([[], [], []]);
  });

  it('deletes the advance it was shown, once', () => {
    const d = addAdvance(1, 70, ctx)(doc({ advances: [{ id: 5, empId: 1, date: '2026-03-01', amount: 30 }] }));
    const once = deleteAdvance('cashbook', 100)(d);
    expect(once.cashbook).toEqual([]);
    expect(deleteAdvance('cashbook', 100)(once)).toBe(once);
    expect(deleteAdvance('advances', 5)(d).advances).toEqual([]);
  });
});
