// Panel "الحضور والانصراف": one worker over the whole period, or one day for every worker.
import { memo, useRef, useState } from 'react';
import { isDateText, weekday, WEEKDAY_NAMES } from '../data/calendar';
import type { FactoryDoc } from '../data/types';
import { MessageLine, type Note } from '../ui/MessageLine';
import type { Apply } from './apply';
import { TextValueBox } from './boxes';
import { dayMinutes, daySpans, daysOf, hoursText, isAssumed, isTimeText, type AttendanceDay, type Worker } from './pay';
import type { PeriodDays, PeriodKind } from './period';
import { addSpan, clearAbsent, markAbsent, removeSpan, resetDay, setTime } from './workers';

const COLUMN = 10;
const str = (x: unknown) => (typeof x === 'string' ? x : '');
const shownTime = (t: string) => (isTimeText(t) ? t : '');
/** "9:30" is read as 09:30. */
const padTime = (t: string) => (/^\d:\d\d$/.test(t) ? '0' + t : t);

/** Enter in a time box goes on to the next time box of the panel. */
function focusNext(el: HTMLInputElement) {
  const panel = el.closest('.qv-pr-att');
  if (!panel) return;
  const boxes = [...panel.querySelectorAll<HTMLInputElement>('input.qv-pr-time')];
  boxes[boxes.indexOf(el) + 1]?.focus();
}

interface DayProps {
  empId: number;
  date: string;
  rec: AttendanceDay | undefined;
  apply: Apply;
  show: (n: Note | null) => void;
  viewer: boolean;
}

function TimeBox({ empId, date, index, end, value, assumed, apply, show, viewer, label }: Omit<DayProps, 'rec'> & { index: number; end: 'in' | 'out'; value: string; assumed: boolean; label: string }) {
  return (
    <TextValueBox
      type="text"
      dir="ltr"
      inputMode="numeric"
      maxLength={5}
      placeholder="--:--"
      className={'qv-pr-time' + (assumed ? ' qv-pr-assumed' : '')}
      aria-label={label}
      title={label}
      value={shownTime(value)}
      disabled={viewer}
      accepts={(t) => isTimeText(padTime(t))}
      onValue={(t) => apply(setTime(empId, date, index, end, padTime(t)), show)}
      onCleared={() => apply(setTime(empId, date, index, end, ''), show)}
      onEnter={focusNext}
    />
  );
}

const PeriodRow = memo(PeriodRowView);

function PeriodRowView({ empId, date, rec, apply, show, viewer, dayLabel }: DayProps & { dayLabel: string }) {
  const off = !!rec && (!!rec.absent || !!rec.half);
  const spans = daySpans(rec);
  const assumed = isAssumed(rec);
  const times = (end: 'in' | 'out') =>
    spans.map((s, i) => (
      <div className="qv-pr-span" key={i}>
        <TimeBox empId={empId} date={date} index={i} end={end} value={s[end]} assumed={assumed} apply={apply} show={show} viewer={viewer} label={end === 'in' ? 'حضور' : 'انصراف'} />
        {end === 'out' && spans.length > 1 && !viewer && (
          <button type="button" className="qv-pr-x" title="حذف الفترة" onClick={() => apply(removeSpan(empId, date, i), show)}>
            ×
          </button>
        )}
      </div>
    ));
  return (
    <tr className={off ? 'qv-pr-off' : undefined} data-date={date}>
      <td className="qv-pr-day" title={WEEKDAY_NAMES[weekday(date)]}>
        {dayLabel}
      </td>
      {rec?.absent ? (
        <td colSpan={2} className="qv-pr-absent">
          غائب
        </td>
      ) : (
        <>
          <td>{times('in')}</td>
          <td>{times('out')}</td>
        </>
      )}
      <td className="qv-pr-dayacts">
        {!viewer &&
          (off ? (
            <button type="button" className="qv-pr-mini" title="إلغاء" onClick={() => apply(resetDay(empId, date), show)}>
              ↺
            </button>
          ) : (
            <>
              <button type="button" className="qv-pr-mini" title="إضافة فترة" onClick={() => apply(addSpan(empId, date), show)}>
                +
              </button>
              <button type="button" className="qv-pr-mini" title="غياب يوم كامل" onClick={() => apply(markAbsent(empId, date), show)}>
                غ
              </button>
            </>
          ))}
      </td>
    </tr>
  );
}

function OneWorker({ doc, workers, period, kind, apply, viewer }: { doc: FactoryDoc; workers: Worker[]; period: PeriodDays; kind: PeriodKind; apply: Apply; viewer: boolean }) {
  const [picked, setPicked] = useState<number | null>(null);
  const [note, setNote] = useState<Note | null>(null);
  const w = workers.find((x) => x.id === picked) ?? workers[0];
  const days = daysOf(doc, w.id);
  // Days 1 to 10, 11 to 20, and 21 onward.
  const columns: string[][] = [period.days.slice(0, COLUMN), period.days.slice(COLUMN, 2 * COLUMN), period.days.slice(2 * COLUMN)].filter((c) => c.length);
  const label = (d: string) => (kind === 'month' ? String(Number(d.slice(8))) : Number(d.slice(8)) + '/' + Number(d.slice(5, 7)));
  return (
    <div>
      <div className="qv-row">
        <label className="qv-pr-lbl">
          العامل
          <select value={String(w.id)} onChange={(e) => setPicked(Number(e.target.value))}>
            {workers.map((x) => (
              <option key={x.id} value={String(x.id)}>
                {str(x.name)}
              </option>
            ))}
          </select>
        </label>
        <span className="qv-faint">
          {'الأيام من '}
          <bdi dir="ltr">{period.from}</bdi>
          {' إلى '}
          <bdi dir="ltr">{period.to}</bdi>
          {' (' + period.days.length + ' يوم)'}
        </span>
      </div>
      <MessageLine note={note} />
      <div className="qv-pr-cols">
        {columns.map((col, i) => (
          <table className="qv-pr-grid" key={i}>
            <thead>
              <tr>
                <th>اليوم</th>
                <th>حضور</th>
                <th>انصراف</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {col.map((d) => (
                <PeriodRow key={w.id + d} empId={w.id} date={d} rec={days.get(d)} apply={apply} show={setNote} viewer={viewer} dayLabel={label(d)} />
              ))}
            </tbody>
          </table>
        ))}
      </div>
    </div>
  );
}

const DayCard = memo(DayCardView);

function DayCardView({ w, date, rec, apply, viewer }: { w: Worker; date: string; rec: AttendanceDay | undefined; apply: Apply; viewer: boolean }) {
  const [note, setNote] = useState<Note | null>(null);
  const spans = daySpans(rec);
  const several = spans.length > 1;
  const own = !!rec && Array.isArray(rec.pairs);
  return (
    <div className="qv-card qv-pr-daycard">
      <b>{str(w.name)}</b>
      {rec?.absent ? (
        <span className="qv-row">
          <span className="qv-pr-absent">غائب</span>
          {!viewer && (
            <button type="button" className="qv-btn" onClick={() => apply(clearAbsent(w.id, date), setNote)}>
              إلغاء الغياب
            </button>
          )}
        </span>
      ) : (
        <>
          {spans.map((s, i) => {
            const n = several ? ' ' + (i + 1) : '';
            return (
              <div className="qv-row" key={i}>
                <label className="qv-pr-lbl">
                  {'حضور' + n}
                  <TimeBox empId={w.id} date={date} index={i} end="in" value={s.in} assumed={isAssumed(rec)} apply={apply} show={setNote} viewer={viewer} label={'حضور' + n} />
                </label>
                <label className="qv-pr-lbl">
                  {'انصراف' + n}
                  <TimeBox empId={w.id} date={date} index={i} end="out" value={s.out} assumed={isAssumed(rec)} apply={apply} show={setNote} viewer={viewer} label={'انصراف' + n} />
                </label>
                {several && !viewer && (
                  <button type="button" className="qv-pr-x" title="حذف الفترة" onClick={() => apply(removeSpan(w.id, date, i), setNote)}>
                    ✕
                  </button>
                )}
              </div>
            );
          })}
          <div className="qv-row">
            <span className="qv-pr-hours" title="إجمالي الساعات">
              {hoursText(dayMinutes(rec)) + (own ? '' : '*')}
            </span>
            {!viewer && (
              <>
                <button type="button" className="qv-btn" onClick={() => apply(addSpan(w.id, date), setNote)}>
                  + فترة
                </button>
                <button type="button" className="qv-btn" onClick={() => apply(markAbsent(w.id, date), setNote)}>
                  غياب
                </button>
              </>
            )}
          </div>
        </>
      )}
      <MessageLine note={note} />
    </div>
  );
}

function OneDay({ doc, workers, today, apply, viewer }: { doc: FactoryDoc; workers: Worker[]; today: string; apply: Apply; viewer: boolean }) {
  const [date, setDate] = useState(today);
  return (
    <div>
      <div className="qv-row">
        <label className="qv-pr-lbl">
          التاريخ
          <TextValueBox type="date" value={date} accepts={isDateText} onValue={setDate} onCleared={() => setDate(today)} />
        </label>
      </div>
      <div className="qv-pr-daycards">
        {workers.map((w) => (
          <DayCard key={w.id + date} w={w} date={date} rec={daysOf(doc, w.id).get(date)} apply={apply} viewer={viewer} />
        ))}
      </div>
    </div>
  );
}

export function AttendancePanel(props: { doc: FactoryDoc; workers: Worker[]; period: PeriodDays; kind: PeriodKind; today: string; apply: Apply; viewer: boolean }) {
  const [mode, setMode] = useState<'worker' | 'day'>('worker');
  const ref = useRef<HTMLDivElement>(null);
  if (!props.workers.length) return <div className="qv-card qv-pr-att qv-empty">أضف العاملين أولاً من الأعلى.</div>;
  return (
    <div className="qv-card qv-pr-att" ref={ref}>
      <div className="qv-subtabs">
        <button type="button" className={'qv-subtab' + (mode === 'worker' ? ' qv-on' : '')} onClick={() => setMode('worker')}>
          تسجيل عامل لكل الفترة
        </button>
        <button type="button" className={'qv-subtab' + (mode === 'day' ? ' qv-on' : '')} onClick={() => setMode('day')}>
          تسجيل يوم لكل العاملين
        </button>
      </div>
      <div className="qv-note">كل يوم يبدأ تلقائياً من 9:00 إلى 17:00 (8 ساعات). غيّر فقط الأيام المختلفة (أوقات أخرى أو أكثر من فترة في اليوم أو غياب).</div>
      {mode === 'worker' ? <OneWorker {...props} /> : <OneDay {...props} />}
    </div>
  );
}
