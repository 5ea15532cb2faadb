// Progress of a long action (a long print or export, a backup download, a merge, an import):
// a bar, how far it is ("12 من 330"), and a cancel button while the action can still stop.
import './progress-bar.css';

export interface ProgressBarProps {
  /** what is being done, shown before the count ("تجهيز الصفحات") */
  label: string;
  done: number;
  /** 0 while the total is not known yet: the bar then shows no count */
  total: number;
  /** shown after the count ("صفحة"), optional */
  unit?: string;
  /** without it there is no cancel button */
  onCancel?: () => void;
}

export const CANCEL_LABEL = 'إلغاء';

/** "12 من 330" (and the unit after it), or nothing while the total is unknown. */
export function progressText(done: number, total: number, unit?: string): string {
  if (!(total > 0)) return '';
  const d = Math.max(0, Math.min(total, Math.floor(done)));
  return d + ' من ' + total + (unit ? ' ' + unit : '');
}

export function ProgressBar({ label, done, total, unit, onCancel }: ProgressBarProps) {
  const share = total > 0 ? Math.max(0, Math.min(1, done / total)) : 0;
  const count = progressText(done, total, unit);
  return (
    <div className="qv-progress no-print" role="status">
      <div className="qv-progress-line">
        <span className="qv-progress-label">{label}</span>
        {count && <span className="qv-progress-count">{count}</span>}
        {onCancel && (
          <button type="button" className="qv-btn qv-progress-cancel" onClick={onCancel}>
            {CANCEL_LABEL}
          </button>
        )}
      </div>
      <div
        className="qv-progress-track"
        role="progressbar"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={total > 0 ? total : undefined}
        aria-valuenow={total > 0 ? Math.min(done, total) : undefined}
      >
        <div className="qv-progress-fill" style={{ width: (share * 100).toFixed(1) + '%' }} />
      </div>
    </div>
  );
}
