// The workers tab: the register, the pay period, attendance and the salaries.
import { useCallback, useRef, useState } from 'react';
import { isDateText, isMonthText } from '../data/calendar';
import { todayText } from '../data/document';
import type { ScreenProps } from '../data/screen';
import { badNote } from '../ui/MessageLine';
import { useStoreApi } from '../ui/useStore';
import type { Apply } from './apply';
import { AttendancePanel } from './Attendance';
import { TextValueBox } from './boxes';
import { payrollWorkers } from './pay';
import { chooseKind, initialPeriod, monthName, periodDays, periodLabel, type Period, type PeriodDays, type PeriodKind } from './period';
import { Register } from './Register';
import { Salaries } from './Salaries';
import './payroll.css';

const KIND_WORD: Record<PeriodKind, string> = { month: 'شهر', week: 'أسبوع', custom: 'فترة' };

function PeriodChooser({ period, days, today, setPeriod }: { period: Period; days: PeriodDays; today: string; setPeriod: (p: Period) => void }) {
  const chip = (kind: PeriodKind, text: string) => (
    <button type="button" className={'qv-subtab' + (period.kind === kind ? ' qv-on' : '')} onClick={() => setPeriod(chooseKind(period, kind, today))}>
      {text}
    </button>
  );
  return (
    <div className="qv-card qv-pr-chooser">
      <div className="qv-subtabs">
        {chip('week', 'أسبوع')}
        {chip('month', 'شهر')}
        {chip('custom', 'فترة مخصصة')}
      </div>
      <div className="qv-row">
        {period.kind === 'week' && (
          <label className="qv-pr-lbl">
            اختر أي يوم داخل الأسبوع (الأسبوع من السبت إلى الجمعة)
            <TextValueBox type="date" value={isDateText(period.anchor) ? period.anchor : today} accepts={isDateText} onValue={(d) => setPeriod({ ...period, anchor: d })} onCleared={() => setPeriod({ ...period, anchor: today })} />
          </label>
        )}
        {period.kind === 'month' && (
          <label className="qv-pr-lbl">
            الشهر
            <TextValueBox
              type="month"
              value={days.from.slice(0, 7)}
              accepts={isMonthText}
              onValue={(m) => setPeriod({ ...period, anchor: m + '-01' })}
              onCleared={() => setPeriod({ ...period, anchor: today.slice(0, 7) + '-01' })}
            />
          </label>
        )}
        {period.kind === 'custom' && (
          <>
            <label className="qv-pr-lbl">
              من تاريخ
              <TextValueBox type="date" value={period.from} accepts={isDateText} onValue={(d) => setPeriod({ ...period, from: d })} />
            </label>
            <label className="qv-pr-lbl">
              إلى تاريخ
              <TextValueBox type="date" value={period.to} accepts={isDateText} onValue={(d) => setPeriod({ ...period, to: d })} />
            </label>
          </>
        )}
      </div>
      <div>
        {'الفترة '}
        <bdi dir="ltr">{days.from}</bdi>
        {' → '}
        <bdi dir="ltr">{days.to}</bdi>
      </div>
    </div>
  );
}

export interface WorkersTabProps extends ScreenProps {
  /** for tests: the signed-in role and today's date */
  role?: string;
  today?: string;
}

export function WorkersTab({ doc, up, role, today: givenToday }: WorkersTabProps) {
  const store = useStoreApi();
  const today = givenToday ?? todayText(new Date());
  const viewer = (role ?? store.getState().role) === 'viewer';
  const [period, setPeriod] = useState<Period>(() => initialPeriod(today));
  const [panel, setPanel] = useState<'' | 'period' | 'att'>('');
  const upRef = useRef(up);
  upRef.current = up;
  const apply: Apply = useCallback((change, show) => {
    const r = upRef.current(change);
    show(r.ok ? null : badNote(r.msg));
    return r.ok;
  }, []);
  const days = periodDays(period, today);
  const label = periodLabel(period, days);
  const workers = payrollWorkers(doc, days.from, days.to);
  const toggle = (p: 'period' | 'att') => setPanel(panel === p ? '' : p);
  return (
    <div className="qv-pr">
      <Register employees={doc.employees} today={today} apply={apply} viewer={viewer} />
      <div className="qv-row qv-pr-toggles">
        <button type="button" className={'qv-btn' + (panel === 'period' ? ' qv-on' : '')} aria-expanded={panel === 'period'} onClick={() => toggle('period')}>
          فترة الحساب <span className="qv-pr-kind">{KIND_WORD[period.kind]}</span> <span aria-hidden="true">{panel === 'period' ? '▴' : '▾'}</span>
        </button>
        <button type="button" className={'qv-btn' + (panel === 'att' ? ' qv-on' : '')} aria-expanded={panel === 'att'} onClick={() => toggle('att')}>
          الحضور والانصراف
        </button>
      </div>
      <div className="qv-pr-periodline">
        {period.kind === 'month' ? (
          <>
            فترة الحساب بالشهر <b>{monthName(days.from.slice(0, 7))}</b>
          </>
        ) : (
          <b>{period.kind === 'week' ? 'أسبوع' : 'فترة مخصصة'}</b>
        )}{' '}
        <bdi dir="ltr">{days.from}</bdi>
        {' → '}
        <bdi dir="ltr">{days.to}</bdi>
      </div>
      {panel === 'period' && <PeriodChooser period={period} days={days} today={today} setPeriod={setPeriod} />}
      {panel === 'att' && <AttendancePanel doc={doc} workers={workers} period={days} kind={period.kind} today={today} apply={apply} viewer={viewer} />}
      <Salaries doc={doc} period={period} days={days} label={label} today={today} setPeriod={setPeriod} apply={apply} viewer={viewer} />
    </div>
  );
}
