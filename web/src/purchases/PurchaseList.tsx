// "الفواتير السابقة" of the suppliers tab: the filters, the table with its sums, and the view of
// the purchase whose row was pressed (its sheet, sending, printing and the two-press delete).
import { useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { moneyText } from '../data/money';
import type { ScreenProps } from '../data/screen';
import { PrintButton, SendBar } from '../output/controls';
import { recordById } from '../parties/indexes';
import { listTitle } from '../sales/invoiceList';
import { MessageLine, badNote, type Note } from '../ui/MessageLine';
import { TwoPressDelete } from '../ui/TwoPressDelete';
import type { SalesPerms } from '../ui/usePerms';
import { filterPurchases, NO_PURCHASE_FILTERS, purchaseDocName, purchaseRow, purchaseSums, type PurchaseFilters } from './purchaseList';
import { deletePurchase, purchaseRest, supplierById, type PurchaseRecord } from './purchases';
import { PurchaseSheet } from './PurchaseSheet';
import '../sales/invoices.css';
import './purchases.css';

export const PURCHASE_PAGE = 100;

export function PurchaseView({ doc, up, p, onBack, perms }: ScreenProps & { p: PurchaseRecord; onBack: () => void; perms: SalesPerms }) {
  const ref = useRef<HTMLDivElement>(null);
  const [note, setNote] = useState<Note | null>(null);
  const s = supplierById(doc, p.suppId);
  const rest = purchaseRest(p);
  const no = String(p.no ?? '').trim();
  const getSheet = () => ref.current?.querySelector<HTMLElement>('.qv-sheet') ?? null;
  const tail = [p.cash ? 'نقدي' : 'آجل'];
  if (p.who) tail.push('👤 ' + p.who);
  return (
    <div className="qv-il">
      <button type="button" className="qv-btn qv-il-back" onClick={onBack}>
        ↩ رجوع لكشف الفواتير
      </button>
      <div className="qv-card qv-ic" ref={ref}>
        <div className="qv-ic-head">
          <span className="qv-ic-title">
            <b>{'فاتورة شراء' + (no ? ' ' + no : '')}</b>
            <span className="qv-ic-meta">
              {String(s?.name ?? '') + ' · '}
              <bdi className="qv-s-fig">{String(p.date ?? '')}</bdi>
              {' · ' + tail.join(' · ')}
            </span>
          </span>
          <span className="qv-ic-figs">
            <b className="qv-s-fig">{moneyText(Number(p.amount) || 0) + ' ج.م'}</b>
            {rest > 0.005 ? (
              <span className="qv-s-red">
                {'متبقي '}
                <span className="qv-s-fig">{moneyText(rest)}</span>
              </span>
            ) : (
              <span className="qv-s-green">مدفوعة</span>
            )}
          </span>
        </div>
        <div className="qv-ic-body">
          <PurchaseSheet doc={doc} p={p} />
          <SendBar getDoc={getSheet} docName={purchaseDocName(p)} phone={String(s?.phone ?? '').trim()} after={<PrintButton getDoc={getSheet} />} />
          <MessageLine note={note} />
          {perms.write !== false && (
            <div className="qv-ic-del no-print">
              <TwoPressDelete
                onConfirm={() => {
                  const r = up(deletePurchase(Number(p.id)));
                  setNote(r.ok ? null : badNote(r.msg));
                  if (r.ok) onBack();
                }}
              />
            </div>
          )}
        </div>
      </div>
    </div>
  );
}

export function PurchaseList({ doc, up, perms, openId, onOpen }: ScreenProps & { perms: SalesPerms; openId: number | null; onOpen: (id: number | null) => void }) {
  const [f, setF] = useState<PurchaseFilters>(NO_PURCHASE_FILTERS);
  const [limit, setLimit] = useState(PURCHASE_PAGE);
  const listRef = useRef<HTMLDivElement>(null);
  const shown = useMemo(() => filterPurchases(doc, f), [doc, f]);
  const sums = useMemo(() => purchaseSums(shown), [shown]);
  const set = (patch: Partial<PurchaseFilters>) => {
    setF({ ...f, ...patch });
    setLimit(PURCHASE_PAGE);
  };
  const opened = openId !== null ? (recordById(doc.purchases, openId) as PurchaseRecord | undefined) : undefined;
  if (opened) return <PurchaseView doc={doc} up={up} p={opened} perms={perms} onBack={() => onOpen(null)} />;

  // The printed list holds every row the filters let through, not only the first page.
  const printable = () => {
    flushSync(() => setLimit(Infinity));
    return listRef.current;
  };
  const rows = shown.slice(0, limit);
  return (
    <div className="qv-il">
      <div className="qv-s-row qv-il-filters no-print">
        <label>
          <span>مورد / كود / رقم فاتورة</span>
          <input aria-label="مورد / كود / رقم فاتورة" value={f.text} onChange={(e) => set({ text: e.target.value })} />
        </label>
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
          <select aria-label="النوع" value={f.kind} onChange={(e) => set({ kind: e.target.value as PurchaseFilters['kind'] })}>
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
                <th>المورد</th>
                <th>الكود</th>
                <th>النوع</th>
                <th>الإجمالي</th>
                <th>المدفوع</th>
                <th>المتبقي</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((p) => {
                const r = purchaseRow(doc, p);
                return (
                  <tr
                    key={p.id}
                    className="qv-il-row"
                    tabIndex={0}
                    onClick={() => onOpen(p.id)}
                    onKeyDown={(e) => {
                      if (e.key === 'Enter') onOpen(p.id);
                    }}
                  >
                    <td className="qv-s-fig">{r.date}</td>
                    <td>{r.no}</td>
                    <td>{r.supplier}</td>
                    <td className="qv-s-fig">{r.code}</td>
                    <td>{r.kind}</td>
                    <td className="qv-s-num qv-s-fig">{moneyText(r.amount)}</td>
                    <td className="qv-s-num qv-s-fig">{moneyText(r.paid)}</td>
                    <td className={'qv-s-num qv-s-fig' + (r.rest > 0.005 ? ' qv-s-red' : '')}>{moneyText(r.rest)}</td>
                  </tr>
                );
              })}
            </tbody>
            <tfoot>
              <tr className="qv-il-foot">
                <td colSpan={5}>{'الإجمالي (' + sums.count + ' فاتورة)'}</td>
                <td className="qv-s-num qv-s-fig">{moneyText(sums.amount)}</td>
                <td className="qv-s-num qv-s-fig">{moneyText(sums.paid)}</td>
                <td className="qv-s-num qv-s-fig">{moneyText(sums.rest)}</td>
              </tr>
            </tfoot>
          </table>
        </div>
      </div>
      {shown.length > rows.length && (
        <button type="button" className="qv-btn qv-s-more no-print" onClick={() => setLimit(limit + PURCHASE_PAGE)}>
          {'عرض المزيد (' + (shown.length - rows.length) + ')'}
        </button>
      )}
      <p className="qv-s-hint no-print">اضغط على أي صف لفتح الفاتورة كاملة</p>
    </div>
  );
}
