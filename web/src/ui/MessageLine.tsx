// The one-line message under a control: green for success ("✓…"), red for a refusal or failure.

export interface Note {
  text: string;
  ok: boolean;
}

export const okNote = (text: string): Note => ({ text, ok: true });
export const badNote = (text: string): Note => ({ text, ok: false });

export function MessageLine({ note }: { note: Note | null | undefined }) {
  if (!note || !note.text) return null;
  return (
    <div className={note.ok ? 'qv-msg qv-msg-ok' : 'qv-msg qv-msg-bad'} role={note.ok ? 'status' : 'alert'}>
      {note.text}
    </div>
  );
}
