// Section "٣) المرتبات": month navigation, the pay card, a slip per worker with its advance,
// instalment and salary controls, and the period's pay sheet.
import { memo, useMemo, useRef, useState } from 'react';
import { addMonths } from '../data/calendar';
import { moneyText } from '../data/money';
import type { FactoryDoc } from '../data/types';
import { PrintButton, SendBar } from '../output/controls';
import { ConfirmPress } from '../ui/ConfirmPress';
import { MessageLine, type Note } from '../ui/MessageLine';
import type { Apply } from './apply';
import { addAdvance, addDeduction, addPlan, deleteAdvance, deletePlan, paySalary, setInstalment, undoMonthDeductions, unpaySalary, type PayContext } from './actions';
import { earliestMonth, hoursText, payroll, type PayRow } from './pay';
import { monthName, monthPeriod, monthTabName, stepMonth, type Period, type PeriodDays } from './period';
import { readAmount } from './workers';

/** Month tabs shown at most, newest first. */
const MAX_TABS = 60;

const str = (x: unknown) => (typeof x === 'string' ? x : '');
/** A figure with its sign, none on 0. */
const signed = (sign: '+' | '-', x: number) => (moneyText(x) === '0' ? '0' : sign + moneyText(x));

/** The slip as text, for the send bar. */
export function slipText(r: PayRow, label: string): string {
  const lines = [
    'مفردات مرتب ' + str(r.worker.name) + ' - ' + label,
    'الأساسي: ' + moneyText(r.base),
    'إضافي: ' + moneyText(r.overtimePay),
    'خصم: ' + moneyText(r.shortDeduction),
    'سلف: ' + moneyText(r.advanceTotal),
  ];
  if (r.plan) lines.push('قسط سلفة: ' + moneyText(r.instalment), 'متبقي السلفة: ' + moneyText(r.remaining));
  lines.push('الصافي: ' + moneyText(r.net) + ' ج.م');
  return lines.join('\n');
}

export function sheetText(label: string, net: number): string {
  return 'كشف مرتبات ' + label + '\n' + 'إجمالي صافي المرتبات: ' + moneyText(net) + ' ج.م';
}

function AdvanceControls({ r, ctx, apply, show }: { r: PayRow; ctx: PayContext; apply: Apply; show: (n: Note | null) => void }) {
  const [amount, setAmount] = useState('');
  const value = readAmount(amount);
  const ok = value !== null && value > 0;
  const add = () => {
    if (ok && apply(addAdvance(r.worker.id, value, ctx), show)) setAmount('');
  };
  const last = r.advances[r.advances.length - 1];
  return (
    <div className="qv-row">
      <input
        className="qv-pr-num"
        placeholder="سلفة"
        aria-label="سلفة"
        inputMode="decimal"
        value={amount}
        onChange={(e) => setAmount(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') add();
        }}
      />
      <button type="button" className="qv-btn" disabled={!ok} onClick={add}>
        + سلفة
      </button>
      {last && (
        <button type="button" className="qv-btn" onClick={() => apply(deleteAdvance(last.source, last.id), show)}>
          حذف آخر سلفة
        </button>
      )}
    </div>
  );
}

function PlanControls({ r, ctx, apply, show }: { r: PayRow; ctx: PayContext; apply: Apply; show: (n: Note | null) => void }) {
  const [total, setTotal] = useState('');
  const [inst, setInst] = useState('');
  const [typed, setTyped] = useState('');
  const plan = r.plan;
  if (!plan) {
    const t = readAmount(total);
    const i = readAmount(inst);
    const ok = t !== null && t > 0 && i !== null && i > 0;
    const create = () => {
      if (ok && apply(addPlan(r.worker.id, t, i, ctx), show)) {
        setTotal('');
        setInst('');
      }
    };
    return (
      <div className="qv-row">
        <input className="qv-pr-num" placeholder="المبلغ" aria-label="المبلغ" inputMode="decimal" value={total} onChange={(e) => setTotal(e.target.value)} />
        <input
          className="qv-pr-num"
          placeholder="القسط"
          aria-label="القسط"
          inputMode="decimal"
          value={inst}
          onChange={(e) => setInst(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') create();
          }}
        />
        <button type="button" className="qv-btn" disabled={!ok} onClick={create}>
          + سلفة بالتقسيط
        </button>
      </div>
    );
  }
  const planInst = typeof plan.inst === 'number' && Number.isFinite(plan.inst) ? plan.inst : 0;
  const seen = r.planDeductions.length;
  const done = r.remaining <= 0;
  const typedValue = readAmount(typed);
  const deduct = () => {
    if (done) return;
    if (apply(addDeduction(plan.id, typedValue, seen, ctx), show)) setTyped('');
  };
  const saveInst = () => {
    const v = readAmount(inst);
    if (v !== null && v > 0) apply(setInstalment(plan.id, v), show);
    setInst('');
  };
  const planMonth = ctx.from.slice(0, 7);
  return (
    <div className="qv-pr-plan">
      <div>{'سلفة بالتقسيط · متبقي ' + moneyText(r.remaining)}</div>
      <div className="qv-row">
        <input
          className="qv-pr-num"
          placeholder="القسط"
          title="القسط الشهري"
          aria-label="القسط الشهري"
          inputMode="decimal"
          value={inst === '' ? String(planInst) : inst}
          onFocus={() => setInst(String(planInst))}
          onChange={(e) => setInst(e.target.value)}
          onBlur={saveInst}
          onKeyDown={(e) => {
            if (e.key === 'Enter') saveInst();
          }}
        />
        <input
          className="qv-pr-num"
          placeholder={'خصم ' + moneyText(Math.min(planInst, r.remaining))}
          aria-label="خصم الشهر"
          inputMode="decimal"
          value={typed}
          onChange={(e) => setTyped(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') deduct();
          }}
        />
        <button type="button" className="qv-btn" disabled={done} onClick={deduct}>
          {done ? 'خلصت السلفة ✓' : '+ خصم الشهر'}
        </button>
        {r.instalment > 0 && (
          <button type="button" className="qv-btn" onClick={() => apply(undoMonthDeductions(plan.id, planMonth), show)}>
            تراجع
          </button>
        )}
        <ConfirmPress label="حذف السلفة" armedLabel="تأكيد الحذف؟" onConfirm={() => apply(deletePlan(plan.id), show)} />
      </div>
    </div>
  );
}

function SalaryBox({ r, ctx, apply, show }: { r: PayRow; ctx: PayContext; apply: Apply; show: (n: Note | null) => void }) {
  const paid = r.paid > 0;
  const byHand = paid && r.tagged.length === 0;
  const cannot = !paid && !(Math.round(r.net * 100) > 0);
  return (
    <div className="qv-pr-salbox no-print">
      <label className="qv-check">
        <input
          type="checkbox"
          checked={paid}
          disabled={byHand || cannot}
          onChange={(e) => apply(e.target.checked ? paySalary(r.worker.id, ctx) : unpaySalary(r.worker.id, ctx.from), show)}
        />
        تم استلام المرتب
        {byHand ? ' (مسجل يدوياً من الخزنة)' : ''}
      </label>
      {paid && (
        <span className="qv-pr-paid">
          تم صرفه من الخزنة <b>{moneyText(r.paid)}</b> ✓ تم الاستلام
        </span>
      )}
    </div>
  );
}

/**
 * Everything a slip shows or acts on. A change to one worker's day leaves the other slips'
 * signatures alone, so only his slip draws again.
 */
export function slipSignature(r: PayRow): string {
  return JSON.stringify([
    r.worker,
    r.salary,
    r.base,
    r.overtimeMinutes,
    r.overtimePay,
    r.shortMinutes,
    r.shortDeduction,
    r.absentDays,
    r.halfDays,
    r.advances.map((a) => a.id),
    r.advanceTotal,
    r.paid,
    r.tagged.length,
    r.plan ?? null,
    r.planDeductions.length,
    r.remaining,
    r.instalment,
    r.net,
  ]);
}

interface SlipProps {
  r: PayRow;
  sig: string;
  ctx: PayContext;
  apply: Apply;
  viewer: boolean;
}

const Slip = memo(SlipView, (a, b) => a.sig === b.sig && a.ctx === b.ctx && a.apply === b.apply && a.viewer === b.viewer);

function SlipView({ r, ctx, apply, viewer }: SlipProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [note, setNote] = useState<Note | null>(null);
  const absent = r.absentDays + r.halfDays / 2;
  const text = slipText(r, ctx.label);
  return (
    <div className="qv-card qv-pr-slipcard">
      <div className="qv-pr-slip" ref={ref} dir="rtl">
        <div className="qv-pr-sliphead">
          <b>مفردات مرتب</b> <span>{ctx.label}</span>
        </div>
        <div className="qv-pr-slipname">
          <b>{str(r.worker.name)}</b>
          <span>
            <span className="qv-pr-fig">{moneyText(r.salary)}</span> ج.م
          </span>
        </div>
        <div className="qv-pr-cells">
          <div className="qv-pr-cell">
            <span>أيام الغياب</span>
            <b>{absent}</b>
          </div>
          <div className={'qv-pr-cell' + (r.advanceTotal ? ' qv-pr-red' : '')}>
            <span>السلف</span>
            <b>{signed('-', r.advanceTotal)}</b>
          </div>
          <div className="qv-pr-cell qv-pr-green">
            <span>إضافي</span>
            <b>{signed('+', r.overtimePay) + ' (' + hoursText(r.overtimeMinutes) + ')'}</b>
          </div>
          <div className="qv-pr-cell qv-pr-red">
            <span>مخصوم</span>
            <b>{signed('-', r.shortDeduction) + ' (' + hoursText(r.shortMinutes) + ')'}</b>
          </div>
          {r.plan && (
            <>
              <div className="qv-pr-cell">
                <span>قسط سلفة</span>
                <b>{moneyText(r.instalment)}</b>
              </div>
              <div className="qv-pr-cell">
                <span>متبقي السلفة</span>
                <b>{moneyText(r.remaining)}</b>
              </div>
            </>
          )}
        </div>
        {!viewer && (
          <div className="qv-pr-controls no-print">
            <AdvanceControls r={r} ctx={ctx} apply={apply} show={setNote} />
            <PlanControls r={r} ctx={ctx} apply={apply} show={setNote} />
            <SalaryBox r={r} ctx={ctx} apply={apply} show={setNote} />
            <MessageLine note={note} />
          </div>
        )}
        <div className="qv-pr-net">
          <span>المرتب</span> <b>{moneyText(r.net)}</b> ج.م
        </div>
      </div>
      <SendBar
        getDoc={() => ref.current}
        docName={'Salary-' + r.worker.id + '-' + ctx.from}
        below={<pre className="qv-pr-sliptext">{text}</pre>}
        after={<PrintButton getDoc={() => ref.current} multi />}
      />
    </div>
  );
}

interface SheetProps {
  factory: string;
  rows: PayRow[];
  sig: string;
  net: number;
  ctx: PayContext;
  days: PeriodDays;
}

const PaySheet = memo(PaySheetView, (a, b) => a.sig === b.sig && a.factory === b.factory && a.ctx === b.ctx && a.days.from === b.days.from && a.days.to === b.days.to);

function PaySheetView({ factory, rows, net, ctx, days }: SheetProps) {
  const ref = useRef<HTMLDivElement>(null);
  return (
    <div className="qv-card qv-pr-sheetcard">
      <div className="qv-pr-sheetwrap">
        <div className="qv-stcap qv-stx qv-pr-sheet" ref={ref} dir="rtl">
          <div className="qv-pr-sheet-factory">{factory}</div>
          <div className="qv-pr-sheet-title">{'كشف مرتبات ' + ctx.label}</div>
          <div className="qv-pr-sheet-period">
            {'من '}
            <bdi dir="ltr">{days.from}</bdi>
            {' إلى '}
            <bdi dir="ltr">{days.to}</bdi>
          </div>
          <table className="qv-pr-sheet-table">
            <thead>
              <tr>
                {['الاسم', 'الأساسي', 'أيام الغياب', 'السلف', 'قسط سلفة', 'إضافي', 'مخصوم', 'الصافي'].map((h) => (
                  <th key={h}>{h}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {rows.map((r) => (
                <tr key={r.worker.id}>
                  <td>{str(r.worker.name)}</td>
                  <td>{moneyText(r.base)}</td>
                  <td>{r.absentDays + r.halfDays / 2}</td>
                  <td>{moneyText(r.advanceTotal)}</td>
                  <td>{moneyText(r.instalment)}</td>
                  <td>{moneyText(r.overtimePay)}</td>
                  <td>{moneyText(r.shortDeduction)}</td>
                  <td>
                    <b>{moneyText(r.net)}</b>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
          <div className="qv-pr-sheet-bar">
            <b>إجمالي صافي المرتبات</b> <b>{moneyText(net)}</b> ج.م
          </div>
        </div>
      </div>
      <SendBar
        getDoc={() => ref.current}
        docName={'كشف-مرتبات-' + ctx.from}
        below={<pre className="qv-pr-sliptext">{sheetText(ctx.label, net)}</pre>}
        after={<PrintButton getDoc={() => ref.current} />}
      />
    </div>
  );
}

export interface SalariesProps {
  doc: FactoryDoc;
  period: Period;
  days: PeriodDays;
  label: string;
  today: string;
  setPeriod: (p: Period) => void;
  apply: Apply;
  viewer: boolean;
}

export function Salaries({ doc, period, days, label, today, setPeriod, apply, viewer }: SalariesProps) {
  const [deductAbsence, setDeductAbsence] = useState(false);
  const month = period.kind === 'month';
  const ctx: PayContext = useMemo(() => ({ from: days.from, to: days.to, today, month, deductAbsence, label }), [days.from, days.to, today, month, deductAbsence, label]);
  const pay = payroll(doc, days.from, days.to, { month, deductAbsence });
  const sigs = pay.rows.map(slipSignature);
  const factory = String(doc.brand?.name || '').trim() || 'الزلفار';
  const current = today.slice(0, 7);
  const earliest = earliestMonth(doc, today);
  const shown = days.from.slice(0, 7);
  const tabs: string[] = [];
  for (let m = current; m >= earliest && tabs.length < MAX_TABS; m = addMonths(m, -1)) tabs.push(m);
  const periodKey = period.kind + days.from + days.to;
  return (
    <section className="qv-pr-sal">
      <h2 className="qv-pr-h">٣) المرتبات</h2>
      <div className="qv-row qv-pr-monthnav no-print">
        <button type="button" className="qv-btn" disabled={month && shown <= earliest} onClick={() => setPeriod(stepMonth(period, -1, today))}>
          › الشهر السابق
        </button>
        <b>{monthName((period.anchor || today).slice(0, 7))}</b>
        <button type="button" className="qv-btn" disabled={month && shown >= current} onClick={() => setPeriod(stepMonth(period, 1, today))}>
          الشهر التالي ‹
        </button>
      </div>
      <div className="qv-subtabs qv-pr-months no-print">
        {tabs.map((m) => (
          <button key={m} type="button" className={'qv-subtab' + (month && m === shown ? ' qv-on' : '')} onClick={() => setPeriod(monthPeriod(m))}>
            {monthTabName(m)}
          </button>
        ))}
      </div>
      <div className="qv-card qv-pr-paycard">
        <h3>{'كشف مرتبات ' + label}</h3>
        <div className="qv-faint">
          <bdi dir="ltr">{days.from}</bdi>
          {' → '}
          <bdi dir="ltr">{days.to}</bdi>
        </div>
        <div className="qv-pr-totals">
          <div className="qv-pr-cell">
            <span>الأساسي</span>
            <b>{moneyText(pay.base)}</b>
          </div>
          <div className="qv-pr-cell qv-pr-green">
            <span>إضافي</span>
            <b>{moneyText(pay.overtime)}</b>
          </div>
          <div className="qv-pr-cell qv-pr-red">
            <span>خصم</span>
            <b>{moneyText(pay.short)}</b>
          </div>
          {pay.instalments > 0 && (
            <div className="qv-pr-cell">
              <span>قسط سلفة</span>
              <b>{moneyText(pay.instalments)}</b>
            </div>
          )}
          <div className="qv-pr-cell">
            <span>سلف</span>
            <b>{moneyText(pay.advances)}</b>
          </div>
          <div className="qv-pr-cell qv-pr-netcell">
            <span>الصافي</span>
            <b>{moneyText(pay.net)}</b>
          </div>
        </div>
        <label className="qv-check">
          <input type="checkbox" checked={deductAbsence} onChange={(e) => setDeductAbsence(e.target.checked)} />
          خصم أيام الغياب
        </label>
      </div>
      {pay.rows.length ? (
        <>
          <div className="qv-pr-slips">
            {pay.rows.map((r, i) => (
              <Slip key={periodKey + ':' + r.worker.id} r={r} sig={sigs[i]} ctx={ctx} apply={apply} viewer={viewer} />
            ))}
          </div>
          <div className="qv-card qv-pr-grand">
            إجمالي صافي المرتبات <b>{moneyText(pay.net)}</b> ج.م
          </div>
          <PaySheet factory={factory} rows={pay.rows} sig={sigs.join('\n')} net={pay.net} ctx={ctx} days={days} />
        </>
      ) : (
        <div className="qv-empty">لا يوجد عاملين.</div>
      )}
    </section>
  );
}
