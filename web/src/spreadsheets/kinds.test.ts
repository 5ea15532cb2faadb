import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { confirmChange, planFile, resultLine, runPlans, undoChange, undoLine, type AddedIds, type Mode } from './flow';
import { isExample, mapColumns, normalizeHeader } from './headers';
import type { Sheet } from './read';
import { cellDate, cellNumber, cellPhone } from './values';

const base = (over: Partial<FactoryDoc> = {}): FactoryDoc => ({ ...normalizeDoc({}), next: 100, ...over });

/** Runs sheets through planning and every kind; answers the results and the document after. */
function run(doc: FactoryDoc, sheets: Sheet[], mode: Mode = 'all') {
  const plan = planFile(sheets, mode);
  if ('error' in plan) return { error: plan.error };
  const { doc: after, results } = runPlans(doc, plan.plans);
  const by = (kind: string) => results.find((r) => r.plan.kind === kind)!.result;
  return { after, results, by, note: plan.note };
}
const ok = (r: ReturnType<typeof run>) => {
  if ('error' in r) throw new Error(r.error);
  return r;
};

describe('cells', () => {
  it.each([
    ['1,500', 1500],
    ['(1,500)', -1500],
    ['١٢٣٫٥', 123.5],
    ['1٬234', 1234],
    [' 7 ', 7],
    ['', 0],
    ['-3', -3],
    ['1.2.3', undefined],
    ['abc', undefined],
    ['5-', undefined],
  ])('number %j is %j', (t, n) => expect(cellNumber(t)).toBe(n));

  it.each([
    ['1001234567', '01001234567'],
    ['1001234567.0', '01001234567'],
    ['٠١٢ ٣٤٥-٦٧٨٩٠', '01234567890'],
    ['+20 100 123 4567', '+201001234567'],
    ['2001234567', '2001234567'],
  ])('phone %j is %j', (t, p) => expect(cellPhone(t)).toBe(p));

  it.each<[string, string | undefined, boolean?]>([
    ['45962', '2025-11-01'],
    ['45962.75', '2025-11-01'],
    ['44500', '2025-11-01', true],
    ['19999', undefined],
    ['2026-1-5', '2026-01-05'],
    ['2026/11/30 10:00', '2026-11-30'],
    ['30.11.2026', '2026-11-30'],
    ['5-1-26', '2026-01-05'],
    ['2026-02-30', undefined],
    ['٢٠٢٦-١١-٠١', '2026-11-01'],
    ['أمس', undefined],
  ])('date %j is %j', (t, d, d1904) => expect(cellDate(t, d1904)).toBe(d));
});

describe('headers', () => {
  it.each([
    ['الاسم:', 'name'],
    ['اسم العميل (كما في الدفتر)', 'name'],
    ['Name', 'name'],
    ['رقم الموبايل', 'phone'],
    ['  الرصيد  الافتتاحي ', 'bal'],
  ])('%j is the %s column', (head, field) => expect(mapColumns('customers', ['x', head])).toMatchObject({ [field]: 1 }));

  it('takes exact headers first, then headers holding a long synonym', () => {
    expect(mapColumns('cash', ['البيان', 'تاريخ الحركة', 'المبلغ بالجنيه', 'المبلغ'])).toEqual({ note: 0, amount: 3, date: 1 });
    expect(normalizeHeader('الأصنافُ')).toBe('اصناف');
  });

  it.each([
    ['(مثال) أحمد', true],
    ['مثال', true],
    ['( مثال: فوم', true],
    ['مثالي للمفروشات', false],
    ['أحمد (مثال)', false],
  ])('example row %j: %s', (t, yes) => expect(isExample(t)).toBe(yes));
});

describe('kinds', () => {
  const sheet = (name: string, rows: string[][]): Sheet => ({ name, rows });

  it('adds customers with codes and openings, skips present names, refuses the rest', () => {
    const doc = base({ customers: [{ id: 1, name: 'أحمد  علي', code: 7 }] });
    const r = ok(run(doc, [sheet('العملاء', [['كشف العملاء'], ['الاسم', 'التليفون', 'الرصيد'], ['(مثال) أحمد', '0100', '1'], ['منى', '1001234567', '(250)'], ['أحمد علي', '', ''], ['', '0111', '5'], ['سعيد', '', 'كتير'], ['منى', '', '']])]));
    expect(r.by('customers').add).toEqual([{ id: 100, name: 'منى', phone: '01001234567', opening: -250, code: 8 }]);
    expect(r.by('customers').skipped).toEqual([{ row: 5, name: 'أحمد علي', reason: 'موجود بالفعل' }, { row: 8, name: 'منى', reason: 'موجود بالفعل' }]);
    expect(r.by('customers').refused).toEqual([{ row: 6, name: '', reason: 'الاسم فاضي' }, { row: 7, name: 'سعيد', reason: 'الرصيد مش رقم صحيح' }]);
    expect(r.after.next).toBe(101);
  });

  it('gives items codes: a taken code 5 takes the category\'s next code and is listed', () => {
    const doc = base({ categories: [{ id: 9, name: 'مراتب', start: 300 }], types: [{ id: 1, name: 'قديم', code: 5 }, { id: 2, name: 'مرتبة', code: 300, cat: 9 }] });
    const r = ok(run(doc, [sheet('الأصناف', [['الاسم', 'القسم', 'الوحدة', 'سعر البيع', 'سعر الشراء', 'الكمية الحالية', 'الكود'], ['جديد', 'مراتب', 'قطعة', '1,200', '', '-3', '5'], ['حر', '', '', '', '10', '', '40'], ['تاني', '', '', '', '', '', '']])]));
    expect(r.by('types').add).toEqual([
      { id: 100, name: 'جديد', price: 1200, code: 301, tiers: [null, null, null, null, null], unit: 'قطعة', cat: 9, qty: -3, qid: 100 },
      { id: 101, name: 'حر', price: 0, code: 40, tiers: [null, null, null, null, null], buy: 10 },
      { id: 102, name: 'تاني', price: 0, code: 302, tiers: [null, null, null, null, null] },
    ]);
    expect(r.by('types').changed).toEqual([{ row: 2, name: 'جديد', reason: 'الكود 5 مستخدم، اتاخد الكود 301' }]);
  });

  it.each<[string, string[], string]>([
    ['an unknown category', ['x', 'كنب', '', '', '', '', ''], 'القسم «كنب» مش موجود في الأقسام'],
    ['an unknown unit', ['x', '', 'علبة', '', '', '', ''], 'الوحدة «علبة» مش من وحدات البرنامج'],
    ['a negative price', ['x', '', '', '-1', '', '', ''], 'سعر البيع مش رقم صحيح'],
    ['a bad cost', ['x', '', '', '', 'غالي', '', ''], 'سعر الشراء مش رقم صحيح'],
    ['a bad quantity', ['x', '', '', '', '', 'شوية', ''], 'الكمية مش رقم صحيح'],
    ['a fractional code', ['x', '', '', '', '', '', '2.5'], 'الكود لازم يكون رقم صحيح'],
  ])('refuses an item with %s', (_, row, reason) => {
    const r = ok(run(base(), [sheet('الأصناف', [['الاسم', 'القسم', 'الوحدة', 'سعر البيع', 'سعر الشراء', 'الكمية الحالية', 'الكود'], row])]));
    expect(r.by('types').refused).toEqual([{ row: 2, name: 'x', reason }]);
  });

  const CASH_HEAD = ['التاريخ', 'النوع', 'المبلغ', 'وارد', 'منصرف', 'العميل', 'المورد', 'التصنيف', 'البيان'];
  const cashDoc = () =>
    base({
      customers: [{ id: 1, name: 'علي' }, { id: 2, name: 'توأم' }, { id: 3, name: 'توأم' }],
      suppliers: [{ id: 4, name: 'مصنع' }],
      cashbook: [{ id: 5, date: '2026-01-02', kind: 'in', amount: 100, custId: 1, note: '' }],
    });

  it.each<[string, string[], Record<string, unknown> | string]>([
    ['a receipt from a customer', ['2026-01-03', 'قبض', '500', '', '', 'علي', '', '', ''], { kind: 'in', amount: 500, custId: 1, note: '' }],
    ['صرف 300 without category', ['2026-01-03', 'صرف', '300', '', '', '', '', '', ''], { kind: 'out', amount: 300, cat: 'أخرى', note: '' }],
    ['a negative amount without type', ['2026-01-03', '', '-40', '', '', '', '', 'غاز', 'أنبوبة'], { kind: 'out', amount: 40, cat: 'غاز', note: 'أنبوبة' }],
    ['an unknown category kept in the note', ['2026-01-03', 'صرف', '10', '', '', '', '', 'بوفيه', 'شاي'], { kind: 'out', cat: 'أخرى', note: 'بوفيه - شاي' }],
    ['a payment to a supplier', ['2026-01-03', '', '', '', '80', '', 'مصنع', '', ''], { kind: 'out', amount: 80, cat: 'مورد', suppId: 4 }],
    ['a receipt without customer', ['45962', '', '', '70', '', '', '', '', 'إيداع'], { date: '2025-11-01', kind: 'in', from: 'إيداع' }],
    ['500 in and 200 out', ['2026-01-03', '', '', '500', '200', '', '', '', ''], 'فيه مبلغ وارد ومنصرف في نفس الصف'],
    ['a bad date', ['امبارح', 'قبض', '5', '', '', '', '', '', ''], 'التاريخ مش مفهوم (اكتبه 2026-11-30)'],
    ['a bad amount', ['2026-01-03', 'قبض', 'خمسة', '', '', '', '', '', ''], 'المبلغ مش رقم صحيح'],
    ['an unknown type', ['2026-01-03', 'تحويل', '5', '', '', '', '', '', ''], 'النوع «تحويل» مش مفهوم (قبض أو صرف)'],
    ['no type', ['2026-01-03', '', '5', '', '', '', '', '', ''], 'مفيش نوع (قبض أو صرف)'],
    ['amount zero', ['2026-01-03', 'قبض', '0', '', '', '', '', '', ''], 'المبلغ لازم يكون أكبر من صفر'],
    ['a receipt from a supplier', ['2026-01-03', 'قبض', '5', '', '', '', 'مصنع', '', ''], 'القبض بيكون من عميل، مش من مورد'],
    ['an unknown customer', ['2026-01-03', 'قبض', '5', '', '', 'سمير', '', '', ''], 'العميل «سمير» مش موجود، استورد العملاء الأول'],
    ['a customer name held twice', ['2026-01-03', 'قبض', '5', '', '', 'توأم', '', '', ''], '«توأم» مكرر، صححه في البرنامج الأول'],
    ['an unknown supplier', ['2026-01-03', 'صرف', '5', '', '', '', 'ورشة', '', ''], 'المورد «ورشة» مش موجود، استورد الموردين الأول'],
    ['category مورد without supplier', ['2026-01-03', 'صرف', '5', '', '', '', '', 'مورد', ''], 'التصنيف مورد لكن اسم المورد فاضي'],
  ])('cash: %s', (_, row, expected) => {
    const r = ok(run(cashDoc(), [sheet('الخزنة', [CASH_HEAD, row])]));
    const res = r.by('cash');
    if (typeof expected === 'string') expect(res.refused.map((x) => x.reason)).toEqual([expected]);
    else expect(res.add[0]).toMatchObject(expected);
  });

  it('skips a cash row that matches an existing movement once, and sums the rest', () => {
    const row = ['2026-01-02', 'قبض', '100', '', '', 'علي', '', '', ''];
    const r = ok(run(cashDoc(), [sheet('الخزنة', [CASH_HEAD, row, row])]));
    expect(r.by('cash').skipped).toEqual([{ row: 2, name: 'علي', reason: 'موجود بالفعل في الخزنة' }]);
    expect(r.by('cash').add).toHaveLength(1);
    expect(r.by('cash').summary).toBe('وارد 100 · منصرف 0');
  });

  const STMT_HEAD = ['الاسم', 'النوع', 'التاريخ', 'البيان', 'مدين', 'دائن'];
  it.each<[string, string[], Record<string, unknown> | string | null]>([
    ['a customer debit', ['علي', '', '2026-10-01', 'فاتورة 1', '3,000', ''], { kind: 'customers', pid: 1, date: '2026-10-01', text: 'فاتورة 1', debit: 3000, credit: 0 }],
    ['a supplier credit without text', ['مصنع', 'مورد', '2026-10-01', '', '', '50'], { kind: 'suppliers', pid: 4, text: 'دائن', credit: 50 }],
    ['a total row without date', ['الإجمالي', '', '', '', '3000', ''], null],
    ['no party', ['', '', '2026-10-01', '', '1', ''], 'الاسم فاضي'],
    ['both sides', ['علي', '', '2026-10-01', '', '1', '1'], 'مدين ودائن الاتنين في نفس الصف، اكتبهم في صفين'],
    ['both zero', ['علي', '', '2026-10-01', '', '', ''], 'مدين ودائن الاتنين صفر'],
    ['a negative side', ['علي', '', '2026-10-01', '', '-1', ''], 'مدين أو دائن مش رقم صحيح'],
    ['a name on both sides', ['مشترك', '', '2026-10-01', '', '1', ''], 'الاسم موجود عميل ومورد، اكتب النوع (عميل أو مورد)'],
    ['an unknown type', ['علي', 'بنك', '2026-10-01', '', '1', ''], 'النوع «بنك» مش مفهوم (عميل أو مورد)'],
    ['a customer that is none', ['مصنع', 'عميل', '2026-10-01', '', '1', ''], '«مصنع» مش موجود في العملاء، استوردهم الأول'],
    ['nobody', ['سمير', '', '2026-10-01', '', '1', ''], '«سمير» مش موجود في العملاء ولا الموردين، استوردهم الأول'],
  ])('statement: %s', (_, row, expected) => {
    const doc = { ...cashDoc(), customers: [...cashDoc().customers, { id: 6, name: 'مشترك' }], suppliers: [...cashDoc().suppliers, { id: 7, name: 'مشترك' }] };
    const r = ok(run(doc, [sheet('كشف حساب', [STMT_HEAD, row])]));
    const res = r.by('stmt');
    if (expected === null) expect([res.add.length, res.refused.length]).toEqual([0, 0]);
    else if (typeof expected === 'string') expect(res.refused.map((x) => x.reason)).toEqual([expected]);
    else expect(res.add[0]).toMatchObject(expected);
  });
});

describe('a whole file', () => {
  const FILE: Sheet[] = [
    { name: 'حركة الخزنة', rows: [['التاريخ', 'النوع', 'المبلغ', 'العميل'], ['2026-11-01', 'قبض', '500', 'زبون جديد']] },
    { name: 'عملائي', rows: [['الاسم', 'التليفون'], ['زبون جديد', '']] },
    { name: 'الأصناف', rows: [['الاسم', 'سعر البيع'], ['فوم', '10']] },
    { name: 'ملاحظات', rows: [['أي كلام']] },
  ];

  it('orders kinds so a cash row names a customer of the same file, and says which sheets it left', () => {
    const r = ok(run(base(), FILE));
    expect(r.results.map((x) => x.plan.kind)).toEqual(['customers', 'types', 'cash']);
    expect(r.by('cash').add).toEqual([{ id: 102, date: '2026-11-01', kind: 'in', amount: 500, note: '', custId: 100 }]);
    expect(r.note).toBe('اتجاهلت أوراق: مقدرتش أعرف الورقة «ملاحظات». سمّيها: العملاء، الموردين، الأصناف، الخزنة أو كشف حساب.');
  });

  it('adds nothing the second time', () => {
    const first = ok(run(base(), FILE));
    const second = ok(run(first.after, FILE));
    expect(second.results.map((x) => [x.result.add.length, x.result.skipped.length])).toEqual([[0, 1], [0, 1], [0, 1]]);
  });

  it('says why a file gives nothing', () => {
    expect(run(base(), [{ name: 'العملاء', rows: [['رقم'], ['1']] }])).toEqual({ error: 'ورقة «العملاء»: مش لاقي صف العناوين (لازم عمود «الاسم»). حمّل القالب.' });
    expect(run(base(), [{ name: 'العملاء', rows: [['الاسم'], ['(مثال) x']] }])).toEqual({ error: 'الملف مفيهوش صفوف بيانات.' });
    expect(run(base(), [{ name: 'x', rows: [['الاسم', 'الوحدة'], ['فوم', 'قطعة']] }], 'types')).toMatchObject({ results: [{ result: { add: [{ name: 'فوم' }] } }] });
  });

  it('confirms in one change and undoes it, keeping a customer that got an invoice meanwhile', () => {
    let ids: AddedIds = {};
    const plan = planFile(FILE, 'all');
    if ('error' in plan) throw new Error(plan.error);
    const change = confirmChange(plan.plans, (got) => (ids = got));
    const done = change(base({ next: 200 }));
    expect(ids).toEqual({ customers: [200], types: [201], cashbook: [202] });
    expect(done.next).toBe(203);
    const withInvoice = { ...done, invoices: [{ id: 203, no: 1, custId: 200, date: '2026-11-02', lines: [] }], next: 204 };
    let kept = -1;
    const undone = undoChange(ids, (n) => (kept = n))(withInvoice);
    expect([undone.customers.map((c) => c.id), undone.types, undone.cashbook, undone.next]).toEqual([[200], [], [], 204]);
    expect(undoLine(kept)).toBe('تم التراجع عن الاستيراد. فضل 1 عليهم حركات.');
    const plain = undoChange(ids, (n) => (kept = n))(done);
    expect([plain.customers, kept]).toEqual([[], 0]);
  });

  it.each<[string, Partial<FactoryDoc>]>([
    ['a quote names the customer', { quotes: [{ id: 300, no: 1, custId: 200, date: '2026-11-02', lines: [] }] }],
    ['a return names the customer', { rets: [{ id: 300, kind: 'c', pid: 200, date: '2026-11-02', no: 1, items: [], amount: 5, note: '' }] }],
    ['a statement entry names the customer', { xst: [{ id: 300, kind: 'customers', pid: 200, date: '2026-11-02', text: 'x', debit: 1, credit: 0 }] }],
  ])('undo keeps an imported customer when %s', (_, over) => {
    let ids: AddedIds = {};
    const plan = planFile([{ name: 'العملاء', rows: [['الاسم'], ['جديد']] }], 'all');
    if ('error' in plan) throw new Error(plan.error);
    const done = confirmChange(plan.plans, (got) => (ids = got))(base({ next: 200 }));
    let kept = 0;
    const undone = undoChange(ids, (n) => (kept = n))({ ...done, ...over });
    expect([undone.customers.map((c) => c.id), kept]).toEqual([[200], 1]);
  });

  it('undo keeps an imported supplier that a customer is linked to', () => {
    let ids: AddedIds = {};
    const plan = planFile([{ name: 'الموردين', rows: [['الاسم'], ['مورد جديد']] }], 'all');
    if ('error' in plan) throw new Error(plan.error);
    const done = confirmChange(plan.plans, (got) => (ids = got))(base({ next: 200 }));
    const linked = { ...done, customers: [{ id: 5, name: 'نفس الشخص', link: 200 }] };
    expect(undoChange(ids, () => {})(linked).suppliers.map((x) => x.id)).toEqual([200]);
    expect(undoChange(ids, () => {})(done).suppliers).toEqual([]);
  });

  it('writes the result line', () => {
    const r = ok(run(base(), [...FILE, { name: 'الموردين', rows: [['الاسم', 'الرصيد'], ['مصنع', 'x'], ['ورشة', '']] }]));
    expect(resultLine(r.results)).toBe('تم إضافة 1 العملاء، 1 الموردين، 1 الأصناف، 1 الخزنة و1 فيهم خطأ لم يُضافوا.');
    expect(resultLine(ok(run(r.after, FILE)).results)).toBe('تم إضافة 0 العملاء، 0 الأصناف، 0 الخزنة وتخطي 3 موجودين.');
  });
});
