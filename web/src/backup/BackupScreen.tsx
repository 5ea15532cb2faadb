// The settings sub-tab "نسخ احتياطي": the backup file, all data as text, merging a copy back,
// and the invoice table.
import { useRef, useState, type ChangeEvent } from 'react';
import { todayText } from '../data/document';
import type { ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { SAVE_FAILED } from '../output/save';
import { CopyButton } from '../ui/CopyButton';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { useStore } from '../ui/useStore';
import { BAD_BACKUP, backupDays, backupFileName, beforeMergeFileName, daysSinceBackup, MAX_BACKUP_BYTES } from './files';
import { invoiceTable } from './invoiceTable';
import { mergeRestore, readIncoming, restoreChange } from './restore';
import { backupNow, saveDocument } from './save';
import './backup.css';

export const MERGE_QUESTION = 'هيتم إضافة الناقص من النسخة دي للبيانات الحالية بدون حذف. متأكد؟';
const DAY_CHOICES: [number, string][] = [
  [1, 'كل يوم'],
  [3, '3 أيام'],
  [7, '7 أيام'],
  [14, '14 أيام'],
  [30, '30 أيام'],
];

const nextFrame = () => new Promise<void>((r) => setTimeout(r, 30));

function FileCard({ doc, up }: ScreenProps) {
  const [note, setNote] = useState<Note | null>(null);
  const [busy, setBusy] = useState(false);
  const days = daysSinceBackup(doc, new Date());
  const status =
    days === null ? 'لسه ما أخدتش نسخة.' : 'آخر نسخة: من ' + days + ' يوم (' + todayText(new Date(String(doc.bk?.last))) + ').';
  const setBk = (patch: Partial<NonNullable<FactoryDoc['bk']>>) => {
    const r = up((d) => ({ ...d, bk: { ...d.bk, ...patch } }));
    if (!r.ok) setNote(badNote(r.msg));
  };
  return (
    <section className="qv-bk-card" aria-label="نسخة احتياطية كملف (على جهازك)">
      <h3>نسخة احتياطية كملف (على جهازك)</h3>
      <p className="qv-bk-note">{status + ' الملف بيتحفظ في تنزيلات الجهاز. احتفظ بيه في مكان تاني كمان (فلاشة أو إيميل).'}</p>
      <div className="qv-bk-row">
        <button
          type="button"
          className="qv-btn qv-primary"
          disabled={busy}
          onClick={async () => {
            setBusy(true);
            setNote(null);
            const r = await backupNow(doc, up);
            setBusy(false);
            setNote(r.ok ? okNote('✓ نزل الملف: ' + r.name) : badNote(r.msg));
          }}
        >
          {busy ? '...' : 'تنزيل نسخة دلوقتي'}
        </button>
      </div>
      <MessageLine note={note} />
      <label className="qv-bk-row">
        <input type="checkbox" checked={doc.bk?.auto !== false} onChange={(e) => setBk({ auto: e.target.checked })} />
        <span>تنزيل نسخة تلقائي لما أفتح البرنامج ويكون عدّى الوقت المحدد (لو مقفول: بيطلع تذكير بس)</span>
      </label>
      <label className="qv-bk-row">
        <span>كل كام يوم</span>
        <select value={String(backupDays(doc))} onChange={(e) => setBk({ days: Number(e.target.value) })}>
          {DAY_CHOICES.map(([n, text]) => (
            <option key={n} value={String(n)}>
              {text}
            </option>
          ))}
        </select>
      </label>
      <p className="qv-bk-muted">ملحوظة: المتصفح مش بيسمح بتنزيل ملفات والبرنامج مقفول، فالنسخة التلقائية بتحصل أول ما تفتح البرنامج.</p>
    </section>
  );
}

function MergeCard({ doc, up }: ScreenProps) {
  const [text, setText] = useState('');
  const [note, setNote] = useState<Note | null>(null);
  const [busy, setBusy] = useState(false);
  const docRef = useRef(doc);
  docRef.current = doc;
  const pick = useRef(0);

  const merge = async (input: string) => {
    // The marks let the bench tell the merge's own work from the file and the question.
    performance.mark('qv-merge-start');
    const e = readIncoming(input);
    performance.measure('qv-merge-checks', 'qv-merge-start');
    if (!e) {
      setNote(badNote(BAD_BACKUP));
      return;
    }
    if (!window.confirm(MERGE_QUESTION)) {
      setNote(null);
      return;
    }
    setBusy(true);
    setNote(null);
    await nextFrame();
    try {
      // A merge cannot be undone by the merge: the document as it was goes to a file first.
      const before = await saveDocument(docRef.current, beforeMergeFileName(new Date()));
      if (!before.ok) {
        setNote(badNote(SAVE_FAILED));
        return;
      }
      const base = docRef.current;
      performance.mark('qv-merge-apply');
      const result = mergeRestore(base, e);
      const r = up(restoreChange(e, { base, result }));
      performance.measure('qv-merge-applied', 'qv-merge-apply');
      if (!r.ok) {
        setNote(badNote(r.msg));
        return;
      }
      setText('');
      setNote(okNote(result.report + ' نزل ملف نسخة قبل الدمج: ' + before.name + ' ، احتفظ بيه.'));
    } finally {
      setBusy(false);
    }
  };

  const onFile = async (ev: ChangeEvent<HTMLInputElement>) => {
    const file = ev.target.files?.[0];
    // Emptied at once, so picking the same file again is a new pick.
    ev.target.value = '';
    if (!file) return;
    const mine = ++pick.current;
    if (file.size > MAX_BACKUP_BYTES) {
      setNote(badNote(BAD_BACKUP));
      return;
    }
    let content: string;
    try {
      content = await file.text();
    } catch {
      content = '';
    }
    // Only the last pick counts.
    if (mine !== pick.current) return;
    await merge(content);
  };

  return (
    <section className="qv-bk-card" aria-label="دمج بيانات من نسخة أخرى (بدون حذف)">
      <h3>دمج بيانات من نسخة أخرى (بدون حذف)</h3>
      <p className="qv-bk-muted">الصق نص نسخة احتياطية (من النسخة الأوفلاين مثلاً). بيضيف الناقص بس ومش بيمسح ولا يعدل حاجة.</p>
      <div className="qv-bk-row">
        <label className="qv-bk-file">
          <input type="file" accept=".json,.txt,application/json,text/plain" disabled={busy} onChange={(e) => void onFile(e)} />
          <span>اختر ملف من الجهاز</span>
        </label>
      </div>
      <textarea placeholder="أو الصق النص هنا" aria-label="أو الصق النص هنا" value={text} dir="ltr" onChange={(e) => setText(e.target.value)} />
      <div className="qv-bk-row">
        <button type="button" className="qv-btn qv-primary" disabled={busy || text.trim() === ''} onClick={() => void merge(text)}>
          {busy ? 'جاري الدمج...' : 'دمج من النص'}
        </button>
      </div>
      {/* A progress bar for long merges belongs here once the shared one exists. */}
      <MessageLine note={note} />
    </section>
  );
}

export function BackupScreen(props: ScreenProps) {
  const { doc, up } = props;
  const { role } = useStore();
  const [note, setNote] = useState<Note | null>(null);
  return (
    <div className="qv-bk">
      <p className="qv-note qv-bk-note">نسخة احتياطية: انسخ النص وخزّنه في مكان آمن (ملاحظات أو إيميل لنفسك). النسخة الكاملة تقدر تتسترجع بالكامل.</p>
      {role === 'owner' && <FileCard doc={doc} up={up} />}
      <section className="qv-bk-card" aria-label="كل البيانات (JSON)">
        <h3>كل البيانات (JSON)</h3>
        <div className="qv-bk-muted">{doc.invoices.length + ' فاتورة · ' + doc.customers.length + ' عميل · ' + doc.suppliers.length + ' مورد'}</div>
        <CopyButton
          label="نسخ كل البيانات"
          text={() => JSON.stringify(doc)}
          onTooLong={async () => {
            const saved = await saveDocument(doc, backupFileName(new Date()));
            setNote(saved.ok ? okNote('✓ نزل الملف: ' + saved.name) : badNote(SAVE_FAILED));
          }}
        />
        <MessageLine note={note} />
      </section>
      <MergeCard doc={doc} up={up} />
      <section className="qv-bk-card" aria-label="جدول الفواتير (CSV، يفتح في إكسيل)">
        <h3>جدول الفواتير (CSV، يفتح في إكسيل)</h3>
        <CopyButton label="نسخ جدول الفواتير" text={() => invoiceTable(doc)} />
      </section>
    </div>
  );
}
