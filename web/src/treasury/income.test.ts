// The income statement's figures on small documents.
import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { figureText, incomeStatement, monthSegments, percentText, salariesDue } from './income';

const doc = (extra: Record<string, unknown>): FactoryDoc => ({ ...normalizeDoc({}), next: 100, ...extra }) as FactoryDoc;
const unit = (dens: string, price: number, qty = 1) => ({ dens, qty, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });
const MARCH = { from: '2027-03-01', to: '2027-03-31' };

describe('income statement', () => {
  it('turns 10,000 less 10% with 14% tax and 200 transport into 9,200 of net sales', () => {
    const d = doc({
      types: [{ id: 1, name: 'مخدة', buy: 40 }],
      invoices: [{ id: 10, no: 1, custId: 1, date: '2027-03-05', lines: [unit('مخدة', 100, 100)], disc: 10, vat: true, transport: 200 }],
    });
    const s = incomeStatement(d, MARCH, 'est');
    expect([s.revenue.count, s.revenue.gross, s.revenue.discounts, s.revenue.transport, s.netSales]).toEqual([1, 10000, 1000, 200, 9200]);
    expect(s.revenue.tax).toBeCloseTo(1260, 9);
    expect([s.cost, s.missing, s.grossProfit]).toEqual([4000, 0, 5200]);
    expect(figureText(-s.revenue.discounts)).toBe('(1,000)');
    expect(percentText(-s.revenue.discounts, s.netSales)).toBe('10.9%');
  });

  it('counts a line without a buying price as missing, at no cost', () => {
    const d = doc({ types: [{ id: 1, name: 'فوم' }], invoices: [{ id: 10, no: 1, custId: 1, date: '2027-03-05', lines: [unit('فوم', 500), unit('غير موجود', 100)] }] });
    expect(incomeStatement(d, MARCH, 'est')).toMatchObject({ cost: 0, missing: 2 });
  });

  it('owes half a month of salary for half of March, a whole one for all of it, and pays overtime', () => {
    const d = doc({ employees: [{ id: 1, name: 'أحمد', salary: 3000 }, { id: 2, name: 'موقوف', salary: 9000, off: true }] });
    expect(salariesDue(d, { from: '2027-03-01', to: '2027-03-15' })).toEqual({ amount: 1500, workers: 1 });
    expect(salariesDue(d, MARCH)).toEqual({ amount: 3000, workers: 1 });
    const long = doc({ ...d, attendance: [{ id: 5, empId: 1, date: '2027-03-02', pairs: [{ in: '08:00', out: '18:00' }] }] });
    expect(salariesDue(long, MARCH).amount).toBe(3037.5);
    // a hire on the 20th is due his days, as on his pay sheet; two months count him once
    const hired = doc({ employees: [{ id: 1, name: 'أحمد', salary: 3000, hired: '2027-03-20' }] });
    expect(salariesDue(hired, { from: '2027-03-01', to: '2027-04-30' })).toEqual({ amount: 1200 + 3000, workers: 1 });
    const s = incomeStatement(doc({ employees: [{ id: 1, name: 'أحمد', salary: 3000 }] }), { from: '2027-03-01', to: '2027-03-15' }, 'est');
    expect(s.expenses.at(-1)).toEqual({ label: 'مرتبات مستحقة (1 عامل)', amount: 1500 });
  });

  it('leaves supplier payments, advances and salary payments out of the expenses; unknown categories are "أخرى"', () => {
    const out = (id: number, cat: string | undefined, amount: number) => ({ id, date: '2027-03-10', kind: 'out', amount, note: '', ...(cat ? { cat } : {}) });
    const d = doc({
      cashbook: [out(1, 'مورد', 5000), out(2, 'سلف', 1000), out(3, 'مرتبات', 3000), out(4, 'إيجار', 2000), out(5, 'بوفيه', 70), out(6, undefined, 30), { id: 7, date: '2027-03-11', kind: 'in', amount: 400, from: 'بيع خردة' }, { id: 8, date: '2027-03-11', kind: 'in', amount: 900, custId: 3 }],
    });
    const s = incomeStatement(d, MARCH, 'est');
    expect(s.expenses.filter((e) => e.amount).map((e) => [e.label, figureText(-e.amount)])).toEqual([['إيجار', '(2,000)'], ['أخرى', '(100)']]);
    expect([s.totalExpenses, s.otherIncome, s.netProfit]).toEqual([2100, 400, -1700]);
    expect(s.margin).toBeNull();
    expect(percentText(-2000, s.netSales)).toBe('');
  });

  it('never takes a negative cost, and a period whose from is after its to holds nothing', () => {
    const d = doc({
      employees: [{ id: 1, name: 'أحمد', salary: 3000 }],
      purchases: [{ id: 1, suppId: 1, date: '2027-03-02', amount: 500 }],
      rets: [{ id: 2, kind: 's', pid: 1, date: '2027-03-03', no: 1, items: [], amount: 800, note: '' }],
      invoices: [{ id: 10, no: 1, custId: 1, date: '2027-03-05', lines: [unit('x', 100)] }],
    });
    expect(incomeStatement(d, MARCH, 'buy')).toMatchObject({ costBase: 500, costBack: 800, cost: 0, grossProfit: 100 });
    const none = incomeStatement(d, { from: '2027-03-31', to: '2027-03-01' }, 'buy');
    expect([none.revenue.count, none.netSales, none.cost, none.salaries.amount, none.netProfit]).toEqual([0, 0, 0, 0, 0]);
    expect(monthSegments({ from: '2027-01-15', to: '2027-03-10' }).map((s) => [s.from, s.to, s.whole])).toEqual([
      ['2027-01-15', '2027-01-31', false],
      ['2027-02-01', '2027-02-28', true],
      ['2027-03-01', '2027-03-10', false],
    ]);
  });
});
