// "الفواتير السابقة": the filter row, the table of every invoice by number with its sums, and
// the card of the invoice whose row was pressed. Long lists are drawn a page at a time.
import { useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { moneyText } from '../data/money';
import type { ScreenProps } from '../data/screen';
import { PrintButton } from '../output/controls';
import { recordById } from '../parties/indexes';
import { InvoiceCard } from './InvoiceCard';
import { filterInvoices, listRow, listSums, listTitle, NO_FILTERS, noteChoices, seriesChoices, type ListFilters } from './invoiceList';
import type { SalesPerms } from '../ui/usePerms';
import './sales.css';
import './invoices.css';

export const LIST_PAGE = 100;

export function InvoiceList({ doc, up, perms }: ScreenProps & { perms?: Partial<SalesPerms> }) {
  const [f, setF] = useState<ListFilters>(NO_FILTERS);
  const [limit, setLimit] = useState(LIST_PAGE);
  const [openId, setOpenId] = useState<number | null>(null);
  const [cardOpen, setCardOpen] = useState(true);
  const listRef = useRef<HTMLDivElement>(null);

  const notes = useMemo(() => noteChoices(doc, f.text), [doc, f.text]);
  const series = seriesChoices(doc);
  const shown = useMemo(() => filterInvoices(doc, f), [doc, f]);
  const sums = useMemo(() => listSums(doc, shown), [doc, shown]);
  const set = (patch: Partial<ListFilters>) => {
    setF({ ...f, ...patch });
    setLimit(LIST_PAGE);
  };

  const opened = openId !== null ? recordById(doc.invoices, openId) : undefined;
  if (opened) {
    return (
      <div className="qv-il">
        <button type="button" className="qv-btn qv-il-back" onClick={() => setOpenId(null)}>
          ↩ رجوع لكشف الفواتير
        </button>
        <InvoiceCard doc={doc} up={up} inv={opened} open={cardOpen} onToggle={() => setCardOpen(!cardOpen)} perms={perms} />
      </div>
    );
  }

  // The printed list holds every row the filters let through, not only the first page.
  const printable = () => {
    flushSync(() => setLimit(Infinity));
    return listRef.current;
  };
  const open = (id: number) => {
    setOpenId(id);
    setCardOpen(true);
  };
  const rows = shown.slice(0, limit);
  return (
    <div className="qv-il">
      <div className="qv-s-row qv-il-filters no-print">
        <label>
          <span>عميل / كود / رقم فاتورة</span>
          <input aria-label="عميل / كود / رقم فاتورة" value={f.text} onChange={(e) => set({ text: e.target.value })} />
        </label>
        <label>
          <span>الملاحظة</span>
          <select aria-label="الملاحظة" value={notes.includes(f.note) ? f.note : ''} onChange={(e) => set({ note: e.target.value })}>
            <option value="">الكل</option>
            {notes.map((n) => (
              <option key={n} value={n}>
                {n}
              </option>
            ))}
          </select>
        </label>
        {series.length > 0 && (
          <label>
            <span>الفاتورة</span>
            <select aria-label="الفاتورة" value={f.ser} onChange={(e) => set({ ser: e.target.value as ListFilters['ser'] })}>
              <option value="">الكل</option>
              {series.map((s) => (
                <option key={s.ser} value={s.ser}>
                  {s.name}
                </option>
              ))}
            </select>
          </label>
        )}
        <label>
          <span>من تاريخ</span>
          <input type="date" aria-label="من تاريخ" value={f.from} onChange={(e) => set({ from: e.target.value })} />
        </label>
        <label>
          <span>إلى تاريخ</span>
          <input type="date" aria-label="إلى تاريخ" value={f.to} onChange={(e) => set({ to: e.target.value })} />
        </label>
        <label>
          <span>النوع</span>
          <select aria-label="النوع" value={f.kind} onChange={(e) => set({ kind: e.target.value as ListFilters['kind'] })}>
            <option value="">الكل</option>
            <option value="credit">آجل</option>
            <option value="cash">نقدي</option>
          </select>
        </label>
        <PrintButton getDoc={printable} />
      </div>
      <div className="qv-il-doc" ref={listRef}>
        <h3 className="qv-il-title">{listTitle(f.from, f.to)}</h3>
        <div className="qv-s-scroll qv-scroll">
          <table className="qv-s-table qv-il-table">
            <thead>
              <tr>
                <th>التاريخ</th>
                <th>رقم</th>
                <th>العميل</th>
                <th>الكود</th>
                <th>النوع</th>
                <th>الإجمالي</th>
                <th>المدفوع</th>
                <th>المتبقي</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((inv) => {
                const r = listRow(doc, inv);
                return (
                  <tr
                    key={inv.id}
                    className="qv-il-row"
                    tabIndex={0}
                    onClick={() => open(inv.id)}
                    onKeyDown={(e) => {
                      if (e.key === 'Enter') open(inv.id);
                    }}
                  >
                    <td className="qv-s-fig">{r.date}</td>
                    <td>{r.no}</td>
                    <td>{r.customer}</td>
                    <td className="qv-s-fig">{r.code}</td>
                    <td>{r.kind}</td>
                    <td className="qv-s-num qv-s-fig">{moneyText(r.total)}</td>
                    <td className="qv-s-num qv-s-fig">{moneyText(r.paid)}</td>
                    <td className={'qv-s-num qv-s-fig' + (r.rest > 0.005 ? ' qv-s-red' : '')}>{moneyText(r.rest)}</td>
                  </tr>
                );
              })}
            </tbody>
            <tfoot>
              <tr className="qv-il-foot">
                <td colSpan={5}>{'الإجمالي (' + sums.count + ' فاتورة)'}</td>
                <td className="qv-s-num qv-s-fig">{moneyText(sums.total)}</td>
                <td className="qv-s-num qv-s-fig">{moneyText(sums.paid)}</td>
                <td className="qv-s-num qv-s-fig">{moneyText(sums.rest)}</td>
              </tr>
            </tfoot>
          </table>
        </div>
      </div>
      {shown.length > rows.length && (
        <button type="button" className="qv-btn qv-s-more no-print" onClick={() => setLimit(limit + LIST_PAGE)}>
          {'عرض المزيد (' + (shown.length - rows.length) + ')'}
        </button>
      )}
      <p className="qv-s-hint no-print">اضغط على أي صف لفتح الفاتورة كاملة</p>
    </div>
  );
}
