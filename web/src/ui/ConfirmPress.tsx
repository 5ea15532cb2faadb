import { useEffect, useState } from 'react';

export interface ConfirmPressProps {
  label: string;
  /** what the button reads once armed, e.g. "تأكيد؟" */
  armedLabel: string;
  onConfirm: () => void;
  title?: string;
  className?: string;
  disabled?: boolean;
  /** how long the armed state lasts, 3 s unless said */
  windowMs?: number;
}

/** A button that acts on its second press; the armed state falls back after 3 seconds. */
export function ConfirmPress({ label, armedLabel, onConfirm, title, className, disabled, windowMs = 3000 }: ConfirmPressProps) {
  const [armed, setArmed] = useState(false);
  useEffect(() => {
    if (!armed) return;
    const t = setTimeout(() => setArmed(false), windowMs);
    return () => clearTimeout(t);
  }, [armed, windowMs]);
  return (
    <button
      type="button"
      className={(className ?? 'qv-del') + (armed ? ' qv-del-armed' : '')}
      title={title}
      disabled={disabled}
      onClick={() => {
        if (!armed) return setArmed(true);
        setArmed(false);
        onConfirm();
      }}
    >
      {armed ? armedLabel : label}
    </button>
  );
}
