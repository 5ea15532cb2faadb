// "حركة الصنف: " and the item's movements, newest first, with the footer of the footed kind.
// The stock screen shows the same table.
import { useMemo } from 'react';
import type { FactoryDoc } from '../data/types';
import { movementFooter, movementList, quantityText, totalText, type MovementFilter } from './movements';
import './purchases.css';

export function MovementTable({ doc, name, filter, footer, hideFooter }: { doc: FactoryDoc; name: string; filter?: MovementFilter; footer?: string; hideFooter?: boolean }) {
  const list = useMemo(() => movementList(doc, name, filter), [doc, name, filter]);
  const foot = hideFooter ? undefined : movementFooter(list.all, footer);
  return (
    <div className="qv-mv">
      <h4>{'حركة الصنف: ' + name}</h4>
      {list.rows.length === 0 ? (
        <p className="qv-s-muted">لا توجد حركات</p>
      ) : (
        <div className="qv-s-scroll">
          <table className="qv-s-table qv-mv-table">
            <thead>
              <tr>
                <th>التاريخ</th>
                <th>النوع</th>
                <th>العميل/المورد</th>
                <th>رقم الفاتورة</th>
                <th>الكمية</th>
                <th>الإجمالي</th>
                <th>المستخدم</th>
              </tr>
            </thead>
            <tbody>
              {list.rows.map((m) => (
                <tr key={m.kind + m.id + ':' + m.qty + ':' + m.price}>
                  <td className="qv-s-fig">{m.date}</td>
                  <td>{m.kind}</td>
                  <td>{m.party}</td>
                  <td>{m.no || '-'}</td>
                  <td>
                    <bdi>{quantityText(m)}</bdi>
                  </td>
                  <td className="qv-s-num qv-s-fig">{totalText(m.total)}</td>
                  <td>{m.by ? '👤 ' + m.by : ''}</td>
                </tr>
              ))}
            </tbody>
            {foot && (
              <tfoot>
                <tr className="qv-mv-foot">
                  <td colSpan={4}>{foot.text}</td>
                  <td>
                    <bdi>{quantityText({ qty: foot.qty, unit: foot.unit })}</bdi>
                  </td>
                  <td className="qv-s-num qv-s-fig">{totalText(foot.total)}</td>
                  <td />
                </tr>
              </tfoot>
            )}
          </table>
        </div>
      )}
    </div>
  );
}
