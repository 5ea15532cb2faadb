import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import {
  addCustomer,
  customerByCode,
  customerCodeError,
  deleteCustomer,
  hasMovements,
  isOverLimit,
  linkSupplier,
  registerRows,
  saveCustomerData,
  saveDiscount,
  saveLimit,
  saveOpening,
  suggestedSupplier,
  toggleArchive,
  unlinkSupplier,
} from './customers';
import { customerSuggestions } from './invoiceForm';
import { customerBalance, ledgerEntries, linkedNet, mergedLedgerEntries, supplierBalance } from '../parties/ledger';
import type { Customer, Invoice, InvoiceLine } from '../data/records';

const doc = (over: Partial<FactoryDoc> = {}): FactoryDoc => ({ ...normalizeDoc({}), next: 1000, ...over });
const unit = (price: number): InvoiceLine => ({ dens: 'x', qty: 1, w: 0, l: 0, h: 0, price, disc: 0, u: 'قطعة' });
const inv = (id: number, custId: number, total: number, over: Partial<Invoice> = {}): Invoice => ({
  id,
  no: id,
  custId,
  date: '2026-03-01',
  lines: [unit(total)],
  ...over,
});

describe('customer by typed code', () => {
  const d = doc({
    customers: [
      { id: 1, name: 'أحمد', code: 5 },
      { id: 2, name: 'سيد', code: 12, arch: true },
      { id: 3, name: 'منى', code: 120 },
      { id: 4, name: 'بلا كود' },
    ],
  });
  it.each([
    ['plain digits', '5', 1],
    ['Arabic-Indic digits', '١٢٠', 3],
    ['Eastern Arabic-Indic digits', '۱۲۰', 3],
    ['other characters are dropped', 'ك 1-2-0', 3],
    ['archived customers are not picked', '12', undefined],
    ['a customer without code answers to its position', '4', 4],
    ['the digits must equal the code exactly', '05', undefined],
    ['nothing typed', 'abc', undefined],
  ])('%s', (_name, typed, id) => {
    expect(customerByCode(d, typed)?.id).toBe(id);
  });
});

describe('customer balance', () => {
  // opening 1,000; invoice of 2,000 with 500 down and a 300 receipt; a cash invoice of 1,000 paid
  // in full; 200 received on account; a statement debit of 100 and a return credit of 250; a
  // monthly discount of 120 that counts and one of 999 that was undone.
  const rich = doc({
    customers: [{ id: 1, name: 'أحمد', code: 1, opening: 1000 }, { id: 2, name: 'آخر', code: 2 }],
    suppliers: [{ id: 50, name: 'أحمد', link: 1 }],
    invoices: [
      inv(10, 1, 2000, { down: 500, date: '2026-03-01' }),
      inv(11, 1, 1000, { cash: true, down: 1000, date: '2026-03-05' }),
      inv(12, 2, 777),
    ],
    receipts: [{ id: 20, invId: 10, amount: 300, date: '2026-03-03' }, { id: 21, invId: 12, amount: 7, date: '2026-03-03' }],
    cashbook: [
      { id: 30, kind: 'in', custId: 1, amount: 200, date: '2026-03-04' },
      { id: 31, kind: 'in', from: 'زائر', amount: 9999, date: '2026-03-04' },
      { id: 32, kind: 'out', suppId: 50, cat: 'مورد', amount: 400, date: '2026-03-04' },
    ],
    xst: [
      { id: 40, kind: 'customers', pid: 1, date: '2026-03-06', text: 'تسوية', debit: 100, credit: 0 },
      { id: 41, kind: 'customers', pid: 1, date: '2026-03-07', text: 'مرتجع عميل رقم 1', debit: 0, credit: 250, ret: 90 },
      { id: 42, kind: 'suppliers', pid: 1, date: '2026-03-07', text: 'ليس للعميل', debit: 5000, credit: 0 },
    ],
    mdisc: [
      { id: 60, custId: 1, month: '2026-02', base: 1200, pct: 10, amount: 120, date: '2026-03-01' },
      { id: 61, custId: 1, month: '2026-01', base: 9990, pct: 10, amount: 999, date: '2026-02-01', void: true },
    ],
    purchases: [{ id: 70, suppId: 50, amount: 3000, paid: 1000, date: '2026-03-02' }],
    payouts: [{ id: 71, suppId: 50, amount: 600, date: '2026-03-08' }],
  });
  const ahmed = rich.customers[0];

  it('sums opening, invoices less paid, cash received, statement entries and live discounts', () => {
    expect(customerBalance(rich, ahmed)).toBe(1000 + (2000 - 800) + (1000 - 1000) - 200 + 100 - 250 - 120);
    expect(customerBalance(rich, rich.customers[1])).toBe(770);
  });

  it('leaves one invoice out for the editor previous balance', () => {
    expect(customerBalance(rich, ahmed, { exceptInvoice: 10 })).toBe(1000 - 200 + 100 - 250 - 120);
  });

  it('is the closing balance of the ledger, whose lines come in date and id order', () => {
    const lines = ledgerEntries(rich, 'customers', ahmed);
    expect(lines.map((l) => [l.src, l.date, l.debit - l.credit])).toEqual([
      ['opening', '2026-03-01', 1000],
      ['invoice', '2026-03-01', 2000],
      ['down', '2026-03-01', -500],
      ['mdisc', '2026-03-01', -120],
      ['receipt', '2026-03-03', -300],
      ['cash', '2026-03-04', -200],
      ['invoice', '2026-03-05', 1000],
      ['down', '2026-03-05', -1000],
      ['entry', '2026-03-06', 100],
      ['entry', '2026-03-07', -250],
    ]);
  });

  it('dates a lone opening line with today', () => {
    const lone = doc({ customers: [{ id: 1, opening: -50 }] });
    expect(ledgerEntries(lone, 'customers', lone.customers[0], { today: '2026-04-02' })).toMatchObject([
      { src: 'opening', date: '2026-04-02', debit: -50, credit: 0 },
    ]);
  });

  it('nets a linked pair over the merged ledger', () => {
    const supplier = rich.suppliers[0];
    // opening 0 + 3,000 bought − 1,000 paid on receipt − 400 from the treasury − 600 paid out
    expect(supplierBalance(rich, supplier)).toBe(1000);
    const linked = { ...rich, customers: [{ ...ahmed, link: 50 }, rich.customers[1]] };
    expect(linkedNet(linked, 'customers', linked.customers[0])).toBe(customerBalance(rich, ahmed) - 1000);
    expect(linkedNet(linked, 'suppliers', supplier)).toBe(1000 - customerBalance(rich, ahmed));
    const merged = mergedLedgerEntries(linked, 'customers', linked.customers[0]);
    expect(merged.filter((l) => l.mirrored).map((l) => [l.src, l.debit, l.credit])).toEqual([
      ['purchase', 0, 3000],
      ['paid', 1000, 0],
      ['cash', 400, 0],
      ['payout', 600, 0],
    ]);
    expect(linkedNet(rich, 'customers', ahmed)).toBeUndefined();
    expect(linkedNet({ ...linked, suppliers: [] }, 'customers', linked.customers[0])).toBeUndefined();
  });

  it.each([
    ['an invoice', { invoices: [inv(10, 1, 5)] }, true],
    ['a cashbook entry of kind out', { cashbook: [{ id: 9, kind: 'out', custId: 1, amount: 5 }] }, true],
    ['a statement entry', { xst: [{ id: 9, kind: 'customers', pid: 1, date: '', text: '', debit: 0, credit: 0 }] }, true],
    ['a monthly discount', { mdisc: [{ id: 9, custId: 1, month: '2026-01', base: 1, pct: 1, amount: 1, date: '' }] }, true],
    ['only a void monthly discount', { mdisc: [{ id: 9, custId: 1, month: '2026-01', base: 1, pct: 1, amount: 1, date: '', void: true }] }, false],
    ['only a quotation', { quotes: [inv(10, 1, 5)] }, false],
    ['a supplier statement entry with the same id', { xst: [{ id: 9, kind: 'suppliers', pid: 1, date: '', text: '', debit: 1, credit: 0 }] }, false],
    ['an opening balance only', { customers: [{ id: 1, opening: 500 }] }, false],
    ['an opening balance of 0', { customers: [{ id: 1, opening: 0 }] }, false],
  ] as const)('movements: %s → %s', (_name, over, moves) => {
    const d = doc({ customers: [{ id: 1, name: 'x' }], ...(over as unknown as Partial<FactoryDoc>) });
    expect(hasMovements(d, 1)).toBe(moves);
    // Neither movements nor an opening balance go with a deleted customer.
    const owes = Number(d.customers[0].opening ?? 0) !== 0;
    expect(deleteCustomer(1)(d).customers.length).toBe(moves || owes ? 1 : 0);
  });

  it.each([
    [1000, 1000.004, false],
    [1000, 1000.006, true],
    [0, 99999, false],
    [undefined, 5, false],
  ])('limit %s with balance %s exceeded → %s', (limit, balance, over) => {
    expect(isOverLimit(balance, limit)).toBe(over);
  });
});

describe('register changes', () => {
  const three = doc({
    customers: [
      { id: 1, name: 'أحمد', code: 1, phone: '0100' },
      { id: 2, name: 'سيد', code: 7, arch: true },
      { id: 3, name: 'منى', code: 3, phone: '0122' },
    ],
  });

  it('adds with the next code, the typed phone, a non-zero opening and the tier', () => {
    const after = addCustomer({ name: ' كريم ', phone: ' 011 ', opening: '٢٥٠', tier: 4 })(three);
    expect(after.customers[3]).toEqual({ id: 1000, name: 'كريم', phone: ' 011 ', opening: 250, code: 8, tier: 4 });
    expect(after.next).toBe(1001);
    expect(addCustomer({ name: 'x', phone: '', opening: 'abc', tier: 1 })(three).customers[3]).toEqual({ id: 1000, name: 'x', phone: '', code: 8, tier: 1 });
  });

  it.each([
    ['', 'اكتب كود صحيح (رقم أكبر من صفر)'],
    ['0', 'اكتب كود صحيح (رقم أكبر من صفر)'],
    ['7', 'الكود 7 مستخدم للعميل: سيد'],
    ['٣', 'الكود 3 مستخدم للعميل: منى'],
    ['1', undefined],
    ['44', undefined],
  ])('code %j → %s', (code, error) => {
    expect(customerCodeError(three, 1, code)).toBe(error);
  });

  it('saves data, dropping the tier when emptied, and refuses a taken code', () => {
    const after = saveCustomerData(1, { code: '٤٤', name: ' أحمد علي ', phone: ' 0101 ', tier: '' })(
      { ...three, customers: [{ ...three.customers[0], tier: 2 }, ...three.customers.slice(1)] },
    );
    expect(after.customers[0]).toEqual({ id: 1, name: 'أحمد علي', code: 44, phone: '0101' });
    expect(saveCustomerData(1, { code: '7', name: 'x', phone: '', tier: '4' })(three)).toBe(three);
  });

  it.each([
    ['monthly sets the month it starts', {}, '15', 'month', { disc: 15, dtype: 'month', dsince: '2026-05' }],
    ['already monthly keeps its month', { dtype: 'month', dsince: '2026-01' }, '5', 'month', { disc: 5, dtype: 'month', dsince: '2026-01' }],
    ['monthly without a month gets one', { dtype: 'month' }, '5', 'month', { disc: 5, dtype: 'month', dsince: '2026-05' }],
    ['clamped to 100', {}, '250', 'inv', { disc: 100, dtype: 'inv' }],
    ['not a number is 0', {}, 'x', 'inv', { disc: 0, dtype: 'inv' }],
    ['below 0 is 0', {}, '-3', 'inv', { disc: 0, dtype: 'inv' }],
  ] as const)('discount: %s', (_name, before, pct, dtype, expected) => {
    const d = doc({ customers: [{ id: 1, name: 'x', ...before }] });
    expect(saveDiscount(1, pct, dtype, '2026-05')(d).customers[0]).toEqual({ id: 1, name: 'x', ...expected });
  });

  it.each([
    [saveOpening, '1500', { opening: 1500 }],
    [saveOpening, '-٢٠', { opening: -20 }],
    [saveOpening, 'abc', { opening: 0 }],
    [saveLimit, '20000', { limit: 20000 }],
    [saveLimit, '', { limit: 0 }],
  ])('%o %j', (save, text, expected) => {
    expect(save(1, text)(three).customers[0]).toMatchObject(expected);
  });

  it('archives and restores without touching other fields', () => {
    const archived = toggleArchive(1)(three);
    expect(archived.customers[0].arch).toBe(true);
    expect(toggleArchive(1)(archived).customers[0]).toEqual(three.customers[0]);
  });

  it.each([
    [false, '', [1, 3]],
    [true, '', [2]],
    [false, 'من', [3]],
    [false, '012', [3]],
    [false, '3', [3]],
    [false, '0100', [1]],
    [false, '0', [1, 3]],
  ])('rows: archived %s, search %j', (archived, q, ids) => {
    expect(registerRows(three, archived, q).map((c) => c.id)).toEqual(ids);
  });
});

describe('searching names however they are spelled', () => {
  const named = doc({
    customers: [
      { id: 1, name: 'أحمد سعيد', code: 7, phone: '01012' },
      { id: 2, name: 'مؤسسة الهدى', code: 8 },
      { id: 3, name: 'إيمان', code: 9 },
      { id: 4, name: 'مُنى', code: 10, arch: true },
    ],
  });
  it.each([
    ['احمد', [1]],
    ['مؤسسه الهدي', [2]],
    ['ايمان', [3]],
    ['آيمان', [3]],
    ['٧', [1]],
    ['٠١٠', [1]],
  ])('register: «%s» finds %j', (q, ids) => {
    expect(registerRows(named, false, q).map((c) => c.id)).toEqual(ids);
  });
  it('the invoice editor offers the same customers, archived ones left out', () => {
    expect(customerSuggestions(named, 'احمد').map((c) => c.id)).toEqual([1]);
    expect(customerSuggestions(named, 'منى')).toEqual([]);
  });
});

describe('link with a supplier', () => {
  const d = doc({
    customers: [{ id: 1, name: ' سعيد ' }, { id: 2, name: 'حسن', link: 11 }],
    suppliers: [
      { id: 10, name: 'سعيد', arch: true },
      { id: 11, name: 'حسن', link: 2 },
      { id: 12, name: 'سعيد' },
      { id: 13, name: 'سعيد2' },
    ],
  });
  const links = (x: FactoryDoc) => [x.customers.map((c: Customer) => c.link), x.suppliers.map((s) => s.link)];

  it('suggests the unlinked, unarchived supplier of the same trimmed name', () => {
    expect(suggestedSupplier(d, d.customers[0])?.id).toBe(12);
    expect(suggestedSupplier(d, { id: 9, name: 'حسن' })).toBeUndefined();
  });

  it.each([
    ['link sets both records', linkSupplier(1, 12), [[12, 11], [undefined, 2, 1, undefined]]],
    ['relinking frees the supplier linked before', linkSupplier(2, 13), [[undefined, 13], [undefined, undefined, undefined, 2]]],
    ['unlink clears both records', unlinkSupplier(2), [[undefined, undefined], [undefined, undefined, undefined, undefined]]],
    ['a missing supplier changes nothing', linkSupplier(1, 99), [[undefined, 11], [undefined, 2, undefined, undefined]]],
    // customer 1 points at supplier 11, which is paired with customer 2: that pair stays
    ['unlinking a one-sided link leaves the other pair', (x: FactoryDoc) => unlinkSupplier(1)({ ...x, customers: [{ ...x.customers[0], link: 11 }, x.customers[1]] }), [[undefined, 11], [undefined, 2, undefined, undefined]]],
    ['relinking from a one-sided link leaves the other pair', (x: FactoryDoc) => linkSupplier(1, 12)({ ...x, customers: [{ ...x.customers[0], link: 11 }, x.customers[1]] }), [[12, 11], [undefined, 2, 1, undefined]]],
  ])('%s', (_name, change, expected) => {
    expect(links(change(d))).toEqual(expected);
  });
});
