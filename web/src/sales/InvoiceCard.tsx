// One saved invoice as a card: its header, and in the body the editor, the owner's profit box,
// the sheet, later payments, sending, printing and the two-press delete. The just-saved panel
// puts the next actions above the card of an invoice the editor has just saved.
import { useRef, useState, type ReactNode } from 'react';
import { todayText } from '../data/document';
import { moneyText } from '../data/money';
import type { ScreenProps } from '../data/screen';
import { PrintButton, SendBar } from '../output/controls';
import { MessageLine, badNote, type Note } from '../ui/MessageLine';
import { PaymentPicker } from '../ui/PaymentPicker';
import { TwoPressDelete } from '../ui/TwoPressDelete';
import { customerById } from './customers';
import { discardDraft } from './drafts';
import { recordById } from '../parties/indexes';
import { invoiceLabel, invoiceNoText, invoiceTotal, isDeliveryNote, isPaidRemainder, seriesOf, unpaidRemainder } from './invoice';
import { InvoiceEditor } from './InvoiceEditor';
import { DeliveryEditor } from './DeliveryEditor';
import './DeliverySheet';
import { deleteInvoice } from './invoiceList';
import { InvoiceSheet } from './InvoiceSheet';
import { recordPayment } from './payments';
import { CASH_PICK, custodians, type PaymentPick } from '../data/payment-methods';
import { profitability } from './profit';
import { ProfitPanel } from './ProfitPanel';
import type { Invoice } from '../data/records';
import { useSalesPerms, type SalesPerms } from '../ui/usePerms';
import './sales.css';
import './invoices.css';

export interface InvoiceCardProps extends ScreenProps {
  inv: Invoice;
  open: boolean;
  onToggle: () => void;
  perms?: Partial<SalesPerms>;
  /** YYYY-MM-DD of a payment; today by the machine's clock when absent */
  today?: string;
  /** the just-saved panel, above the header */
  top?: ReactNode;
}

/** Header title: label and number, or "إذن تسليم " and the padded number of a delivery note. */
export function cardTitle(doc: ScreenProps['doc'], inv: Invoice): string {
  return isDeliveryNote(inv) ? 'إذن تسليم ' + invoiceNoText(inv) : invoiceLabel(doc, inv) + ' ' + invoiceNoText(inv);
}

/** The document name the output pipeline makes the file name from. */
export const sheetDocName = (inv: Invoice): string => 'فاتورة-' + invoiceNoText(inv);

function ProfitChip({ doc, inv }: { doc: ScreenProps['doc']; inv: Invoice }) {
  const p = profitability(doc, inv);
  if (p.none) return null;
  return <span className={p.profit < 0 ? 'qv-ic-chip qv-ic-chip-neg' : 'qv-ic-chip'}>{'ربح ' + p.pct.toFixed(1) + '%'}</span>;
}

export function InvoiceCard({ doc, up, inv, open, onToggle, perms: given, today, top }: InvoiceCardProps) {
  const perms = useSalesPerms(given);
  const [editing, setEditing] = useState(false);
  const [amount, setAmount] = useState('');
  const [pick, setPick] = useState<PaymentPick>(CASH_PICK);
  const [note, setNote] = useState<Note | null>(null);
  const bodyRef = useRef<HTMLDivElement>(null);

  const customer = customerById(doc, inv.custId);
  const total = invoiceTotal(inv);
  const rest = unpaidRemainder(doc, inv);
  const paid = isPaidRemainder(rest);
  const profitOn = perms.owner && doc.pp?.on !== false;
  const hasLines = Array.isArray(inv.lines) && inv.lines.length > 0;
  const getSheet = () => bodyRef.current?.querySelector<HTMLElement>('.qv-sheet') ?? null;
  const apply = (change: Parameters<typeof up>[0]) => {
    const r = up(change);
    setNote(r.ok ? null : badNote(r.msg));
    return r.ok;
  };

  const pay = () => {
    const change = recordPayment(inv.id, amount, pick, today ?? todayText(new Date()));
    if (!change) return;
    if (apply(change)) {
      setAmount('');
      setPick(CASH_PICK);
    }
  };

  return (
    <div className="qv-card qv-ic">
      {top}
      <button type="button" className="qv-ic-head" aria-expanded={open} onClick={onToggle}>
        <span className="qv-ic-title">
          <b>{cardTitle(doc, inv)}</b>
          <span className="qv-ic-meta">
            {String(customer?.name ?? '') + ' · '}
            <bdi className="qv-s-fig">{String(inv.date ?? '')}</bdi>
            {' · ' + (inv.cash ? 'نقدي' : 'آجل') + (inv.by ? ' · 👤 ' + inv.by : '')}
          </span>
        </span>
        <span className="qv-ic-figs">
          <b className="qv-s-fig">{moneyText(total) + ' ج.م'}</b>
          {paid ? (
            <span className="qv-s-green">مدفوعة</span>
          ) : (
            <span className="qv-s-red">
              {'متبقي '}
              <span className="qv-s-fig">{moneyText(rest)}</span>
            </span>
          )}
          {profitOn && hasLines && <ProfitChip doc={doc} inv={inv} />}
        </span>
      </button>
      {open && (
        <div className="qv-ic-body" ref={bodyRef}>
          {editing &&
            (isDeliveryNote(inv) ? (
              <DeliveryEditor doc={doc} up={up} series={seriesOf(inv)} editing={inv} perms={perms} onClose={() => setEditing(false)} />
            ) : (
              <InvoiceEditor doc={doc} up={up} series={seriesOf(inv)} editing={inv} perms={perms} onClose={() => setEditing(false)} />
            ))}
          {profitOn && hasLines && !isDeliveryNote(inv) && <ProfitPanel doc={doc} inv={inv} />}
          <InvoiceSheet doc={doc} inv={inv} />
          <SendBar
            getDoc={getSheet}
            docName={sheetDocName(inv)}
            phone={String(customer?.phone ?? '').trim()}
            before={
              paid ? undefined : (
                <>
                  <input
                    className="qv-s-num qv-ic-amount"
                    aria-label="مبلغ الدفعة"
                    placeholder="مبلغ الدفعة"
                    dir="ltr"
                    inputMode="decimal"
                    value={amount}
                    onChange={(e) => setAmount(e.target.value)}
                    onKeyDown={(e) => {
                      if (e.key === 'Enter' && !e.nativeEvent.isComposing) pay();
                    }}
                  />
                  <button type="button" className="qv-btn qv-s-primary" onClick={pay}>
                    تسجيل دفعة
                  </button>
                </>
              )
            }
            after={
              <>
                {!editing && (
                  <button type="button" className="qv-btn" onClick={() => setEditing(true)}>
                    ✎ تعديل الفاتورة
                  </button>
                )}
                <PrintButton getDoc={getSheet} />
              </>
            }
            below={paid ? undefined : <PaymentPicker pick={pick} onChange={setPick} custodians={custodians(doc)} />}
          />
          <MessageLine note={note} />
          <div className="qv-ic-del no-print">
            <TwoPressDelete onConfirm={() => apply(deleteInvoice(inv.id))} />
          </div>
        </div>
      )}
    </div>
  );
}

export interface SavedInvoiceProps extends ScreenProps {
  invId: number;
  /** "فاتورة جديدة": the drafts are gone already; open a fresh editor on tab f */
  onNew: () => void;
  /** "تم": close the panel and the card */
  onDone: () => void;
  perms?: Partial<SalesPerms>;
}

/** The card of an invoice just saved, opened, topped by the panel of the next actions. */
export function SavedInvoice({ doc, up, invId, onNew, onDone, perms }: SavedInvoiceProps) {
  const [open, setOpen] = useState(true);
  const ref = useRef<HTMLDivElement>(null);
  const inv = recordById(doc.invoices, invId);
  if (!inv) return null;
  const getSheet = () => ref.current?.querySelector<HTMLElement>('.qv-sheet') ?? null;
  const panel = (
    <div className="qv-saved no-print">
      <b className="qv-s-green">{'✓ تم حفظ الفاتورة ' + invoiceNoText(inv)}</b>
      <SendBar
        getDoc={getSheet}
        docName={sheetDocName(inv)}
        phone={String(customerById(doc, inv.custId)?.phone ?? '').trim()}
        after={
          <>
            <PrintButton getDoc={getSheet} />
            <button
              type="button"
              className="qv-btn"
              onClick={() => {
                discardDraft('sale');
                onNew();
              }}
            >
              فاتورة جديدة
            </button>
            <button type="button" className="qv-btn" onClick={onDone}>
              تم
            </button>
          </>
        }
      />
    </div>
  );
  return (
    <div ref={ref}>
      <InvoiceCard doc={doc} up={up} inv={inv} open={open} onToggle={() => setOpen(!open)} perms={perms} top={panel} />
    </div>
  );
}
