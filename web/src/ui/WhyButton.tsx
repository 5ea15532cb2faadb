// A button that cannot act yet says why: on hover (its title) and, when pressed all the same
// (by mouse, by keyboard, or by Enter in its one-line form), in a line beside it. It stays
// focusable so that a keyboard user can reach it and hear the reason.
import { useEffect, useState, type ReactNode } from 'react';

export interface WhyButtonProps {
  /** why the button cannot act now; null when it can */
  why: string | null;
  onClick?: () => void;
  children: ReactNode;
  className?: string;
  type?: 'button' | 'submit';
  title?: string;
  /** passed on for the editor's Enter stops */
  enterStop?: boolean;
}

export function WhyButton({ why, onClick, children, className, type = 'button', title, enterStop }: WhyButtonProps) {
  const [told, setTold] = useState(false);
  useEffect(() => {
    if (!why) setTold(false);
  }, [why]);
  return (
    <>
      <button
        type={type}
        className={(className ?? '') + (why ? ' qv-why-off' : '')}
        aria-disabled={why ? true : undefined}
        title={why ?? title}
        data-enter-stop={enterStop ? '' : undefined}
        onClick={(e) => {
          if (why) {
            e.preventDefault();
            setTold(true);
            return;
          }
          onClick?.();
        }}
      >
        {children}
      </button>
      {why && told && (
        <span className="qv-why" role="status">
          {why}
        </span>
      )}
    </>
  );
}
