// The payment-method picker of every form that moves money: method, cheque details, custodian.
import { chooseMethod, PAYMENT_METHODS, pressCustodian, type PaymentPick } from '../data/payment-methods';
import './payment-picker.css';

export interface PaymentPickerProps {
  pick: PaymentPick;
  onChange: (pick: PaymentPick) => void;
  custodians: readonly string[];
  /** treasury forms: a chosen custodian stays chosen when pressed again */
  requireCustodian?: boolean;
  disabled?: boolean;
}

export function PaymentPicker({ pick, onChange, custodians, requireCustodian, disabled }: PaymentPickerProps) {
  const cls = (on: boolean) => (on ? 'qv-pp-btn qv-pp-on' : 'qv-pp-btn');
  return (
    <div className="qv-pp" role="group" aria-label="طريقة الدفع">
      <div className="qv-pp-row">
        {PAYMENT_METHODS.map((m) => (
          <button
            key={m.key}
            type="button"
            data-enter-stop=""
            className={cls(pick.method === m.key)}
            aria-pressed={pick.method === m.key}
            title={m.title}
            disabled={disabled}
            onClick={() => onChange(chooseMethod(pick, m.key))}
          >
            {m.label}
          </button>
        ))}
      </div>
      {pick.method === 'cheque' && (
        <div className="qv-pp-row">
          <input
            className="qv-pp-chq"
            aria-label="رقم الشيك (اختياري)"
            placeholder="رقم الشيك (اختياري)"
            dir="ltr"
            value={pick.chq}
            disabled={disabled}
            onChange={(e) => onChange({ ...pick, chq: e.target.value })}
          />
          <input
            type="date"
            aria-label="تاريخ الاستحقاق"
            title="تاريخ الاستحقاق"
            value={pick.due}
            disabled={disabled}
            onChange={(e) => onChange({ ...pick, due: e.target.value })}
          />
          <span className="qv-pp-note">الخانة الثانية: تاريخ استحقاق الشيك (اختياري)</span>
        </div>
      )}
      <div className="qv-pp-row">
        {custodians.map((name) => (
          <button
            key={name}
            type="button"
            className={cls(pick.who === name)}
            aria-pressed={pick.who === name}
            disabled={disabled}
            onClick={() => onChange(pressCustodian(pick, name, requireCustodian))}
          >
            {name}
          </button>
        ))}
      </div>
    </div>
  );
}
