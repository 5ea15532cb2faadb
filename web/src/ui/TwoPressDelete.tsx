import { ConfirmPress } from './ConfirmPress';

export interface TwoPressDeleteProps {
  onConfirm: () => void;
  /** "حذف" → "تأكيد الحذف؟" by default; the short form is "×" → "؟". */
  short?: boolean;
  disabled?: boolean;
  title?: string;
  /** What the armed button asks instead of the usual question, e.g. what the delete takes along. */
  armedLabel?: string;
}

/** Deleting takes two presses; the armed state falls back after 3 seconds. */
export function TwoPressDelete({ short, armedLabel, ...rest }: TwoPressDeleteProps) {
  return short ? (
    <ConfirmPress label="×" armedLabel={armedLabel ?? '؟'} {...rest} />
  ) : (
    <ConfirmPress label="حذف" armedLabel={armedLabel ?? 'تأكيد الحذف؟'} {...rest} />
  );
}
