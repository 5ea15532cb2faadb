// "تقارير الأصناف" of the customers or the suppliers tab: the filters, the totals per item, and
// under a pressed row that item's movements. Print and PDF take the report as it shows.
import { useMemo, useRef, useState, type ReactNode } from 'react';
import type { PartyKind } from '../data/document';
import { todayText } from '../data/document';
import { moneyText, roundHalfUp } from '../data/money';
import type { ScreenProps } from '../data/screen';
import { PdfButton, PrintButton } from '../output/controls';
import { partyList } from '../parties/parties';
import {
  anyReportFilter,
  filterLine,
  NO_REPORT_FILTERS,
  reportMovementFilter,
  reportRows,
  reportSums,
  reportTotals,
  typeReportCode,
  typeReportParty,
  type ReportFilters,
  type ReportRow,
} from './itemsReport';
import { MovementTable } from './MovementTable';
import '../sales/invoices.css';
import './purchases.css';

const q = (x: number) => String(roundHalfUp(x, 2));

export function ItemsReport({ doc, side }: ScreenProps & { side: PartyKind }) {
  const [f, setF] = useState<ReportFilters>(NO_REPORT_FILTERS);
  const [open, setOpen] = useState<string | null>(null);
  // thousands of suggestions are drawn only once the box is used
  const [suggest, setSuggest] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  const partyId = 'qv-ir-parties-' + side;
  const itemId = 'qv-ir-items-' + side;
  // Typing an item name filters the totals already worked out for the party and the dates.
  const totals = useMemo(
    () => reportTotals(doc, side, { code: f.code, party: f.party, from: f.from, to: f.to }),
    [doc, side, f.code, f.party, f.from, f.to],
  );
  const rows = useMemo(() => reportRows(totals, f.item), [totals, f.item]);
  const sums = useMemo(() => reportSums(rows), [rows]);
  const mvFilter = useMemo(() => reportMovementFilter(doc, side, f), [doc, side, f]);
  const parties = useMemo(() => (suggest ? partyList(doc, side).filter((p) => p && !p.arch) : []), [doc, side, suggest]);
  const names = useMemo(() => (Array.isArray(doc.types) ? doc.types : []).filter((i) => i && typeof i.name === 'string'), [doc.types]);
  const set = (next: ReportFilters) => {
    setF(next);
    setOpen(null);
  };
  const line = filterLine(doc, side, f, open ?? undefined, todayText(new Date()));
  const footerHidden = open !== null && anyReportFilter(f);
  const getDoc = () => ref.current;
  const footText = side === 'suppliers' ? 'إجمالي المشتريات' : 'إجمالي مبيعات الصنف';
  return (
    <div className="qv-il">
      <div className="qv-s-row qv-il-filters no-print">
        <label>
          <span>كود</span>
          <input aria-label="كود" className="qv-s-code" dir="ltr" inputMode="numeric" value={f.code} onChange={(e) => set(typeReportCode(doc, side, f, e.target.value))} />
        </label>
        <label>
          <span>{side === 'customers' ? 'عميل / كود (اختياري)' : 'مورد / كود (اختياري)'}</span>
          <input
            aria-label={side === 'customers' ? 'عميل / كود (اختياري)' : 'مورد / كود (اختياري)'}
            placeholder={side === 'customers' ? 'عميل / كود (اختياري)' : 'مورد / كود (اختياري)'}
            list={partyId}
            onFocus={() => setSuggest(true)}
            value={f.party}
            onChange={(e) => set(typeReportParty(doc, side, f, e.target.value))}
          />
          <datalist id={partyId}>
            {suggest && parties.map((p) => (
              <option key={p.id} value={String(p.name ?? '')} />
            ))}
          </datalist>
        </label>
        <label>
          <span>اسم الصنف</span>
          <input aria-label="اسم الصنف" placeholder="اسم الصنف" list={itemId} onFocus={() => setSuggest(true)} value={f.item} onChange={(e) => set({ ...f, item: e.target.value })} />
          <datalist id={itemId}>
            {suggest && names.map((i) => (
              <option key={i.id} value={i.name} />
            ))}
          </datalist>
        </label>
        <label>
          <span>من تاريخ</span>
          <input type="date" aria-label="من تاريخ" value={f.from} onChange={(e) => set({ ...f, from: e.target.value })} />
        </label>
        <label>
          <span>إلى تاريخ</span>
          <input type="date" aria-label="إلى تاريخ" value={f.to} onChange={(e) => set({ ...f, to: e.target.value })} />
        </label>
        <PrintButton getDoc={getDoc} multi={open !== null} />
        <PdfButton getDoc={getDoc} base="Item-Report" />
      </div>
      <div className={'qv-ir-doc' + (open !== null ? ' qv-ir-opened' : '')} ref={ref}>
        <h3 className="qv-ir-title">تقارير الأصناف</h3>
        {line && <div className="qv-ir-line">{line}</div>}
        <div className="qv-s-scroll">
          <table className="qv-s-table qv-ir-table">
            {/* with a row open, the print holds the title, the filter line and the movements only */}
            <thead className={open !== null ? 'no-print' : undefined}>
              <tr>
                <th>الصنف</th>
                <th>عدد البنود</th>
                <th>الكمية</th>
                <th>الحجم م³</th>
                <th>الإجمالي</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((r) => (
                <ReportRowView key={r.name} r={r} open={open === r.name} printed={open === null} onToggle={() => setOpen(open === r.name ? null : r.name)}>
                  <MovementTable doc={doc} name={r.name} filter={mvFilter} footer={footText} />
                </ReportRowView>
              ))}
            </tbody>
            {!footerHidden && (
              <tfoot className={open !== null ? 'no-print' : undefined}>
                <tr className="qv-il-foot">
                  <td>إجمالي كل الأصناف</td>
                  <td />
                  <td className="qv-s-fig">{q(sums.qty)}</td>
                  <td className="qv-s-fig">{String(roundHalfUp(sums.volume, 3))}</td>
                  <td className="qv-s-num qv-s-fig">{moneyText(sums.total)}</td>
                </tr>
              </tfoot>
            )}
          </table>
        </div>
      </div>
    </div>
  );
}

function ReportRowView(props: { r: ReportRow; open: boolean; printed: boolean; onToggle: () => void; children: ReactNode }) {
  const { r, open, printed, onToggle, children } = props;
  return (
    <>
      <tr
        className={'qv-ir-row' + (open ? ' qv-ir-open' : '') + (printed ? '' : ' no-print')}
        tabIndex={0}
        aria-expanded={open}
        onClick={onToggle}
        onKeyDown={(e) => {
          if (e.key === 'Enter') onToggle();
        }}
      >
        <td>{r.name}</td>
        <td className="qv-s-fig">{r.lines}</td>
        <td className="qv-s-fig">{q(r.qty)}</td>
        <td className="qv-s-fig">{String(roundHalfUp(r.volume, 3))}</td>
        <td className="qv-s-num qv-s-fig">{moneyText(r.total)}</td>
      </tr>
      {open && (
        <tr className="qv-ir-mv">
          <td colSpan={5}>{children}</td>
        </tr>
      )}
    </>
  );
}

export const SuppliersItemsReport = (props: ScreenProps) => <ItemsReport {...props} side="suppliers" />;
export const CustomersItemsReport = (props: ScreenProps) => <ItemsReport {...props} side="customers" />;
