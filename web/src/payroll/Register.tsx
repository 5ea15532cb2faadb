// Section "١) أسماء العاملين": quick add, the summary with the active list, and a card per worker.
import { memo, useState } from 'react';
import { isDateText } from '../data/calendar';
import { moneyText } from '../data/money';
import type { FactoryDoc } from '../data/types';
import { ConfirmPress } from '../ui/ConfirmPress';
import { MessageLine, type Note } from '../ui/MessageLine';
import { TextValueBox } from './boxes';
import { activeToday, workersIn, workerSalary, type Worker } from './pay';
import type { Apply } from './apply';
import { addWorker, canSaveWorker, deleteWorker, editWorker, setEnded, setPaused, type WorkerInput } from './workers';

const EMPTY: WorkerInput = { name: '', title: '', salary: '', hired: '' };
const str = (x: unknown) => (typeof x === 'string' ? x : '');

function QuickAdd({ apply }: { apply: Apply }) {
  const [f, setF] = useState(EMPTY);
  const [note, setNote] = useState<Note | null>(null);
  const ok = canSaveWorker(f);
  const add = () => {
    if (!ok) return;
    if (apply(addWorker(f), setNote)) setF(EMPTY);
  };
  return (
    <div className="qv-card qv-pr-add">
      <h3>إضافة عاملين (صف واحد لكل عامل)</h3>
      <div className="qv-row">
        <input aria-label="الاسم" placeholder="الاسم" value={f.name} onChange={(e) => setF({ ...f, name: e.target.value })} />
        <input aria-label="الوظيفة" placeholder="الوظيفة" value={f.title} onChange={(e) => setF({ ...f, title: e.target.value })} />
        <input
          aria-label="المرتب"
          placeholder="المرتب"
          inputMode="decimal"
          value={f.salary}
          onChange={(e) => setF({ ...f, salary: e.target.value })}
          onKeyDown={(e) => {
            if (e.key === 'Enter') add();
          }}
        />
        <label className="qv-pr-lbl">
          بداية العمل
          <TextValueBox type="date" aria-label="بداية العمل" value={f.hired} accepts={isDateText} onValue={(hired) => setF({ ...f, hired })} onCleared={() => setF({ ...f, hired: '' })} />
        </label>
        <button type="button" className="qv-btn qv-primary" disabled={!ok} onClick={add}>
          + إضافة
        </button>
      </div>
      <div className="qv-faint">اكتب الاسم والوظيفة والمرتب ثم اضغط + (أو Enter في خانة المرتب) وكمّل العامل اللي بعده.</div>
      <MessageLine note={note} />
    </div>
  );
}

function EditForm({ w, apply, done }: { w: Worker; apply: Apply; done: () => void }) {
  const [f, setF] = useState<WorkerInput>({ name: str(w.name), title: str(w.title), salary: String(workerSalary(w)), hired: isDateText(w.hired) ? w.hired : '' });
  const [note, setNote] = useState<Note | null>(null);
  return (
    <div className="qv-pr-edit">
      <b>تعديل بيانات عامل</b>
      <div className="qv-form-grid">
        <label>
          الاسم
          <input value={f.name} onChange={(e) => setF({ ...f, name: e.target.value })} />
        </label>
        <label>
          الوظيفة
          <input value={f.title} onChange={(e) => setF({ ...f, title: e.target.value })} />
        </label>
        <label>
          تاريخ التوظيف
          <TextValueBox type="date" value={f.hired} accepts={isDateText} onValue={(hired) => setF({ ...f, hired })} onCleared={() => setF({ ...f, hired: '' })} />
        </label>
        <label>
          المرتب الشهري
          <input inputMode="decimal" value={f.salary} onChange={(e) => setF({ ...f, salary: e.target.value })} />
        </label>
      </div>
      <div className="qv-row">
        <button type="button" className="qv-btn qv-primary" disabled={!canSaveWorker(f)} onClick={() => apply(editWorker(w.id, f), setNote) && done()}>
          حفظ التعديل
        </button>
        <button type="button" className="qv-btn" onClick={done}>
          إلغاء
        </button>
      </div>
      <MessageLine note={note} />
    </div>
  );
}

function EndForm({ w, today, apply, done }: { w: Worker; today: string; apply: Apply; done: () => void }) {
  const current = isDateText(w.ended) ? w.ended : '';
  const [date, setDate] = useState(current || today);
  const [note, setNote] = useState<Note | null>(null);
  return (
    <div className="qv-pr-edit">
      <div className="qv-row">
        <label className="qv-pr-lbl">
          تاريخ إنهاء التوظيف
          <TextValueBox type="date" value={date} accepts={isDateText} onValue={setDate} />
        </label>
        <button type="button" className="qv-btn" onClick={() => apply(setEnded(w.id, date), setNote) && done()}>
          إنهاء التوظيف
        </button>
        {current && (
          <button type="button" className="qv-btn" onClick={() => apply(setEnded(w.id, null), setNote) && done()}>
            إلغاء الإنهاء
          </button>
        )}
      </div>
      <MessageLine note={note} />
    </div>
  );
}

const WorkerCard = memo(WorkerCardView);

function WorkerCardView({ w, today, apply, viewer }: { w: Worker; today: string; apply: Apply; viewer: boolean }) {
  const [open, setOpen] = useState<'' | 'edit' | 'end'>('');
  const [note, setNote] = useState<Note | null>(null);
  const ended = isDateText(w.ended) ? w.ended : '';
  return (
    <li className={'qv-pr-worker' + (w.off ? ' qv-pr-paused' : '')}>
      <div className="qv-pr-wline">
        <span className="qv-pr-wname">
          <b>{str(w.name)}</b>
          {w.off ? ' (متوقف)' : ''}
          {ended ? ' (انتهى ' + ended + ')' : ''}
        </span>
        <span className="qv-faint">{str(w.title) || '-'}</span>
        <span className="qv-pr-fig">{moneyText(workerSalary(w))}</span>
        {!viewer && (
          <span className="qv-pr-acts">
            <button type="button" className="qv-btn" title="تعديل" onClick={() => setOpen(open === 'edit' ? '' : 'edit')}>
              ✎
            </button>
            <button type="button" className="qv-btn" title={w.off ? 'إعادة تشغيل' : 'إيقاف'} onClick={() => apply(setPaused(w.id, !w.off), setNote)}>
              {w.off ? '▶' : '⏸'}
            </button>
            <button type="button" className="qv-btn" title="إنهاء التوظيف" onClick={() => setOpen(open === 'end' ? '' : 'end')}>
              🚪
            </button>
            <ConfirmPress label="🗑" armedLabel="تأكيد؟" title="حذف" onConfirm={() => apply(deleteWorker(w.id), setNote)} />
          </span>
        )}
      </div>
      {open === 'edit' && <EditForm w={w} apply={apply} done={() => setOpen('')} />}
      {open === 'end' && <EndForm w={w} today={today} apply={apply} done={() => setOpen('')} />}
      <MessageLine note={note} />
    </li>
  );
}

/** Draws again only when the workers change. */
export const Register = memo(function Register({ employees, today, apply, viewer }: { employees: FactoryDoc['employees']; today: string; apply: Apply; viewer: boolean }) {
  const [listOpen, setListOpen] = useState(false);
  const all = workersIn(employees);
  const active = all.filter((w) => activeToday(w, today));
  const total = active.reduce((s, w) => s + workerSalary(w), 0);
  return (
    <section className="qv-pr-reg">
      <h2 className="qv-pr-h">١) أسماء العاملين</h2>
      {!viewer && <QuickAdd apply={apply} />}
      <div className="qv-card qv-pr-sum">
        <span>
          عدد العاملين <b>{active.length}</b>
        </span>
        <button type="button" className="qv-btn" aria-expanded={listOpen} onClick={() => setListOpen(!listOpen)}>
          إجمالي المرتبات <b>{moneyText(total)}</b> ج.م
        </button>
        {listOpen && (
          <div className="qv-pr-active">
            {active.length ? (
              <ul>
                {active.map((w) => (
                  <li key={w.id}>
                    <span>{str(w.name)}</span> <span className="qv-pr-fig">{moneyText(workerSalary(w))}</span>
                  </li>
                ))}
              </ul>
            ) : (
              <div className="qv-empty">لا يوجد عاملين.</div>
            )}
          </div>
        )}
      </div>
      {all.length ? (
        <ul className="qv-pr-workers">
          {all.map((w) => (
            <WorkerCard key={w.id} w={w} today={today} apply={apply} viewer={viewer} />
          ))}
        </ul>
      ) : (
        <div className="qv-empty">لا يوجد عاملين بعد. اضغط &quot;إضافة عامل&quot;.</div>
      )}
    </section>
  );
});
