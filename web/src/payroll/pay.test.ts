// Periods, minutes and pay rows of the payroll, in the factory's zone.
process.env.TZ = 'Africa/Cairo';
import { describe, expect, it } from 'vitest';
import type { FactoryDoc } from '../data/types';
import { chooseKind, initialPeriod, periodDays, periodLabel, stepMonth, type Period } from './period';
import { dayMinutes, hoursText, payroll, payRow, spanMinutes, type AttendanceDay, type Worker } from './pay';

const TODAY = '2026-03-15';

function doc(extra: Record<string, unknown> = {}): FactoryDoc {
  return { next: 1000, customers: [], suppliers: [], types: [], invoices: [], receipts: [], purchases: [], payouts: [], cashbook: [], ...extra } as FactoryDoc;
}

describe('period days', () => {
  it('runs in Africa/Cairo', () => {
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe('Africa/Cairo');
  });

  const week = (anchor: string): Period => ({ kind: 'week', anchor, from: anchor, to: anchor });
  const custom = (from: string, to: string): Period => ({ kind: 'custom', anchor: from, from, to });
  it.each([
    ['week on a Friday', week('2026-04-24'), '2026-04-18', '2026-04-24', 7],
    ['week on a Saturday', week('2026-04-25'), '2026-04-25', '2026-05-01', 7],
    ['week of the summer-time start', week('2026-04-23'), '2026-04-18', '2026-04-24', 7],
    ['week of the 25-hour day', week('2026-10-29'), '2026-10-24', '2026-10-30', 7],
    ['custom across the clock change', custom('2026-10-25', '2026-11-03'), '2026-10-25', '2026-11-03', 10],
    ['custom half a year', custom('2026-01-01', '2026-06-30'), '2026-01-01', '2026-06-30', 93],
    ['custom to before from', custom('2026-03-10', '2026-03-01'), '2026-03-10', '2026-03-10', 1],
    ['February 2028', { kind: 'month', anchor: '2028-02-10', from: '', to: '' } as Period, '2028-02-01', '2028-02-29', 29],
  ])('%s', (_name, p, from, to, n) => {
    const d = periodDays(p, TODAY);
    expect([d.from, d.to, d.days.length]).toEqual([from, to, n]);
    expect(d.days[0]).toBe(from);
    if (n < 93) expect(d.days.at(-1)).toBe(to);
  });

  it('steps back from 31 March to February and from January to December', () => {
    const march31: Period = { kind: 'month', anchor: '2026-03-31', from: '2026-03-31', to: '2026-03-31' };
    expect(periodDays(stepMonth(march31, -1, TODAY), TODAY)).toMatchObject({ from: '2026-02-01', to: '2026-02-28' });
    const jan: Period = { kind: 'month', anchor: '2026-01-20', from: '', to: '' };
    expect(periodDays(stepMonth(jan, -1, TODAY), TODAY)).toMatchObject({ from: '2025-12-01', to: '2025-12-31' });
  });

  it('takes the current days into a custom period and labels periods', () => {
    const p = chooseKind(initialPeriod(TODAY), 'custom', TODAY);
    expect([p.from, p.to]).toEqual(['2026-03-01', '2026-03-31']);
    const m = initialPeriod(TODAY);
    expect(periodLabel(m, periodDays(m, TODAY))).toBe('مارس ٢٠٢٦');
    expect(periodLabel(p, periodDays(p, TODAY))).toBe('2026-03-01 → 2026-03-31');
  });
});

describe('minutes', () => {
  it.each([
    [{ in: '22:00', out: '06:00' }, 480, '8:00'],
    [{ in: '09:00', out: '18:00' }, 540, '9:00'],
    [{ in: '09:00', out: '' }, 0, '0:00'],
    [{ in: '9:00', out: '17:00' }, 0, '0:00'],
    [{ in: '08:15', out: '18:45' }, 630, '10:30'],
    [{ in: '24:00', out: '17:00' }, 0, '0:00'],
  ])('%o is %i minutes', (span, min, shown) => {
    expect(spanMinutes(span)).toBe(min);
    expect(hoursText(min)).toBe(shown);
  });

  it('counts a day by its own spans, its older span, else the standard day', () => {
    const base = { id: 1, empId: 1, date: TODAY };
    expect(dayMinutes(undefined)).toBe(480);
    expect(dayMinutes({ ...base, in: '08:00', out: '12:00' })).toBe(240);
    expect(dayMinutes({ ...base, in: '08:00', pairs: [{ in: '09:00', out: '13:00' }, { in: '14:00', out: '19:00' }] })).toBe(540);
  });
});

const w = (over: Partial<Worker> = {}): Worker => ({ id: 1, name: 'أحمد', salary: 3000, ...over });
const day = (date: string, over: Partial<AttendanceDay> = {}, id = Number(date.slice(8)) + 100): AttendanceDay => ({ id, empId: 1, date, ...over });
const MARCH = { from: '2026-03-01', to: '2026-03-31' };
const month = { month: true, deductAbsence: false };

describe('pay rows', () => {
  const row = (d: FactoryDoc, worker: Worker, p = MARCH, o = month) => payRow(d, worker, p.from, p.to, o);

  it('deducts an absent day only when asked', () => {
    const d = doc({ attendance: [day('2026-03-05', { absent: true })] });
    expect(row(d, w()).net).toBe(3000);
    expect(row(d, w(), MARCH, { month: true, deductAbsence: true }).net).toBe(2900);
    const half = doc({ attendance: [day('2026-03-05', { half: true }), day('2026-03-06', { half: true, absent: true })] });
    expect(row(half, w())).toMatchObject({ absentDays: 1, halfDays: 1, absenceDeduction: 150 });
  });

  it('pays overtime and deducts short time at 1.5 of the hourly rate', () => {
    const long = doc({ attendance: [day('2026-03-02', { pairs: [{ in: '08:00', out: '18:00' }] })] });
    expect(row(long, w())).toMatchObject({ overtimeMinutes: 120, overtimePay: 37.5, net: 3037.5 });
    const shortDay = doc({ attendance: [day('2026-03-02', { pairs: [{ in: '09:00', out: '16:00' }] })] });
    expect(row(shortDay, w())).toMatchObject({ shortMinutes: 60, shortDeduction: 18.75 });
    // 09:00 to 18:00 is 540 minutes: one hour of overtime
    const nine = doc({ attendance: [day('2026-03-03', { pairs: [{ in: '09:00', out: '18:00' }] })] });
    expect(row(nine, w()).overtimeMinutes).toBe(60);
  });

  it('pays a week 7 days and a part-month only the days employed', () => {
    const d = doc();
    expect(row(d, w(), { from: '2026-04-18', to: '2026-04-24' }, { month: false, deductAbsence: false }).base).toBe(700);
    expect(row(d, w({ hired: '2026-03-20' })).base).toBeCloseTo(1200, 9);
    expect(row(d, w({ ended: '2026-03-05' })).base).toBeCloseTo(500, 9);
    expect(row(d, w({ hired: 'لاحقاً', ended: '2026-13-01' })).base).toBe(3000);
    // a day outside his employment counts nowhere
    const before = doc({ attendance: [day('2026-03-10', { absent: true })] });
    expect(row(before, w({ hired: '2026-03-20' }), MARCH, { month: true, deductAbsence: true }).absentDays).toBe(0);
  });

  it('pays a long chosen period for all its days, not the 93 listed', () => {
    const r = row(doc(), w(), { from: '2026-01-01', to: '2026-06-30' }, { month: false, deductAbsence: false });
    expect(r.employedDays).toBe(181);
    expect(r.base).toBeCloseTo(18100, 6);
  });

  it('counts advances inside the period, older ones without cbId, not the plan cash', () => {
    const d = doc({
      cashbook: [
        { id: 1, date: '2026-03-04', kind: 'out', amount: 500, note: '', cat: 'سلف', empId: 1 },
        { id: 2, date: '2026-02-27', kind: 'out', amount: 999, note: '', cat: 'سلف', empId: 1 },
        { id: 3, date: '2026-03-06', kind: 'out', amount: 1200, note: 'سلفة بالتقسيط', cat: 'سلف', empId: 1, planId: 9 },
        { id: 4, date: '2026-03-06', kind: 'out', amount: 50, note: '', cat: 'سلف', empId: 2 },
      ],
      advances: [
        { id: 5, empId: 1, date: '2026-03-08', amount: 100 },
        { id: 6, empId: 1, date: '2026-03-08', amount: 700, cbId: 1 },
        { id: 7, empId: 1, date: '2026-03-09', amount: null },
      ],
    });
    const r = row(d, w());
    expect(r.advanceTotal).toBe(600);
    expect(r.advances.map((a) => a.id)).toEqual([5, 1]);
    expect(r.net).toBe(2400);
  });

  it('takes the month instalment and reads a repaid plan as 0 remaining', () => {
    const ded = (id: number, amount: number, m = '2026-03') => ({ id, planId: 9, empId: 1, date: '2026-03-10', month: m, amount });
    const d = doc({
      advplan: [{ id: 9, empId: 1, date: '2026-01-02', total: 100, inst: 14.29 }],
      advded: [...[1, 2, 3, 4, 5, 6].map((i) => ded(20 + i, 14.29, '2026-02')), ded(30, 14.26)],
    });
    const r = row(d, w());
    expect(r.remaining).toBe(0);
    expect(r.plan?.id).toBe(9);
    expect(r.instalment).toBe(14.26);
    expect(r.net).toBeCloseTo(3000 - 14.26, 9);
  });

  it('counts a salary payment for the period it names, wherever its date moved', () => {
    const d = doc({
      cashbook: [
        { id: 1, date: '2026-04-02', kind: 'out', amount: 3000, note: 'مرتب مارس ٢٠٢٦', cat: 'مرتبات', empId: 1, sal: '2026-03-01' },
        { id: 2, date: '2026-03-20', kind: 'out', amount: 250, note: '', cat: 'مرتبات', empId: 1 },
      ],
    });
    const march = row(d, w());
    expect([march.paid, march.tagged.map((m) => m.id)]).toEqual([3250, [1]]);
    const april = row(d, w(), { from: '2026-04-01', to: '2026-04-30' });
    expect(april.paid).toBe(0);
  });

  it('lists the workers on the payroll and sums them', () => {
    const d = doc({
      employees: [w(), w({ id: 2, salary: 2000, off: true }), w({ id: 3, salary: 1500, ended: '2026-02-28' }), w({ id: 4, salary: 600, hired: '2026-03-21' })],
    });
    const p = payroll(d, MARCH.from, MARCH.to, month);
    expect(p.rows.map((r) => r.worker.id)).toEqual([1, 4]);
    expect(p.base).toBeCloseTo(3000 + 220, 9);
  });
});
