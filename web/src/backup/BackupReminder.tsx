// The frame's backup slot: the owner's automatic backup once per page load when one is due, or,
// with automatic backups off, a reminder bar with a button.
import { useEffect, useState } from 'react';
import type { Up } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { useStore } from '../ui/useStore';
import { daysSinceBackup, isBackupDue } from './files';
import { backupNow } from './save';
import './backup.css';

const SHOWN_MS = 9000;
let startedThisLoad = false;

export function BackupReminder({ doc, up, role }: { doc: FactoryDoc; up: Up; role: string }) {
  const { switching } = useStore();
  const [note, setNote] = useState<Note | null>(null);
  const [busy, setBusy] = useState(false);
  const due = role === 'owner' && !switching && isBackupDue(doc, new Date());
  const auto = doc.bk?.auto !== false;

  useEffect(() => {
    if (!note) return;
    const t = setTimeout(() => setNote(null), SHOWN_MS);
    return () => clearTimeout(t);
  }, [note]);

  useEffect(() => {
    if (!due || !auto || startedThisLoad) return;
    startedThisLoad = true;
    // Right after the main screen's first frame: the backup must not hold up the first view.
    let t: ReturnType<typeof setTimeout> | undefined;
    let fired = false;
    const frame = requestAnimationFrame(() => {
      t = setTimeout(async () => {
        fired = true;
        const r = await backupNow(doc, up);
        setNote(r.ok ? okNote('✓ نزلت نسخة احتياطية تلقائي: ' + r.name) : badNote(r.msg));
      }, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(t);
      // Called off before it began: the next render may start it.
      if (!fired) startedThisLoad = false;
    };
    // Once per page load, with the document of the moment it became due.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [due, auto]);

  if (note) {
    return (
      <div className={(note.ok ? 'qv-bk-bar qv-bk-done' : 'qv-bk-bar qv-bk-fail') + ' qv-bk-float'} data-slot="backup">
        <MessageLine note={note} />
      </div>
    );
  }
  if (!due || auto) return null;
  const days = daysSinceBackup(doc, new Date());
  return (
    <div className="qv-bk-bar" data-slot="backup">
      <span>{days === null ? 'لسه ما أخدتش نسخة احتياطية.' : 'آخر نسخة احتياطية من ' + days + ' يوم.'}</span>
      <button
        type="button"
        className="qv-btn qv-primary"
        disabled={busy}
        onClick={async () => {
          setBusy(true);
          const r = await backupNow(doc, up);
          setBusy(false);
          setNote(r.ok ? okNote('✓ نزل الملف: ' + r.name) : badNote(r.msg));
        }}
      >
        {busy ? '...' : 'نزّل نسخة دلوقتي'}
      </button>
    </div>
  );
}
