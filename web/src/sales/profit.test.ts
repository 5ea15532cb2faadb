import { describe, expect, it } from 'vitest';
import { normalizeDoc } from '../data/document';
import type { FactoryDoc } from '../data/types';
import { profitability } from './profit';
import type { InvoiceLine } from '../data/records';

const doc: FactoryDoc = {
  ...normalizeDoc({}),
  types: [
    { id: 1, name: 'فوم', price: 4000, buy: 3000 },
    { id: 2, name: 'مخدة', price: 120, buy: 80, unit: 'قطعة' },
    { id: 3, name: 'بدون شراء', price: 50 },
  ],
};
const line = (over: Partial<InvoiceLine>): InvoiceLine => ({ dens: 'فوم', qty: 1, w: 0, l: 0, h: 0, price: 0, disc: 0, ...over });
const foam = line({ qty: 2, w: 100, l: 200, h: 10, price: 4000 }); // 0.2 m³ × 2: amount 1600, cost 1200
const pillows = line({ dens: 'مخدة', qty: 5, price: 120, u: 'قطعة' }); // amount 600, cost 400

describe('profitability', () => {
  it('takes revenue after the invoice discount, never tax or transport', () => {
    const p = profitability(doc, { lines: [foam, pillows], disc: 10 });
    // revenue (1600 + 600) × 0.9 = 1980, cost 1600
    expect([p.revenue, p.cost, p.profit, p.missing, p.none]).toEqual([1980, 1600, 380, 0, false]);
    expect(p.pct).toBeCloseTo(19.19, 2);
  });

  it('skips lines without a buying price or item, and says when all are such', () => {
    const some = profitability(doc, { lines: [foam, line({ dens: 'بدون شراء', price: 50, u: 'قطعة' }), line({ dens: 'غير موجود', u: 'قطعة', price: 9 })] });
    expect([some.revenue, some.missing, some.none]).toEqual([1600, 2, false]);
    expect(profitability(doc, { lines: [line({ dens: 'بدون شراء', price: 50, u: 'قطعة' })] }).none).toBe(true);
  });

  it('measures delivery-note lines per kilo or per metre of width', () => {
    const p = profitability(doc, { tpl: 'velka', disc: 50, lines: [line({ dens: 'مخدة', k: true, qty: 3, price: 100 }), line({ dens: 'فوم', w: 150, qty: 2, price: 4000 })] });
    // amounts 300 and 12,000 (discount not applied); costs 3 × 80 and 1.5 × 2 × 3000
    expect([p.revenue, p.cost]).toEqual([12300, 9240]);
  });
});
