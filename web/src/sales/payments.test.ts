import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { isPaid, unpaidRemainder } from './invoice';
import { customerBalance } from '../parties/ledger';
import { paymentAmount, recordPayment } from './payments';
import { CASH_PICK, chooseMethod, custodians, pickFields, pickFromRecord, pressCustodian, type PaymentPick } from '../data/payment-methods';

describe('payment-method picker', () => {
  const pick = (over: Partial<PaymentPick>): PaymentPick => ({ ...CASH_PICK, ...over });

  it.each<[string, PaymentPick, object]>([
    ['cash without a custodian stores nothing', CASH_PICK, {}],
    ['a cheque without a number', pick({ method: 'cheque', chq: '  ' }), { pm: 'cheque' }],
    ['a cheque with number and due date', pick({ method: 'cheque', chq: ' 123 ', due: '2026-07-01', who: 'رامي' }), { pm: 'cheque', chq: '123', due: '2026-07-01', who: 'رامي' }],
    ['cheque details typed, then a wallet chosen', pick({ method: 'voda', chq: '9', due: '2026-07-01' }), { pm: 'voda' }],
    ['"كاش" and a custodian, then "نقدي"', chooseMethod(pressCustodian(chooseMethod(CASH_PICK, 'voda'), 'ناجي'), 'cash'), { who: 'ناجي' }],
  ])('%s', (_name, p, fields) => {
    expect(pickFields(p)).toEqual(fields);
    expect(pickFields(pickFromRecord(pickFields(p)))).toEqual(fields);
  });

  it('a second press on the chosen custodian clears it, unless one is required', () => {
    const chosen = pressCustodian(CASH_PICK, 'سامح');
    expect([pressCustodian(chosen, 'سامح').who, pressCustodian(chosen, 'سامح', true).who, pressCustodian(chosen, 'ناجي').who]).toEqual(['', 'سامح', 'ناجي']);
  });

  it('reads an unknown method as cash and offers the default custodians while none are named', () => {
    expect(pickFromRecord({ pm: 'gold' as never, who: 'x' })).toEqual({ method: 'cash', who: 'x', chq: '', due: '' });
    const doc = normalizeDoc({});
    expect([custodians(doc), custodians({ ...doc, whos: [] }), custodians({ ...doc, whos: ['أم علي'] })]).toEqual([
      ['سامح', 'ناجي', 'رامي', 'أخرى'],
      ['سامح', 'ناجي', 'رامي', 'أخرى'],
      ['أم علي'],
    ]);
  });
});

describe('recording a payment against an invoice', () => {
  // invoice total 5,000 (one unit line), down payment 1,000
  const base = (): FactoryDoc => ({
    ...normalizeDoc({}),
    next: 20,
    customers: [{ id: 1, name: 'عميل', code: 1 }],
    invoices: [{ id: 5, no: 2001, custId: 1, date: '2026-05-01', lines: [{ dens: 'x', qty: 1, w: 0, l: 0, h: 0, price: 5000, disc: 0, u: 'قطعة' }], down: 1000 }],
  });
  const pay = (doc: FactoryDoc, amount: string, pick: PaymentPick = CASH_PICK) => recordPayment(5, amount, pick, '2026-05-09')!(doc);

  it('stores a receipt with the picker fields; 1,500 and 2,500 pay the invoice off', () => {
    const once = pay(base(), '1500', { method: 'insta', who: 'رامي', chq: '', due: '' });
    expect(once.receipts).toEqual([{ id: 20, invId: 5, amount: 1500, date: '2026-05-09', pm: 'insta', who: 'رامي' }]);
    const twice = pay(once, '٢٥٠٠');
    expect(twice.next).toBe(22);
    expect([unpaidRemainder(twice, twice.invoices[0]), isPaid(twice, twice.invoices[0])]).toEqual([0, true]);
    // nothing is left to pay: a further payment records nothing
    expect(pay(twice, '200')).toBe(twice);
  });

  it('has no upper bound: 3,000 against 2,500 open leaves −500 and lowers the balance by 3,000', () => {
    const open = pay(base(), '1500');
    const before = customerBalance(open, open.customers[0]);
    const after = pay(open, '3000');
    expect(unpaidRemainder(after, after.invoices[0])).toBe(-500);
    expect(isPaid(after, after.invoices[0])).toBe(true);
    expect(before - customerBalance(after, after.customers[0])).toBe(3000);
  });

  it.each(['', '  ', 'abc', '0', '-5', '1,000'])('ignores the amount %j', (text) => {
    expect(recordPayment(5, text, CASH_PICK, '2026-05-09')).toBeUndefined();
  });

  it('reads decimals and Arabic digits', () => {
    expect([paymentAmount('١٢٫٥'), paymentAmount(' 99.75 ')]).toEqual([12.5, 99.75]);
  });

  it('leaves the document alone when the invoice is gone', () => {
    const doc = base();
    expect(recordPayment(6, '100', CASH_PICK, '2026-05-09')!(doc)).toBe(doc);
  });
});
