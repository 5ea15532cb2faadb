// The overdue customers' box over the main screen: decided once per factory per page load,
// after the first paint, and shown only when someone is listed.
import { useEffect, useRef, useState } from 'react';
import { todayText } from '../data/document';
import { moneyText } from '../data/money';
import type { FactoryDoc } from '../data/types';
import { useStore } from '../ui/useStore';
import { overdueCustomers, OVERDUE_DAYS, type OverdueRow } from './overdue';
import './overdue.css';

/** Factories whose list was decided on this page load. */
const decided = new Set<number>();

export function OverdueBox({ doc }: { doc: FactoryDoc }) {
  const { fid } = useStore();
  const [rows, setRows] = useState<OverdueRow[] | null>(null);
  const docRef = useRef(doc);
  docRef.current = doc;
  useEffect(() => {
    if (decided.has(fid)) return;
    decided.add(fid);
    // After the first paint: the main screen shows before the walk over every customer.
    const t = setTimeout(() => {
      const list = overdueCustomers(docRef.current, todayText(new Date()));
      if (list.length) setRows(list);
    }, 0);
    return () => clearTimeout(t);
  }, [fid]);
  const close = useRef<HTMLButtonElement>(null);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!rows) return;
    close.current?.focus();
    // A click anywhere else closes it once that click has done what it was meant for: the box
    // goes after the press, so the page never moves under the pointer mid-click.
    const away = (e: Event) => {
      // Only a person's click: the local backend presses the splash's button by itself.
      if (!e.isTrusted) return;
      if (box.current && e.target instanceof Node && !box.current.contains(e.target)) setRows(null);
    };
    document.addEventListener('click', away);
    return () => document.removeEventListener('click', away);
  }, [rows]);
  if (!rows) return null;
  return (
    <div className="qv-aging-wrap no-print">
      <div className="qv-aging" ref={box} role="dialog" aria-label={'عملاء لم يدفعوا منذ أكثر من ' + OVERDUE_DAYS + ' أيام'}>
        <h3>{'عملاء لم يدفعوا منذ أكثر من 7 أيام (' + rows.length + ')'}</h3>
        <div className="qv-aging-scroll">
          <table className="qv-aging-table">
            <thead>
              <tr>
                <th>العميل</th>
                <th>المتبقي</th>
                <th>آخر دفعة</th>
                <th>الأيام</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((r) => (
                <tr key={r.customer.id}>
                  <td>{String(r.customer.name ?? '')}</td>
                  <td className="qv-aging-fig">{moneyText(r.balance)}</td>
                  <td>
                    <bdi dir="ltr">{r.date}</bdi>
                    {r.noPayment ? ' (فاتورة)' : ''}
                  </td>
                  <td className="qv-aging-fig">{r.days}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <button type="button" ref={close} className="qv-btn qv-primary" onClick={() => setRows(null)}>
          إغلاق
        </button>
      </div>
    </div>
  );
}
