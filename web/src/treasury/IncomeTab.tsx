// The income statement tab: the period and cost basis, the one-page statement, and its print.
import { useMemo, useRef, useState, type ReactNode } from 'react';
import { addMonths, monthEnd } from '../data/calendar';
import { normalizeDigits, todayText } from '../data/document';
import { moneyText } from '../data/money';
import type { ScreenProps } from '../data/screen';
import { PrintButton } from '../output/controls';
import { figureText, incomeStatement, isPeriodDate, periodFigures, percentText, type CostBasis, type IncomeStatement } from './income';
import './income.css';

export const BAD_DATE = 'التاريخ مش مفهوم (اكتبه 2026-11-30)';

interface RowProps {
  label: ReactNode;
  value?: number;
  sales: number;
  kind?: 'head' | 'total' | 'final' | 'note';
}

function Row({ label, value, sales, kind }: RowProps) {
  if (kind === 'head')
    return (
      <tr className="qv-is-head">
        <th colSpan={3}>{label}</th>
      </tr>
    );
  return (
    <tr className={kind ? 'qv-is-' + kind : undefined}>
      <td>{label}</td>
      <td className="qv-is-fig">{value === undefined ? '' : figureText(value)}</td>
      <td className="qv-is-pct">{value === undefined ? '' : percentText(value, sales)}</td>
    </tr>
  );
}

function Paper({ s, from, to, brand }: { s: IncomeStatement; from: string; to: string; brand: { name: string; sub: string; logo: string } }) {
  const S = s.netSales;
  const est = s.basis === 'est';
  const np = s.netProfit;
  const shown = s.expenses.filter((e) => e.amount > 0);
  return (
    <>
      <div className="qv-is-brand">
        {brand.logo && <img src={brand.logo} alt="" />}
        <div>
          <div className="qv-is-name">{brand.name}</div>
          {brand.sub && <div className="qv-is-sub">{brand.sub}</div>}
        </div>
      </div>
      <h2 className="qv-is-title">قائمة الدخل</h2>
      <div className="qv-is-period">
        {'عن الفترة من '}
        <bdi dir="ltr">{from}</bdi>
        {' إلى '}
        <bdi dir="ltr">{to}</bdi>
      </div>
      <div className="qv-is-keys">
        <div className="qv-is-key">
          <span>صافي المبيعات</span>
          <b>{figureText(S)}</b>
        </div>
        <div className="qv-is-key">
          <span>مجمل الربح</span>
          <b>{figureText(s.grossProfit)}</b>
        </div>
        <div className={'qv-is-key ' + (np < 0 ? 'qv-is-loss' : 'qv-is-gain')}>
          <span>صافي الربح</span>
          <b>{figureText(np) + (s.margin === null ? '' : ' · ' + s.margin.toFixed(1) + '%')}</b>
        </div>
      </div>
      <table className="qv-is-table">
        <thead>
          <tr>
            <th>البيان</th>
            <th>المبلغ ج.م</th>
            <th>%</th>
          </tr>
        </thead>
        <tbody>
          <Row kind="head" label={'الإيرادات (' + s.revenue.count + ' فاتورة)'} sales={S} />
          <Row label="إجمالي المبيعات قبل الخصم" value={s.revenue.gross} sales={S} />
          <Row label="يخصم: خصم الفواتير" value={-s.revenue.discounts} sales={S} />
          {s.revenue.transport > 0 && <Row label="يضاف: إيراد النقل" value={s.revenue.transport} sales={S} />}
          {s.monthly > 0 && <Row label="يخصم: خصم شهري للعملاء" value={-s.monthly} sales={S} />}
          {s.customerReturns > 0.005 && <Row label="يخصم: مرتجعات العملاء" value={-s.customerReturns} sales={S} />}
          <Row kind="total" label="صافي المبيعات" value={S} sales={S} />
          <Row kind="head" label="تكلفة المبيعات" sales={S} />
          <Row label={est ? 'تكلفة الأصناف المباعة (الحجم × سعر الشراء) - تقديرية' : 'مشتريات الفترة من الموردين'} value={-s.costBase} sales={S} />
          {s.costBack > 0.005 && <Row label={est ? 'يخصم: تكلفة المرتجعات من العملاء (رجعت للمخزن)' : 'يخصم: مرتجعات الموردين'} value={s.costBack} sales={S} />}
          {est && s.missing > 0 && (
            <tr className="qv-is-warn">
              <td colSpan={3}>{'⚠ ' + s.missing + ' بند مباع بدون سعر شراء محسوب بتكلفة صفر، فمجمل الربح أعلى من الحقيقي. أضف سعر الشراء من تبويب الأصناف.'}</td>
            </tr>
          )}
          <Row kind="total" label="مجمل الربح" value={s.grossProfit} sales={S} />
          <Row kind="head" label="المصروفات" sales={S} />
          {shown.map((e) => (
            <Row key={e.label} label={e.label} value={-e.amount} sales={S} />
          ))}
          {s.totalExpenses === 0 && <Row label="لا توجد مصروفات مسجلة في الفترة" value={0} sales={S} />}
          <Row kind="total" label="إجمالي المصروفات" value={-s.totalExpenses} sales={S} />
          <Row kind="head" label="إيرادات أخرى" sales={S} />
          {s.otherIncome > 0.005 && <Row label="قبض نقدي من غير العملاء (خزنة)" value={s.otherIncome} sales={S} />}
          <Row kind="final" label="صافي الربح" value={np} sales={S} />
        </tbody>
      </table>
      <div className="qv-is-notes">
        <p>{'الضريبة المضافة (' + moneyText(s.revenue.tax) + ') مش محسوبة كإيراد، والمبيعات بعد الخصم وبدون الضريبة.'}</p>
        <p>
          المصروفات من الخزنة حسب تاريخ الصرف، عدا المرتبات. أساس المرتبات: مستحقة عن الفترة (الأساسي + الإضافي − المخصوم) بغض النظر عن الصرف، والسلف جزء منها فلا تُحسب مرتين. سداد
          الموردين مش مصروف.
        </p>
        <p>
          {est
            ? 'التكلفة تقدير من سعر الشراء المسجل في الأصناف' + (s.missing > 0 ? ' (' + s.missing + ' بند من غير سعر شراء اتحسب صفر)' : '') + '، فالأرباح تقريبية.'
            : 'التكلفة = المشتريات المسجلة في الفترة، ومفيش جرد مخزن، فالأرباح تقريبية.'}
        </p>
      </div>
    </>
  );
}

export function IncomeTab({ doc, today: givenToday }: ScreenProps & { today?: string }) {
  const today = givenToday ?? todayText(new Date());
  const [from, setFrom] = useState(today.slice(0, 7) + '-01');
  const [to, setTo] = useState(today);
  const [basis, setBasis] = useState<CostBasis>('est');
  const paper = useRef<HTMLDivElement>(null);
  const readable = isPeriodDate(from) && isPeriodDate(to);
  const figures = useMemo(() => (readable ? periodFigures(doc, { from, to }) : null), [doc, from, to, readable]);
  const s = useMemo(() => (figures ? incomeStatement(doc, { from, to }, basis, figures) : null), [doc, from, to, basis, figures]);
  const brand = { name: String(doc.brand?.name || '').trim() || 'الزلفار', sub: String(doc.brand?.sub ?? ''), logo: String(doc.brand?.logo ?? '') };
  const prev = addMonths(today.slice(0, 7), -1) + '-01';
  const date = (v: string, set: (x: string) => void) => set(normalizeDigits(v).trim());
  return (
    <div className="qv-is">
      <div className="qv-card qv-is-controls no-print">
        <div className="qv-row">
          <label className="qv-is-lbl">
            من
            <input type="date" value={from} onChange={(e) => date(e.target.value, setFrom)} />
          </label>
          <label className="qv-is-lbl">
            إلى
            <input type="date" value={to} onChange={(e) => date(e.target.value, setTo)} />
          </label>
          <button
            type="button"
            className="qv-btn"
            onClick={() => {
              setFrom(today.slice(0, 7) + '-01');
              setTo(today);
            }}
          >
            هذا الشهر
          </button>
          <button
            type="button"
            className="qv-btn"
            onClick={() => {
              setFrom(prev);
              setTo(monthEnd(prev));
            }}
          >
            الماضي
          </button>
          <button
            type="button"
            className="qv-btn"
            onClick={() => {
              setFrom(today.slice(0, 4) + '-01-01');
              setTo(today);
            }}
          >
            السنة
          </button>
          <span className="qv-is-basis">
            التكلفة:
            <button type="button" className={'qv-btn' + (basis === 'est' ? ' qv-on' : '')} aria-pressed={basis === 'est'} onClick={() => setBasis('est')}>
              سعر الشراء
            </button>
            <button type="button" className={'qv-btn' + (basis === 'buy' ? ' qv-on' : '')} aria-pressed={basis === 'buy'} onClick={() => setBasis('buy')}>
              المشتريات
            </button>
          </span>
        </div>
        {!readable && <div className="qv-msg qv-msg-bad">{BAD_DATE}</div>}
      </div>
      <div className="qv-is-paper" ref={paper}>
        {s && <Paper s={s} from={from} to={to} brand={brand} />}
      </div>
      <div className="qv-row no-print">
        <PrintButton getDoc={() => paper.current} label="🖨 طباعة القائمة" />
      </div>
    </div>
  );
}
