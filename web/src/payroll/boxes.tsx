// Date, month and time boxes that also work where the browser shows them as plain text (the
// desktop window may): a value is taken only when it reads as one; other text changes nothing.
import { useEffect, useState, type InputHTMLAttributes, type KeyboardEvent } from 'react';
import { normalizeDigits } from '../data/document';

type Rest = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'type'>;

export interface TextValueBoxProps extends Rest {
  type: 'date' | 'month' | 'time' | 'text';
  value: string;
  /** whether the (digit-normalised, trimmed) text is a value to take */
  accepts: (text: string) => boolean;
  onValue: (text: string) => void;
  /** the box was emptied and left */
  onCleared?: () => void;
  onEnter?: (el: HTMLInputElement) => void;
}

export function TextValueBox({ type, value, accepts, onValue, onCleared, onEnter, ...rest }: TextValueBoxProps) {
  const [draft, setDraft] = useState(value);
  useEffect(() => setDraft(value), [value]);
  const take = (raw: string) => {
    setDraft(raw);
    const t = normalizeDigits(raw).trim();
    if (t !== '' && accepts(t) && t !== value) onValue(t);
  };
  const leave = () => {
    const t = normalizeDigits(draft).trim();
    if (t === '') {
      if (value !== '') onCleared?.();
      setDraft(value);
    } else if (!accepts(t)) setDraft(value);
  };
  return (
    <input
      {...rest}
      type={type}
      value={draft}
      onChange={(e) => take(e.target.value)}
      onBlur={leave}
      onKeyDown={(e: KeyboardEvent<HTMLInputElement>) => {
        if (e.key !== 'Enter') return;
        e.preventDefault();
        leave();
        onEnter?.(e.currentTarget);
      }}
    />
  );
}
