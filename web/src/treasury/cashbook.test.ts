import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { canSave, cashAmount, defaultCustodian, deleteMovement, formFromMovement, newCashForm, OTHER_PAYER, saveMovement, showsWorker, type CashForm } from './cashbook';

const DOC: FactoryDoc = {
  ...normalizeDoc({}),
  next: 100,
  customers: [{ id: 1, name: 'أحمد' }, { id: 2, name: 'قديم', arch: true }],
  suppliers: [{ id: 3, name: 'مورد', arch: true }],
  employees: [{ id: 4, name: 'كريم' }, { id: 5, name: 'موقوف', off: true }],
  cashbook: [
    { id: 7, date: '2026-02-01', kind: 'out', amount: 3000, cat: 'مرتبات', empId: 5, sal: '2026-01-01', by: 'payroll', eby: 'x', who: 'ناجي', note: 'مرتب يناير' },
    { id: 8, date: '2026-02-02', kind: 'in', amount: 90, custId: 2, who: 'سامح', pm: 'voda' },
    { id: 9, date: '2026-02-03', kind: 'out', amount: 40, cat: 'سلف', empId: 4, planId: 60 },
  ],
};

const form = (over: Partial<CashForm>): CashForm => ({ ...newCashForm(DOC, 'in', '2026-03-01'), ...over });

describe('cashbook editor', () => {
  it.each([
    ['٢٥٠', 250],
    ['12.5', 12.5],
    ['1,000', undefined],
    ['0', undefined],
    ['-5', undefined],
    ['1.2.3', undefined],
    ['', undefined],
    ['abc', undefined],
  ])('amount %j reads as %j', (typed, value) => expect(cashAmount(typed)).toBe(value));

  it.each<[string, Partial<CashForm>, boolean]>([
    ['a customer chosen', { amount: '10', cust: '1' }, true],
    ['no customer', { amount: '10' }, false],
    ['another payer with a name', { amount: '10', cust: OTHER_PAYER, from: ' البنك ' }, true],
    ['another payer, blank name', { amount: '10', cust: OTHER_PAYER, from: '  ' }, false],
    ['amount 0', { amount: '0', cust: '1' }, false],
    ['no custodian', { amount: '10', cust: '1', pick: { method: 'cash', who: '', chq: '', due: '' } }, false],
    ['no date', { amount: '10', cust: '1', date: '' }, false],
    ['out to a supplier without one', { kind: 'out', amount: '10', cat: 'مورد' }, false],
    ['out to a supplier', { kind: 'out', amount: '10', cat: 'مورد', supp: '3' }, true],
    ['out for gas', { kind: 'out', amount: '10', cat: 'غاز' }, true],
    ['an advance without a worker', { kind: 'out', amount: '10', cat: 'سلف' }, false],
    ['an advance to a worker', { kind: 'out', amount: '10', cat: 'سلف', emp: '4' }, true],
  ])('save enabled: %s', (_, over, ok) => expect(canSave(DOC, form(over))).toBe(ok));

  it('asks for no worker while every worker is paused', () => {
    const paused = { ...DOC, employees: [{ id: 5, name: 'موقوف', off: true }] };
    const f = form({ kind: 'out', amount: '10', cat: 'مرتبات' });
    expect(showsWorker(paused, f)).toBe(false);
    expect(canSave(paused, f)).toBe(true);
    expect(saveMovement(f)(paused).cashbook.at(-1)).not.toHaveProperty('empId');
  });

  it('writes a new movement with the next id and the picker fields', () => {
    const f = form({ amount: '٥٠٠', cust: OTHER_PAYER, from: ' صاحب المصنع ', note: '  إيداع ', pick: { method: 'cheque', who: 'رامي', chq: ' 12 ', due: '2026-04-01' } });
    const out = saveMovement(f)(DOC);
    expect(out.next).toBe(101);
    expect(out.cashbook.at(-1)).toEqual({ id: 100, date: '2026-03-01', kind: 'in', amount: 500, note: 'إيداع', from: 'صاحب المصنع', who: 'رامي', pm: 'cheque', chq: '12', due: '2026-04-01' });
    expect(out.customers).toBe(DOC.customers);
  });

  it('keeps id, creator, pay period and plan on an edit, and the paused worker or archived customer', () => {
    const salary = DOC.cashbook[0];
    const f = formFromMovement(salary);
    expect(f).toMatchObject({ kind: 'out', cat: 'مرتبات', emp: '5', amount: '3000' });
    expect(canSave(DOC, f, salary)).toBe(true);
    const out = saveMovement({ ...f, amount: '3100' }, 7)(DOC);
    expect(out.next).toBe(100);
    expect(out.cashbook[0]).toEqual({ id: 7, date: '2026-02-01', kind: 'out', amount: 3100, note: 'مرتب يناير', cat: 'مرتبات', empId: 5, who: 'ناجي', by: 'payroll', sal: '2026-01-01' });

    const receipt = DOC.cashbook[1];
    const g = formFromMovement(receipt);
    expect(g).toMatchObject({ cust: '2', pick: { method: 'voda', who: 'سامح' } });
    expect(saveMovement(g, 8)(DOC).cashbook[1]).toEqual({ id: 8, date: '2026-02-02', kind: 'in', amount: 90, note: '', custId: 2, who: 'سامح', pm: 'voda' });
    expect(saveMovement(formFromMovement(DOC.cashbook[2]), 9)(DOC).cashbook[2]).toMatchObject({ planId: 60, empId: 4 });
  });

  it('writes nothing for a movement gone meanwhile', () => {
    expect(saveMovement(form({ amount: '1', cust: '1' }), 55)(DOC)).toBe(DOC);
    expect(deleteMovement(55)(DOC)).toBe(DOC);
    expect(deleteMovement(8)(DOC).cashbook.map((c) => c.id)).toEqual([7, 9]);
  });

  it('preselects سامح, or the first name when the list has none', () => {
    expect(defaultCustodian(DOC)).toBe('سامح');
    expect(defaultCustodian({ ...DOC, whos: ['علي', 'سامح '] })).toBe('علي');
  });
});
