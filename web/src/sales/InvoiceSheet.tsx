// The printed invoice: the standard sheet (also in its sales-statement form) and the sheet of
// the `tobrin` template. The same element is shown, printed and exported.
import type { ComponentType } from 'react';
import { Letterhead, SheetFooter, SheetWords, SideStrip, SignatureRow } from '../output/SheetParts';
import { hasLetterhead, letterheadNumberCell, templateOf } from '../output/templates';
import type { FactoryDoc } from '../data/types';
import { invoiceNoText, isDeliveryNote, seriesOf } from './invoice';
import type { Invoice, Series } from '../data/records';
import {
  factoryName,
  sheetLogo,
  STANDARD_COLUMNS,
  standardSheet,
  TOBRIN_COLUMNS,
  TOBRIN_HEAD,
  tobrinSheet,
  type SheetParty,
  type StandardSheet as StdSheet,
} from './sheet';
import './sheets.css';

export interface SheetProps {
  doc: FactoryDoc;
  inv: Invoice;
}

/** The delivery-note sheet, drawn by its own screen's module when that exists. */
export const SHEET_SLOTS: { deliveryNote?: ComponentType<SheetProps> } = {};

/** What the output pipeline reads off a sheet for the file name and the chat. */
function marks(inv: Invoice, party: SheetParty) {
  return { 'data-no': invoiceNoText(inv), 'data-party': party.name, 'data-phone': party.phone, 'data-ser': inv.ser ?? 'n' };
}

/** The caption: a logo when there is one (`logo` given: that one), else the factory's name. */
export function Caption({ doc, inv, logo: given }: SheetProps & { logo?: string }) {
  const logo = given ?? sheetLogo(doc, inv);
  return (
    <div className="qv-cap">
      {logo ? <img className="qv-caplogo" src={logo} alt="" /> : <div className="qv-cap-name">{factoryName(doc)}</div>}
    </div>
  );
}

function Band({ cells }: { cells: readonly { label: string; value: string }[] }) {
  return (
    <div className="qv-hd-r qv-sh-band">
      {cells.map((b, i) => (
        <div className="qv-sh-bcell" key={i}>
          <span className="qv-sh-blabel">{b.label}</span>
          <b className="qv-sh-bvalue">{b.value}</b>
        </div>
      ))}
    </div>
  );
}

export function StandardSheet({ doc, inv, quote = false }: SheetProps & { quote?: boolean }) {
  const s = standardSheet(doc, inv, quote);
  return <StandardSheetLayout sheet={s} doc={doc} logo={sheetLogo(doc, inv)} marks={marks(inv, s.party)} tab={seriesOf(inv)} />;
}

interface LayoutProps {
  sheet: StdSheet;
  doc: FactoryDoc;
  /** the caption's logo; '' shows the factory's name */
  logo: string;
  marks: Record<string, string>;
  /** the invoice tab whose closing line goes under the sheet; none for purchases */
  tab?: Series;
}

/** The standard sheet's layout, for every document that has its form (purchases too), in the factory's look. */
export function StandardSheetLayout({ sheet: s, doc, logo, marks: m, tab }: LayoutProps) {
  const tpl = templateOf(doc);
  const dressed = hasLetterhead(tpl);
  return (
    <div className={'qv-sheet qv-sheet-std' + (dressed ? ' qv-sk' + tpl : '')} dir="rtl" {...m}>
      {dressed ? (
        <Letterhead doc={doc} logo={logo} band={<Band cells={[letterheadNumberCell(s.band[0]), s.band[1], s.band[2]]} />} />
      ) : (
        <>
          <div className="qv-cap">{logo ? <img className="qv-caplogo" src={logo} alt="" /> : <div className="qv-cap-name">{factoryName(doc)}</div>}</div>
          <Band cells={s.band} />
        </>
      )}
      <div className="qv-sh-cust">
        <span className="qv-sh-ck">المطلوب من السيد</span>
        {s.party.code && <span className="qv-sh-code">{s.party.code}</span>}
        <span className="qv-sh-name">{s.party.name}</span>
        {s.note && <b className="qv-sh-note">{s.note}</b>}
        {s.party.phone && <span className="qv-sh-phone">{s.party.phone}</span>}
      </div>
      <table className="qv-st qv-sh-lines">
        <colgroup>
          {STANDARD_COLUMNS.map(([t, w]) => (
            <col key={t} style={{ width: w + '%' }} />
          ))}
        </colgroup>
        <thead>
          <tr>
            {STANDARD_COLUMNS.map(([t]) => (
              <th key={t} data-col={t}>
                {t}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {s.rows.map((cells, r) => (
            <tr key={r}>
              {cells.map((c, i) => (i === 8 ? <td key={i}><b>{c}</b></td> : <td key={i}>{c}</td>))}
            </tr>
          ))}
        </tbody>
      </table>
      <div className="qv-sh-grid">
        {s.grid.map((g) => (
          <div className="qv-sh-gcell" key={g.label}>
            <span>{g.label}</span>
            <b>{g.value}</b>
          </div>
        ))}
      </div>
      <div className="qv-sh-final">
        <span>{s.final.label}</span>
        <b>{s.final.value}</b>
      </div>
      {dressed && <SheetWords figure={s.final.value} />}
      {dressed && <SignatureRow />}
      {dressed && <SideStrip doc={doc} logo={logo} />}
      {tab && <SheetFooter tab={tab} />}
    </div>
  );
}

export function TobrinSheet({ doc, inv }: SheetProps) {
  const s = tobrinSheet(doc, inv);
  const [sub, disc, transport, prev, paid, account] = s.totals;
  const cell = (f: { label: string; value: string }) => (
    <div className="qv-tb-tcell" key={f.label}>
      <span>{f.label}</span>
      <b>{f.value}</b>
    </div>
  );
  return (
    <div className="qv-sheet qv-sheet-tobrin" dir="rtl" {...marks(inv, s.party)}>
      <div className="qv-tb-top">
        <div className="qv-tb-firm">
          <div className="qv-tb-address">{TOBRIN_HEAD.address}</div>
          <div className="qv-tb-phone">{TOBRIN_HEAD.phone}</div>
        </div>
        {TOBRIN_HEAD.logo ? <img className="qv-tb-logo" src={TOBRIN_HEAD.logo} alt="" /> : <div className="qv-tb-logo qv-tb-nologo" />}
      </div>
      <div className="qv-tb-row">
        <div>
          <span>تحريرا في</span> <b className="qv-sh-n">{s.date}</b>
        </div>
        <div>
          <span>بيان مبيعات</span> <b className="qv-sh-n">{s.no}</b>
        </div>
      </div>
      <div className="qv-tb-row">
        <div className="qv-tb-party">
          <span>المطلوب من</span> {s.party.code && <b>{s.party.code}</b>} <b>{s.party.name}</b>{' '}
          {s.party.phone && <span className="qv-sh-n">{s.party.phone}</span>}
        </div>
        <div>
          <span>الإجمالي</span> <b>{s.subtotal}</b>
        </div>
      </div>
      <table className="qv-st qv-tb-lines">
        <thead>
          <tr>
            {TOBRIN_COLUMNS.map((t) => (
              <th key={t} data-col={t}>
                {t}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {s.rows.map((cells, r) => (
            <tr key={r}>
              {(cells ?? TOBRIN_COLUMNS.map(() => '')).map((c, i) => (
                <td key={i} className={i >= 1 && i <= 3 ? 'qv-tb-dim' : undefined}>
                  {i === 7 ? <b>{c}</b> : c}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      <div className="qv-sh-grid qv-tb-totals">
        {[sub, disc, transport].map(cell)}
        {[prev, paid].map(cell)}
        <div className="qv-tb-tcell qv-sh-final">
          <span>{account.label}</span>
          <b>{account.value}</b>
        </div>
      </div>
      <SheetFooter tab={seriesOf(inv)} />
    </div>
  );
}

/** The sheet of an invoice by its template: `tobrin`, delivery note, or the standard one. */
export function InvoiceSheet({ doc, inv }: SheetProps) {
  if (inv.tpl === 'tobrin') return <TobrinSheet doc={doc} inv={inv} />;
  const Delivery = SHEET_SLOTS.deliveryNote;
  if (isDeliveryNote(inv) && Delivery) return <Delivery doc={doc} inv={inv} />;
  return <StandardSheet doc={doc} inv={inv} />;
}
