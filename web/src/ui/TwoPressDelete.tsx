import { useEffect, useState } from 'react';

export interface TwoPressDeleteProps {
  onConfirm: () => void;
  /** "حذف" → "تأكيد الحذف؟" by default; the short form is "×" → "؟". */
  short?: boolean;
  disabled?: boolean;
  title?: string;
}

/** Deleting takes two presses; the armed state falls back after 3 seconds. */
export function TwoPressDelete({ onConfirm, short, disabled, title }: TwoPressDeleteProps) {
  const [armed, setArmed] = useState(false);
  useEffect(() => {
    if (!armed) return;
    const t = setTimeout(() => setArmed(false), 3000);
    return () => clearTimeout(t);
  }, [armed]);
  const label = short ? (armed ? '؟' : '×') : armed ? 'تأكيد الحذف؟' : 'حذف';
  return (
    <button
      type="button"
      className={armed ? 'qv-del qv-del-armed' : 'qv-del'}
      disabled={disabled}
      title={title}
      onClick={() => {
        if (!armed) {
          setArmed(true);
          return;
        }
        setArmed(false);
        onConfirm();
      }}
    >
      {label}
    </button>
  );
}
