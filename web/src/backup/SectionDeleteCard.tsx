// The owner's card "حذف قسم كامل": clears one section after the typed word and a backup file.
import { useRef, useState } from 'react';
import type { ScreenProps } from '../data/screen';
import { SAVE_FAILED } from '../output/save';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { beforeDeleteFileName } from './files';
import { saveDocument } from './save';
import { blockedText, clearSection, confirmText, deletedText, SECTIONS, sectionBlockers, sectionCount, type Section, type SectionKey } from './sections';
import './backup.css';

export const DELETE_WORD = 'حذف';
const NOTE =
  'كل قسم ليه زر حذف لوحده، وبيمسح القسم ده بس. قبل أي حذف بينزل ملف نسخة احتياطية بكل البيانات أوتوماتيك. لازم تكتب كلمة «حذف» للتأكيد. العملاء والموردين مش بيتمسحوا طول ما فيه فواتير أو حركات مرتبطة بيهم: امسح الفواتير الأول.';

export function SectionDeleteCard({ doc, up }: ScreenProps) {
  const [open, setOpen] = useState<SectionKey | null>(null);
  const [word, setWord] = useState('');
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState<Note | null>(null);
  const docRef = useRef(doc);
  docRef.current = doc;

  const toggle = (key: SectionKey) => {
    setOpen(open === key ? null : key);
    setWord('');
    setNote(null);
  };

  const confirm = async (s: Section) => {
    const now = docRef.current;
    const count = sectionCount(now, s.key);
    // Everything is checked again: the document may have changed since the form opened.
    if (count === 0 || sectionBlockers(now, s.key).length || word.trim() !== DELETE_WORD) return;
    setBusy(true);
    try {
      const saved = await saveDocument(now, beforeDeleteFileName(s.key, new Date()));
      if (!saved.ok) {
        setNote(badNote(SAVE_FAILED));
        return;
      }
      const r = up((d) => clearSection(d, s.key));
      if (!r.ok) {
        setNote(badNote(r.msg));
        return;
      }
      setOpen(null);
      setWord('');
      setNote(okNote(deletedText(s, count, saved.name)));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="qv-bk-card qv-bk-form" aria-label="حذف قسم كامل">
      <h3>حذف قسم كامل</h3>
      <p className="qv-bk-muted">{NOTE}</p>
      <div className="qv-bk-sections">
        {SECTIONS.map((s) => {
          const count = sectionCount(doc, s.key);
          const blockers = sectionBlockers(doc, s.key);
          const isOpen = open === s.key;
          return (
            <div key={s.key} className="qv-bk-section" data-section={s.key}>
              <div className="qv-bk-row">
                <span>
                  {s.name} ({count})
                </span>
                <button type="button" className="qv-del" disabled={!isOpen && (count === 0 || blockers.length > 0)} onClick={() => toggle(s.key)}>
                  {isOpen ? 'إلغاء' : 'حذف كل ' + s.button}
                </button>
              </div>
              {count > 0 && blockers.length > 0 && <div className="qv-bk-blocked">{blockedText(blockers)}</div>}
              {isOpen && (
                <div className="qv-bk-confirm">
                  <div>{confirmText(s, count)}</div>
                  <div className="qv-bk-row">
                    <input
                      type="text"
                      placeholder={DELETE_WORD}
                      aria-label={DELETE_WORD}
                      value={word}
                      autoFocus
                      onChange={(e) => setWord(e.target.value)}
                      onKeyDown={(e) => {
                        if (e.key === 'Enter' && !e.nativeEvent.isComposing && word.trim() === DELETE_WORD) void confirm(s);
                      }}
                    />
                    <button type="button" className="qv-del" disabled={busy || word.trim() !== DELETE_WORD} onClick={() => void confirm(s)}>
                      {'تأكيد حذف ' + s.name}
                    </button>
                  </div>
                </div>
              )}
            </div>
          );
        })}
      </div>
      <MessageLine note={note} />
    </section>
  );
}
