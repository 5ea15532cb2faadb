// A picture setting's controls: pick from the device (and, for photos, the camera), undo, and
// the line under them. The caller turns the file into what it stores.
import { useRef, useState } from 'react';
import { badNote, MessageLine, okNote, type Note } from './MessageLine';

export type PickResult = { ok: true; done?: string } | { ok: false; msg: string };

export interface PictureInputProps {
  /** the stored picture, '' while none */
  value: string;
  /** stores the file; answers the confirmation or the refusal */
  onFile: (file: File) => Promise<PickResult>;
  onUndo?: () => PickResult;
  /** photos offer the camera and the undo button; logos one file button */
  photo?: boolean;
  disabled?: boolean;
  /** a standing line under the input (what the pictures cost) */
  hint?: string;
  /** the file button's own words, where the screen names it otherwise */
  fileLabel?: string;
}

export function PictureInput({ value, onFile, onUndo, photo = true, disabled, hint, fileLabel }: PictureInputProps) {
  const fileRef = useRef<HTMLInputElement>(null);
  const camRef = useRef<HTMLInputElement>(null);
  const [note, setNote] = useState<Note | null>(null);
  const [busy, setBusy] = useState(false);
  // The last pick wins: an older one that finishes later says nothing.
  const pickNo = useRef(0);
  const picked = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    input.value = '';
    if (!file) return;
    const no = ++pickNo.current;
    setBusy(true);
    const r = await onFile(file).catch((): PickResult => ({ ok: false, msg: 'الصورة مش مدعومة' }));
    if (no !== pickNo.current) return;
    setBusy(false);
    setNote(r.ok ? (r.done ? okNote(r.done) : null) : badNote(r.msg));
  };
  return (
    <div className="qv-pic-input">
      <div className="qv-pic-buttons">
        <button type="button" className="qv-btn" disabled={disabled || busy} onClick={() => fileRef.current?.click()}>
          {fileLabel ?? (photo ? 'اختيار صورة من الجهاز' : 'اختر ملف من الجهاز')}
        </button>
        {photo && (
          <button type="button" className="qv-btn" disabled={disabled || busy} onClick={() => camRef.current?.click()}>
            تصوير بالكاميرا
          </button>
        )}
        {photo && onUndo && (
          <button
            type="button"
            className="qv-btn"
            disabled={disabled || !value}
            onClick={() => {
              const r = onUndo();
              setNote(r.ok ? (r.done ? okNote(r.done) : null) : badNote(r.msg));
            }}
          >
            الرجوع للصورة الأصلية
          </button>
        )}
      </div>
      <input ref={fileRef} type="file" accept="image/*" hidden onChange={(e) => void picked(e.currentTarget)} />
      {photo && <input ref={camRef} type="file" accept="image/*" capture="environment" hidden onChange={(e) => void picked(e.currentTarget)} />}
      <MessageLine note={note} />
      {hint && <div className="qv-faint qv-pic-hint">{hint}</div>}
    </div>
  );
}
