// The delivery-note sheet: date with its weekday, number, customer, the lines numbered from 1,
// the totals and the two signatures. The same element is shown, printed and exported.
import { moneyText, roundHalfUp, wholePounds } from '../data/money';
import { accountTotal, amountPaid, deliveryLineAmount, deliveryUnitPrice, invoiceNoText, invoiceTotals, num } from './invoice';
import { Caption, SHEET_SLOTS, type SheetProps } from './InvoiceSheet';
import { dayMonthYear, sheetParty } from './sheet';
import './sheets.css';

/** The weekday of a YYYY-MM-DD date in Arabic (Egypt), read as a calendar date. */
export function arabicWeekday(date: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date.trim());
  if (!m) return '';
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12));
  return new Intl.DateTimeFormat('ar-EG', { weekday: 'long', timeZone: 'UTC' }).format(d);
}

const fig = (x: unknown) => String(roundHalfUp(num(x), 3));

export function DeliverySheet({ doc, inv }: SheetProps) {
  const party = sheetParty(doc, inv);
  const t = invoiceTotals(inv);
  const paid = amountPaid(doc, inv);
  const no = invoiceNoText(inv);
  const lines = Array.isArray(inv.lines) ? inv.lines.filter((l) => l && typeof l === 'object') : [];
  const date = String(inv.date ?? '');
  return (
    <div className="qv-sheet qv-sheet-dn" dir="rtl" data-no={no} data-party={party.name} data-phone={party.phone} data-ser={inv.ser ?? 'n'}>
      <Caption doc={doc} inv={inv} />
      <div className="qv-tb-row">
        <div>
          <span>التاريخ</span> <b>{arabicWeekday(date)}</b> <b className="qv-sh-n">{dayMonthYear(date)}</b>
        </div>
        <div>
          <span>إذن تسليم</span> <b className="qv-sh-n">{no}</b>
        </div>
      </div>
      <div className="qv-tb-row">
        <div className="qv-tb-party">
          <span>العميل</span> {party.code && <b>{party.code}</b>} <b>{party.name}</b> {party.phone && <span className="qv-sh-n">{party.phone}</span>}
        </div>
      </div>
      <table className="qv-st qv-dn-table">
        <thead>
          <tr>
            {['م', 'العدد / الكمية', 'العرض', 'الطول', 'النوع', 'السعر', 'سعر الوحدة', 'الإجمالي'].map((h) => (
              <th key={h}>{h}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {lines.map((l, i) => (
            <tr key={i}>
              <td>{i + 1}</td>
              <td>{fig(l.qty) + (l.k ? ' كجم' : '')}</td>
              <td>{l.k ? '' : fig(l.w)}</td>
              <td>{l.k ? '' : fig(l.l)}</td>
              <td>{String(l.dens ?? '')}</td>
              <td>{moneyText(num(l.price))}</td>
              <td>{moneyText(wholePounds(deliveryUnitPrice(l)))}</td>
              <td>
                <b>{moneyText(deliveryLineAmount(l))}</b>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="qv-sh-grid qv-tb-totals">
        {[
          ['إجمالي الفاتورة', moneyText(t.subtotal)],
          ['نقل', t.transport ? moneyText(t.transport) : ''],
          ['رصيد سابق', moneyText(num(inv.prev))],
          ['تنزيل دفعة', paid ? moneyText(paid) : ''],
        ].map(([label, value]) => (
          <div className="qv-tb-tcell" key={label}>
            <span>{label}</span>
            <b>{value}</b>
          </div>
        ))}
        <div className="qv-tb-tcell qv-sh-final">
          <span>إجمالي الحساب</span>
          <b>{moneyText(accountTotal(doc, inv))}</b>
        </div>
      </div>
      <div className="qv-dn-signs">
        <div>مدير التسليم</div>
        <div>المستلم</div>
      </div>
    </div>
  );
}

SHEET_SLOTS.deliveryNote = DeliverySheet;
