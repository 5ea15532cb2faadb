import { useState, type InputHTMLAttributes } from 'react';

type Props = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange'> & {
  /** the stored value as text */
  value: string;
  /** cleans what was typed (dropping characters that do not belong) */
  filter?: (typed: string) => string;
  /** called on every keystroke with the cleaned text */
  onText: (text: string) => void;
};

/**
 * An input that writes through on every keystroke yet keeps what is being typed: "12." stays
 * "12." while the document already holds 12. Outside the field it shows the stored value.
 */
export function LiveInput({ value, filter, onText, onFocus, onBlur, ...rest }: Props) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      {...rest}
      value={draft ?? value}
      onFocus={(e) => {
        setDraft(value);
        onFocus?.(e);
      }}
      onBlur={(e) => {
        setDraft(null);
        onBlur?.(e);
      }}
      onChange={(e) => {
        const text = filter ? filter(e.target.value) : e.target.value;
        setDraft(text);
        if (!rest.readOnly) onText(text);
      }}
    />
  );
}
