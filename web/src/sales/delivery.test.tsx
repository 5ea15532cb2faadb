// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { deliveryLineAmount, deliveryUnitPrice } from './invoice';
import {
  blankDeliveryLine,
  buildDelivery,
  deliveryDefaultPrice,
  emptyDelivery,
  saveCustomerPrices,
  saveDelivery,
  typeDeliveryCode,
  type DeliveryForm,
} from './delivery';
import { arabicWeekday } from './DeliverySheet';
import { InvoiceSheet } from './InvoiceSheet';
import { button, click, mount, type, type Mounted } from './testHarness';
import { CustomersTab } from './CustomersTab';

const factory = (): FactoryDoc => ({
  ...normalizeDoc({}),
  next: 100,
  brand: { template: 'velka' } as FactoryDoc['brand'],
  customers: [{ id: 1, name: 'مخزن الشرق', code: 1, tier: 4, prices: { '11': 0 } }],
  types: [
    { id: 10, name: 'لوح فوم', code: 1, price: 50 },
    { id: 11, name: 'غراء', code: 2, price: 40, kilo: true, unit: 'كيلو' },
  ],
});

function note(doc: FactoryDoc, lines: Partial<DeliveryForm['lines'][number]>[]): DeliveryForm {
  const f = typeDeliveryCode(doc, emptyDelivery(), '1');
  return { ...f, lines: lines.map((l, i) => ({ ...blankDeliveryLine(i + 1), ...l })) };
}

let m: Mounted;
afterEach(() => m?.unmount());

describe('delivery notes', () => {
  it('prices by the metre of width and by the kilo, and numbers a series from 00001', () => {
    const doc = factory();
    const b = buildDelivery(doc, note(doc, [{ item: '10', qty: '3', w: '120', l: '200' }, { item: '11', qty: '12.5', price: '40' }]), { series: 'f', today: '2027-03-05' });
    const [width, kilo] = b.inv.lines;
    expect([deliveryUnitPrice(width), deliveryLineAmount(width)]).toEqual([60, 180]);
    expect([kilo.k, kilo.w, deliveryLineAmount(kilo)]).toEqual([true, 0, 500]);
    expect(b.total).toBe(680);
    const saved = saveDelivery(note(doc, [{ item: '10', qty: '3', w: '120' }]), { series: 'f', today: '2027-03-05' })(doc);
    expect(saved.invoices[0]).toMatchObject({ id: 100, no: 1, ser: 'f', tpl: 'velka', cash: false, disc: 0, vat: false, down: 0 });
    m = mount(InvoiceSheet, saved, { inv: saved.invoices[0] });
    const text = m.container.textContent ?? '';
    expect(text).toContain('إذن تسليم 00001');
    expect(text).toContain(arabicWeekday('2027-03-05') + ' 5/3/2027');
    expect(arabicWeekday('2027-03-05')).toBe('الجمعة');
    expect(text).toContain('مدير التسليم');
    expect(text).toContain('المستلم');
  });

  it("proposes the customer's own price, 0 included, and the tier price once the box is emptied", () => {
    const doc = factory();
    expect(deliveryDefaultPrice(doc.customers[0], doc.types[1])).toBe(0);
    const emptied = saveCustomerPrices(1, { '11': '', '10': '55', bad: 'abc' }, '300', true)(doc);
    expect(emptied.customers[0]).toMatchObject({ opening: 300, prices: { '10': 55 } });
    expect(deliveryDefaultPrice(emptied.customers[0], emptied.types[1])).toBe(40);
    // without the price permission the stored prices stay exactly as they are
    const clerk = saveCustomerPrices(1, { '11': '99' }, '0', false)(doc);
    expect(clerk.customers[0].prices).toBe(doc.customers[0].prices);
  });

  it("shows the customer's price panel in his card and saves his prices with the message", () => {
    m = mount(CustomersTab, factory(), { perms: { price: true, disc: true, owner: true } });
    expect(m.container.querySelector('.qv-s-cust-name')?.textContent).toContain('💰 اضغط لتحديد أسعار هذا العميل');
    click(m.container.querySelector('.qv-s-cust-btn') as HTMLButtonElement);
    expect([...m.container.querySelectorAll('.qv-s-tabs button')].map((b) => b.textContent)).toContain('البيانات');
    expect(m.container.textContent).not.toContain('الخصم');
    const boxes = [...m.container.querySelectorAll('.qv-cp-item input')] as HTMLInputElement[];
    expect(boxes.map((b) => [b.placeholder, b.value])).toEqual([['العام 50', ''], ['العام 40', '0']]);
    type(boxes[0], '45');
    click(button(m.container, 'حفظ الأسعار'));
    expect(m.container.textContent).toContain(' ✓ تم حفظ أسعار مخزن الشرق');
    expect(m.doc().customers[0].prices).toEqual({ '10': 45, '11': 0 });
  });
});
