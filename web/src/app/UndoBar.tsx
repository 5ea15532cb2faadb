// "تراجع": Ctrl+Z anywhere outside a text field, and a bar for 8 s after a delete, an import or
// a section change, take back this page's last change through the store.
import { useEffect, useState } from 'react';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { useStore, useStoreApi } from '../ui/useStore';

const OFFER_MS = 8000;

const OFFER_TEXT = { delete: 'تم الحذف ✓', bulk: 'تم التعديل ✓' } as const;

/** A key press meant for a field: its own Ctrl+Z undoes typing, not the document. */
function inField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || !el.tagName) return false;
  return el.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(el.tagName);
}

export function UndoBar() {
  const store = useStoreApi();
  const { undo } = useStore();
  const [offerSeq, setOfferSeq] = useState<number | null>(null);
  const [note, setNote] = useState<Note | null>(null);

  useEffect(() => {
    if (!undo.offer) return;
    setNote(null);
    setOfferSeq(undo.seq);
    const t = setTimeout(() => setOfferSeq((s) => (s === undo.seq ? null : s)), OFFER_MS);
    return () => clearTimeout(t);
  }, [undo.offer, undo.seq]);

  useEffect(() => {
    if (!note) return;
    const t = setTimeout(() => setNote(null), OFFER_MS);
    return () => clearTimeout(t);
  }, [note]);

  const takeBack = () => {
    const res = store.undo();
    setOfferSeq(null);
    setNote(res.ok ? okNote('تم التراجع ✓') : badNote(res.msg));
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      // By the key's place, so it works with the Arabic layout too.
      const z = e.code === 'KeyZ' || e.key === 'z' || e.key === 'Z';
      if (!z || !(e.ctrlKey || e.metaKey) || e.shiftKey || e.altKey || inField(e.target)) return;
      e.preventDefault();
      takeBack();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  const offering = offerSeq !== null && offerSeq === undo.seq && undo.offer !== null && undo.count > 0;
  if (!offering && !note) return null;
  return (
    <div className="qv-undo-bar" role="status">
      {offering && undo.offer && (
        <>
          <span>{OFFER_TEXT[undo.offer]}</span>
          <button type="button" className="qv-btn" onClick={takeBack}>
            تراجع
          </button>
        </>
      )}
      {!offering && <MessageLine note={note} />}
    </div>
  );
}
