// A button that puts a text on the clipboard. When the clipboard refuses, the text shows in a
// selected read-only box under the button for copying by hand: a native prompt cannot hold
// megabytes (WebKitGTK's is a one-line entry).
import { useEffect, useRef, useState } from 'react';
import './copy-button.css';

export const COPIED_LABEL = 'تم النسخ ✓';
export const COPIED_MS = 1500;
/** The manual-copy box takes texts up to this many characters. */
export const BOX_LIMIT = 1_000_000;

export interface CopyButtonProps {
  label: string;
  /** the text, made only when the button is pressed */
  text: () => string;
  /** for a text too long for the box: what to do instead (the backup downloads it) */
  onTooLong?: (text: string) => void;
  className?: string;
}

/** The clipboard, else the page's copy command on a hidden selection. */
export async function copyText(text: string): Promise<boolean> {
  try {
    if (navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      return true;
    }
  } catch {
    // refused: try the copy command
  }
  const box = document.createElement('textarea');
  try {
    box.value = text;
    box.setAttribute('readonly', '');
    box.style.cssText = 'position:fixed;top:0;left:0;width:1px;height:1px;opacity:0';
    document.body.appendChild(box);
    box.select();
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    box.remove();
  }
}

export function CopyButton({ label, text, onTooLong, className }: CopyButtonProps) {
  const [copied, setCopied] = useState(false);
  const [manual, setManual] = useState<string | null>(null);
  const boxRef = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(t);
  }, [copied]);
  useEffect(() => {
    if (manual === null || !boxRef.current) return;
    boxRef.current.focus();
    boxRef.current.select();
  }, [manual]);

  const press = async () => {
    const t = text();
    setManual(null);
    if (await copyText(t)) {
      setCopied(true);
      return;
    }
    if (t.length > BOX_LIMIT && onTooLong) onTooLong(t);
    else setManual(t);
  };

  return (
    <div className="qv-copy">
      <button type="button" className={className ?? 'qv-btn'} onClick={() => void press()}>
        {copied ? COPIED_LABEL : label}
      </button>
      {manual !== null && (
        <label className="qv-copy-manual">
          <span>انسخ النص</span>
          <textarea ref={boxRef} readOnly value={manual} rows={6} dir="ltr" onFocus={(e) => e.currentTarget.select()} />
        </label>
      )}
    </div>
  );
}
