// A customer's monthly discounts, newest first, each active one with its undo. Shown under the
// register's discount pane and under the customer's statement; never printed.
import { useState } from 'react';
import { moneyText } from '../data/money';
import { perm } from '../data/permissions';
import type { MonthlyDiscount } from '../data/records';
import type { Change, ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { badNote, MessageLine, type Note } from '../ui/MessageLine';
import { useStoreApi } from '../ui/useStore';
import { customerDiscounts, voidDiscount } from './corrections';

export const UNDO_QUESTION = 'تراجع عن هذا الخصم وإرجاع المبلغ لحسابه؟ (لن يتكرر تلقائياً لنفس الشهر)';

type Act = (change: Change, show: (note: Note | null) => void) => boolean;

function Line({ d, act, mayUndo }: { d: MonthlyDiscount; act: Act; mayUndo: boolean }) {
  const [asking, setAsking] = useState(false);
  const [note, setNote] = useState<Note | null>(null);
  const text = d.month + ' · ' + d.pct + '% × ' + moneyText(d.base) + ' = ' + moneyText(d.amount);
  if (d.void) return <li className="qv-md-line">{text + ' (ملغي)'}</li>;
  return (
    <li className="qv-md-line qv-md-active">
      {text}
      {mayUndo && !asking && (
        <button type="button" className="qv-link qv-md-undo" onClick={() => setAsking(true)}>
          تراجع
        </button>
      )}
      {asking && (
        <span className="qv-md-ask" role="alertdialog" aria-label={UNDO_QUESTION}>
          {UNDO_QUESTION}
          <button type="button" className="qv-btn" onClick={() => act(voidDiscount(d.id), setNote) && setAsking(false)}>
            تأكيد
          </button>
          <button type="button" className="qv-btn" onClick={() => setAsking(false)}>
            إلغاء
          </button>
        </span>
      )}
      <MessageLine note={note} />
    </li>
  );
}

export function MonthlyDiscountList({ doc, custId, act, mayUndo }: { doc: FactoryDoc; custId: number; act: Act; mayUndo: boolean }) {
  const list = customerDiscounts(doc, custId);
  if (!list.length) return null;
  return (
    <div className="qv-md no-print">
      <b>الخصومات الشهرية المسجلة</b>
      <ul className="qv-md-list">
        {list.map((d) => (
          <Line key={d.id} d={d} act={act} mayUndo={mayUndo} />
        ))}
      </ul>
    </div>
  );
}

/** The statement's slot: the store's `up`, the page-wide discount flag and the role. */
export function MonthlyDiscounts({ doc, up, custId }: ScreenProps & { custId: number }) {
  const role = useStoreApi().getState().role;
  const act: Act = (change, show) => {
    const r = up(change);
    show(r.ok ? null : badNote(r.msg));
    return r.ok;
  };
  return <MonthlyDiscountList doc={doc} custId={custId} act={act} mayUndo={perm.disc && role !== 'viewer'} />;
}
