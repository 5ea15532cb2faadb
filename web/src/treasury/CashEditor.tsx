// The cashbook editor: money received ("in") or paid out of the treasury ("out"), new or edited.
import { useMemo, useState } from 'react';
import { partyCode } from '../data/document';
import { custodians } from '../data/payment-methods';
import type { Change, UpResult } from '../data/screen';
import type { CashMovement, FactoryDoc } from '../data/types';
import { badNote, MessageLine, type Note } from '../ui/MessageLine';
import { PaymentPicker } from '../ui/PaymentPicker';
import {
  canSave,
  formFromMovement,
  GONE_MESSAGE,
  movementExists,
  newCashForm,
  OTHER_PAYER,
  payerChoices,
  saveMovement,
  showsWorker,
  supplierChoices,
  workerChoices,
  type CashForm,
  type CashKind,
} from './cashbook';
import { EXPENSE_CATEGORIES } from './movements';

export const EDITOR_TITLES: Record<CashKind, string> = { in: 'قبض من عميل', out: 'صرف من الخزنة' };

export interface CashEditorProps {
  doc: FactoryDoc;
  up: (change: Change) => UpResult;
  kind: CashKind;
  /** the movement being edited */
  editing?: CashMovement;
  today: string;
  onClose: () => void;
}

export function CashEditor({ doc, up, kind, editing, today, onClose }: CashEditorProps) {
  const [form, setForm] = useState<CashForm>(() => (editing ? formFromMovement(editing) : newCashForm(doc, kind, today)));
  const [note, setNote] = useState<Note | null>(null);
  const set = (patch: Partial<CashForm>) => setForm((f) => ({ ...f, ...patch }));
  const withWorker = showsWorker(doc, form, editing);
  const ready = canSave(doc, form, editing);
  // thousands of customers: their options are built once, not on every keystroke
  const customerOptions = useMemo(
    () =>
      payerChoices(doc, editing).map((c) => (
        <option key={c.id} value={String(c.id)}>
          {partyCode(doc, 'customers', c) + ' · ' + (c.name ?? '')}
        </option>
      )),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the options read only the customers
    [doc.customers, editing],
  );
  const save = () => {
    if (!ready) return;
    if (editing && !movementExists(doc, editing.id)) return setNote(badNote(GONE_MESSAGE));
    const r = up(saveMovement(form, editing?.id));
    if (r.ok) onClose();
    else setNote(badNote(r.msg));
  };
  return (
    <form
      className="qv-t-card qv-t-editor"
      aria-label={EDITOR_TITLES[kind]}
      onSubmit={(e) => {
        e.preventDefault();
        save();
      }}
    >
      <h3>{(editing ? 'تعديل ' : '') + EDITOR_TITLES[kind]}</h3>
      <div className="qv-t-fields">
        <label>
          المبلغ
          <input inputMode="decimal" dir="ltr" className="qv-t-amount" value={form.amount} onChange={(e) => set({ amount: e.target.value })} />
        </label>
        {kind === 'in' ? (
          <>
            <label>
              العميل
              <select value={form.cust} onChange={(e) => set({ cust: e.target.value })}>
                <option value="">اختر العميل...</option>
                {customerOptions}
                <option value={OTHER_PAYER}>أخرى</option>
              </select>
            </label>
            {form.cust === OTHER_PAYER && (
              <label>
                الاسم
                <input value={form.from} placeholder="اسم العميل أو مصدر المبلغ" onChange={(e) => set({ from: e.target.value })} />
              </label>
            )}
          </>
        ) : (
          <>
            <label>
              البند
              <select value={form.cat} onChange={(e) => set({ cat: e.target.value })}>
                {EXPENSE_CATEGORIES.map((c) => (
                  <option key={c} value={c}>
                    {c}
                  </option>
                ))}
              </select>
            </label>
            {form.cat === 'مورد' && (
              <label>
                المورد
                <select value={form.supp} onChange={(e) => set({ supp: e.target.value })}>
                  <option value="">اختر المورد...</option>
                  {supplierChoices(doc, editing).map((s) => (
                    <option key={s.id} value={String(s.id)}>
                      {s.name ?? ''}
                    </option>
                  ))}
                </select>
              </label>
            )}
            {withWorker && (
              <label>
                العامل
                <select value={form.emp} onChange={(e) => set({ emp: e.target.value })}>
                  <option value="">اختر العامل...</option>
                  {workerChoices(doc, editing).map((w) => (
                    <option key={w.id} value={String(w.id)}>
                      {w.name ?? ''}
                    </option>
                  ))}
                </select>
              </label>
            )}
          </>
        )}
        <label>
          التاريخ
          <input type="date" value={form.date} onChange={(e) => set({ date: e.target.value })} />
        </label>
      </div>
      <PaymentPicker pick={form.pick} onChange={(pick) => set({ pick })} custodians={custodians(doc)} requireCustodian />
      <label className="qv-t-note">
        <input value={form.note} placeholder="ملاحظة (اختياري)" aria-label="ملاحظة (اختياري)" onChange={(e) => set({ note: e.target.value })} />
      </label>
      <div className="qv-t-actions">
        <button type="submit" className="qv-t-primary" disabled={!ready}>
          {editing ? 'حفظ التعديل' : 'حفظ'}
        </button>
        <button type="button" onClick={onClose}>
          إلغاء
        </button>
      </div>
      <MessageLine note={note} />
    </form>
  );
}
