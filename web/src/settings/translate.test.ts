import { describe, expect, it } from 'vitest';
import { PHRASES } from './phrases';
import { translateText } from './translate';

describe('translateText', () => {
  it.each([
    ['  العملاء  ', '  Customers  '],
    ['فاتورة 15', 'Invoice 15'],
    ['فاتورة رقم 15', 'Invoice no. 15'],
    ['خصم %10: 250', 'Discount %10: 250'],
    ['التكلفة: 1,200', 'Cost: 1,200'],
    ['آخر نسخة: من 3 يوم (السبت).', 'Last backup: 3 days ago (Saturday).'],
    ['١٥ مارس ٢٠٢٦', '15 March 2026'],
    ['Ahmed 1,500', 'Ahmed 1,500'],
    ['نقدي · شيك رقم 77', 'Cash · Cheque no. 77'],
    ['متبقي 1,200 ج.م', 'Remaining 1,200 EGP'],
    ['فواتير رقمها كان مستخدم فاتخذت رقم جديد (القديم ← الجديد): 12 ← 13', 'Invoices whose number was already used got a new number (old → new): 12 ← 13'],
    ['سداد للمورد مصنع النور', 'Payment to supplier مصنع النور'],
    ['مارسيل', 'مارسيل'],
    ['12 أيام', '12 days'],
    ['12 من 330', '12 of 330'],
    ['عملاء لم يدفعوا منذ أكثر من 7 أيام (3)', 'Customers who have not paid for more than 7 days (3)'],
  ])('%s → %s', (ar, en) => expect(translateText(ar)).toBe(en));

  it('takes a note with replacement marks, markup or a long text literally, in linear time', () => {
    expect(translateText('فاتورة $1 $& <b>x</b>')).toBe('Invoice $1 $& <b>x</b>');
    const long = 'فاتورة ' + 'ب'.repeat(10_000);
    const t0 = performance.now();
    translateText(long);
    translateText('خصم %' + '9'.repeat(5000) + ': ' + 'ا'.repeat(5000) + 'x');
    expect(performance.now() - t0).toBeLessThan(500);
  });

  it('has no empty English and no Arabic left in any English row', () => {
    for (const [ar, en] of Object.entries(PHRASES)) {
      expect(en.trim(), ar).not.toBe('');
      if (/[\u0600-\u06FF]/.test(en)) expect.soft(en, ar).not.toMatch(/[\u0600-\u06FF]/);
    }
  });
});
