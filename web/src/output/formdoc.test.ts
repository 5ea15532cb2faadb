import { describe, expect, it } from 'vitest';
import { factoryHead, formDocModel, langOf, type ReturnFormValues, type SaleNoteFormValues } from './formdoc';

const factory = { name: 'مصنع النور' };

const ret: ReturnFormValues = {
  kind: 'return',
  side: 'c',
  party: 'مخزن الشرق',
  date: '2027-03-05',
  lines: [
    { item: 'فوم 30', qty: '2', price: '1250.5' },
    { item: '', qty: '3', price: '10' }, // no item: left out
    { item: 'سوست', qty: '', price: '' }, // neither quantity nor price: left out
    { item: 'اسفنج', qty: '4', price: '' }, // quantity only: kept, total empty
  ],
  note: '  تالف  ',
  total: 2501,
};

describe('return form document', () => {
  it('builds the Arabic document from the form values', () => {
    expect(formDocModel(ret, factory, 'ar', '2027-03-09')).toEqual({
      title: 'مرتجع عميل',
      factory,
      meta: [
        { label: 'العميل', value: 'مخزن الشرق' },
        { label: 'التاريخ', value: '2027-03-05', ltr: true },
      ],
      columns: ['الصنف', 'الكمية', 'السعر', 'الإجمالي'],
      rows: [
        ['فوم 30', '2', '1250.5', '2,501'],
        ['اسفنج', '4', '', ''],
      ],
      note: { label: 'ملاحظة', value: 'تالف' },
      totals: [{ label: 'إجمالي المرتجع', value: '2,501' }],
    });
  });

  it('uses the supplier labels in English and leaves empty pairs and notes out', () => {
    const m = formDocModel({ ...ret, side: 's', party: '', note: ' ', total: '12.345' }, factory, 'en', '2027-03-09');
    expect(m.title).toBe('Supplier return');
    expect(m.meta).toEqual([{ label: 'Date', value: '2027-03-05', ltr: true }]);
    expect(m.columns).toEqual(['Item', 'Qty', 'Price', 'Total']);
    expect(m.note).toBeUndefined();
    expect(m.totals).toEqual([{ label: 'Return total', value: '12.35' }]);
  });
});

describe('sales statement form document', () => {
  const note: SaleNoteFormValues = {
    kind: 'saleNote',
    no: 14,
    customerName: '',
    customerCode: '305',
    lines: [
      { code: '1', description: 'فوم 30', count: 2, width: 90, length: 190, height: 10, unit: 'م³', price: 4000, total: '2,736' },
      {},
      { description: 'نقل' },
    ],
    totals: [
      { label: 'إجمالي الحجم م³', value: '0.684' },
      { label: 'Total volume', value: '0.684' },
      { label: 'قيمة البيان', value: '2,736' },
      { label: 'الإجمالي', value: '2,736' },
    ],
  };

  it('titles with the number, takes the code without a name, dates with today', () => {
    const m = formDocModel(note, factory, 'ar', '2027-03-10');
    expect(m.title).toBe('بيان بيع 14');
    expect(m.meta).toEqual([
      { label: 'العميل', value: '305' },
      { label: 'التاريخ', value: '2027-03-10', ltr: true },
    ]);
    expect(m.columns).toEqual(['الكود', 'البيان', 'العدد', 'العرض', 'الطول', 'الارتفاع', 'الوحدة', 'السعر', 'الإجمالي']);
    expect(m.rows).toEqual([
      ['1', 'فوم 30', '2', '90', '190', '10', 'م³', '4000', '2,736'],
      ['', 'نقل', '', '', '', '', '', '', ''],
    ]);
    expect(m.totals).toEqual([
      { label: 'قيمة البيان', value: '2,736' },
      { label: 'الإجمالي', value: '2,736' },
    ]);
  });

  it('labels in English only for the stored value "en"', () => {
    expect(['en', 'EN', 'ar', '', null].map(langOf)).toEqual(['en', 'ar', 'ar', 'ar', 'ar']);
    expect(formDocModel(note, factory, 'en', '2027-03-10').title).toBe('Sale note 14');
  });
});

describe('form document head', () => {
  const png = 'data:image/png;base64,AAAA';
  it.each([
    [undefined, { name: 'الزلفار' }],
    [{ brand: { name: ' مصنع ' } }, { name: 'مصنع' }],
    [{ brand: { name: 'م', logo: png } }, { name: 'م', logo: png }],
    [{ brand: { name: 'م', logo: 'data:image/png;base64,BBBB', logo2: png } }, { name: 'م', logo: png }],
    [{ brand: { name: 'م', logo: 'javascript:alert(1)' } }, { name: 'م' }],
  ])('%j heads with %j', (doc, want) => {
    expect(factoryHead(doc)).toEqual(want);
  });
});
