// The owner's profit box of an invoice; never printed.
import { moneyText } from '../data/money';
import type { FactoryDoc } from '../data/types';
import { profitability } from './profit';
import type { Invoice } from '../data/records';

export function ProfitPanel({ doc, inv }: { doc: FactoryDoc; inv: Pick<Invoice, 'lines' | 'disc' | 'tpl'> }) {
  const p = profitability(doc, inv);
  if (p.none) return <div className="qv-profit qv-profit-none qv-noprint">نسبة الربح: مفيش سعر شراء للأصناف دي (حطه في الأصناف).</div>;
  const bar = Math.min(100, Math.max(0, p.pct));
  return (
    <div className={p.profit < 0 ? 'qv-profit qv-profit-neg qv-noprint' : 'qv-profit qv-noprint'}>
      <div className="qv-profit-head">
        <b>ربحية الفاتورة</b>
        <b className="qv-s-fig">{p.pct.toFixed(1) + '%'}</b>
      </div>
      <div className="qv-profit-figs">
        <span>
          المبيعات <b className="qv-s-fig">{moneyText(p.revenue)}</b>
        </span>
        <span>
          التكلفة <b className="qv-s-fig">{moneyText(p.cost)}</b>
        </span>
        <span>
          صافي الربح <b className="qv-s-fig">{moneyText(p.profit)}</b>
        </span>
      </div>
      <div className="qv-profit-bar">
        <div style={{ width: bar + '%' }} />
      </div>
      {p.missing > 0 && <div className="qv-profit-miss">{'تقريبي: ' + p.missing + ' بند من غير سعر شراء'}</div>}
    </div>
  );
}
