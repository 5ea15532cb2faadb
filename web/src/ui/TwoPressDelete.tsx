import { ConfirmPress } from './ConfirmPress';

export interface TwoPressDeleteProps {
  onConfirm: () => void;
  /** "حذف" → "تأكيد الحذف؟" by default; the short form is "×" → "؟". */
  short?: boolean;
  disabled?: boolean;
  title?: string;
}

/** Deleting takes two presses; the armed state falls back after 3 seconds. */
export function TwoPressDelete({ short, ...rest }: TwoPressDeleteProps) {
  return short ? (
    <ConfirmPress label="×" armedLabel="؟" {...rest} />
  ) : (
    <ConfirmPress label="حذف" armedLabel="تأكيد الحذف؟" {...rest} />
  );
}
