// "استيراد من إكسيل": pick a workbook or CSV, see per row what would be added, skipped or refused,
// confirm in one change, undo once.
import { useMemo, useRef, useState } from 'react';
import type { ScreenProps } from '../data/screen';
import { backupFileName } from '../backup/files';
import { saveDocument } from '../backup/save';
import { saveFile } from '../output/save';
import { CopyButton } from '../ui/CopyButton';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import {
  addedCount,
  confirmChange,
  firstAdded,
  KIND_NAMES,
  planFile,
  planTitle,
  readFailure,
  resultLine,
  runPlans,
  STATEMENT_WARNING,
  templateFile,
  undoChange,
  undoLine,
  type AddedIds,
  type Mode,
  type SheetPlan,
} from './flow';
import { IMPORT_KINDS, type ImportKind } from './headers';
import type { RowNote } from './kinds';
import { IMPORT_LIMITS, readSpreadsheet, TooLarge } from './read';
import './spreadsheets.css';

const COLUMN_LINES: Readonly<Record<ImportKind, string>> = {
  customers: 'الاسم | التليفون | الرصيد (الموجب = عليه فلوس لينا)',
  suppliers: 'الاسم | التليفون | الرصيد (الموجب = علينا فلوس له)',
  types: 'الاسم | القسم | الوحدة | سعر البيع | سعر الشراء | الكمية الحالية | الكود',
  cash: 'التاريخ | النوع (قبض أو صرف) | المبلغ | العميل (للقبض) | المورد (للصرف) | التصنيف | البيان. ممكن بدل النوع والمبلغ عمودين «وارد» و«منصرف».',
  stmt: 'الاسم | النوع (عميل أو مورد، اختياري) | التاريخ | البيان | مدين | دائن. مدين = زوّد الحساب، دائن = نقّصه.',
};

function RowList({ title, rows, max }: { title: string; rows: readonly RowNote[]; max: number }) {
  if (!rows.length) return null;
  return (
    <div className="qv-im-list">
      <div>{title}</div>
      <ul>
        {rows.slice(0, max).map((r, i) => (
          <li key={i}>{'صف ' + r.row + ': ' + (r.name || '—') + ' · ' + r.reason}</li>
        ))}
        {rows.length > max && <li>{'… و' + (rows.length - max) + ' كمان'}</li>}
      </ul>
    </div>
  );
}

export function ImportCard({ doc, up }: ScreenProps) {
  const [mode, setMode] = useState<Mode>('all');
  const [fileName, setFileName] = useState('');
  const [plans, setPlans] = useState<SheetPlan[] | null>(null);
  const [note, setNote] = useState<Note | null>(null);
  const [busy, setBusy] = useState(false);
  const [done, setDone] = useState<{ line: string; ids: AddedIds | null } | null>(null);
  const [copyNote, setCopyNote] = useState<Note | null>(null);
  const picked = useRef(0);
  const preview = useMemo(() => (plans ? runPlans(doc, plans).results : null), [doc, plans]);
  const count = preview ? addedCount(preview) : 0;

  const reset = (m: Mode) => {
    picked.current++;
    setMode(m);
    setPlans(null);
    setNote(null);
    setFileName('');
    setDone(null);
  };

  const pick = async (file: File) => {
    const mine = ++picked.current;
    setFileName(file.name);
    setPlans(null);
    setDone(null);
    setNote(null);
    setBusy(true);
    try {
      if (file.size > IMPORT_LIMITS.fileBytes) throw new TooLarge('file');
      const sheets = await readSpreadsheet(new Uint8Array(await file.arrayBuffer()), file.name);
      if (mine !== picked.current) return;
      const planned = planFile(sheets, mode);
      if ('error' in planned) setNote(badNote(planned.error));
      else {
        setPlans(planned.plans);
        if (planned.note) setNote(badNote(planned.note));
      }
    } catch (e) {
      if (mine === picked.current) setNote(badNote(readFailure(e)));
    } finally {
      if (mine === picked.current) setBusy(false);
    }
  };

  const confirm = () => {
    if (!plans || !count) return;
    let ids: AddedIds | null = null;
    let line = '';
    const r = up(
      confirmChange(plans, (got, results) => {
        ids = got;
        line = resultLine(results);
      }),
    );
    if (!r.ok) return setNote(badNote(r.msg));
    setPlans(null);
    setNote(null);
    setDone({ line, ids });
  };

  const undo = () => {
    if (!done?.ids) return;
    let kept = 0;
    const r = up(undoChange(done.ids, (n) => (kept = n)));
    if (!r.ok) return setNote(badNote(r.msg));
    setDone({ line: undoLine(kept), ids: null });
  };

  const template = async () => {
    const t = templateFile(mode);
    const saved = await saveFile(new Blob([t.bytes as Uint8Array<ArrayBuffer>], { type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet' }), t.name, 1500);
    if (!saved.ok) setNote(badNote(saved.error));
  };

  const stmtAdded = preview?.some((p) => p.plan.kind === 'stmt' && p.result.add.length > 0);
  return (
    <section className="qv-im" aria-label="استيراد من إكسيل">
      <h3>استيراد من إكسيل</h3>
      <p className="qv-im-note">بيضيف الناقص بس. أي حاجة موجودة بتتخطّى ومش بتتعدّل. أرصدة العملاء والموردين بتتسجل كرصيد افتتاحي. الاستيراد بيتم على الموقع اللي انت فيه بس.</p>
      <div className="qv-im-modes" role="group">
        {(['all', ...IMPORT_KINDS] as Mode[]).map((m) => (
          <button key={m} type="button" className={m === mode ? 'qv-im-mode qv-on' : 'qv-im-mode'} aria-pressed={m === mode} onClick={() => reset(m)}>
            {m === 'all' ? 'ملف واحد بكل الأوراق' : KIND_NAMES[m]}
          </button>
        ))}
      </div>
      {mode === 'all' ? (
        <div className="qv-im-cols">
          <div>الورقة بتتعرف من اسمها: العملاء، الموردين، الأصناف، الخزنة، كشف حساب. الترتيب بيتظبط لوحده (العملاء والموردين الأول).</div>
          {IMPORT_KINDS.map((k) => (
            <div key={k}>{'• ' + KIND_NAMES[k] + ': ' + COLUMN_LINES[k]}</div>
          ))}
        </div>
      ) : (
        <div className="qv-im-cols">{'أعمدة الملف: ' + COLUMN_LINES[mode]}</div>
      )}
      <div>
        <button type="button" onClick={() => void template()}>
          {mode === 'all' ? 'تحميل قالب فاضي (5 أوراق)' : 'تحميل قالب ' + KIND_NAMES[mode]}
        </button>
      </div>
      <div className="qv-im-backup">
        <span>قبل الاستيراد انسخ نسخة احتياطية احتياطًا:</span>
        <CopyButton
          label="نسخ نسخة احتياطية"
          text={() => JSON.stringify(doc)}
          onTooLong={async () => {
            const saved = await saveDocument(doc, backupFileName(new Date()));
            setCopyNote(saved.ok ? okNote('✓ نزل الملف: ' + saved.name) : badNote(saved.error));
          }}
        />
        <MessageLine note={copyNote} />
      </div>
      <div className="qv-im-file">
      <label className="qv-im-pick">
        اختر ملف إكسيل أو CSV
        <input
          type="file"
          accept=".xlsx,.csv"
          aria-label="ملف إكسيل أو CSV"
          onChange={(e) => {
            const f = e.currentTarget.files?.[0];
            // emptied, so picking the same file again reads it again
            e.currentTarget.value = '';
            if (f) void pick(f);
          }}
        />
      </label>
        {fileName && <bdi className="qv-im-name">{fileName}</bdi>}
        {busy && <span className="qv-im-busy" role="status">جاري قراءة الملف…</span>}
      </div>
      <MessageLine note={note} />
      {preview && (
        <div className="qv-im-preview">
          {preview.map(({ plan, result }, i) => (
            <div key={i} className="qv-im-kind">
              <h4>{planTitle(plan)}</h4>
              <div className="qv-im-counts">
                <span>{'هيتضاف ' + result.add.length}</span>
                <span>{'هيتخطى (موجود) ' + result.skipped.length}</span>
                <span className={result.refused.length ? 'qv-im-bad' : undefined}>{'فيه خطأ ' + result.refused.length}</span>
              </div>
              {result.summary && <div>{result.summary}</div>}
              {result.add.length > 0 && <div>{firstAdded(result)}</div>}
              <RowList title="متخطّى (موجود بالفعل):" rows={result.skipped} max={6} />
              <RowList title="اتغيّر الكود:" rows={result.changed} max={6} />
              <RowList title="أخطاء (مش هتتضاف، صححها في الملف):" rows={result.refused} max={15} />
            </div>
          ))}
          {stmtAdded && <div className="qv-im-warn">{STATEMENT_WARNING}</div>}
          <div className="qv-im-actions">
            <button type="button" className="qv-im-primary" disabled={count === 0} onClick={confirm}>
              {'تأكيد الاستيراد (' + count + ')'}
            </button>
            <button
              type="button"
              onClick={() => {
                setPlans(null);
                setFileName('');
                setNote(null);
              }}
            >
              إلغاء
            </button>
          </div>
          <div className="qv-im-note">لسه مفيش حاجة اتحفظت. هتتضاف بس لما تضغط تأكيد.</div>
        </div>
      )}
      {done && (
        <div className="qv-im-done">
          <span className="qv-msg qv-msg-ok">{done.line}</span>
          {done.ids && (
            <button type="button" onClick={undo}>
              تراجع عن الاستيراد ده
            </button>
          )}
        </div>
      )}
    </section>
  );
}
