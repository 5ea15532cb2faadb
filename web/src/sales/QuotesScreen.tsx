// "بيان بيع": sales statements written with the invoice editor in its statement form, and the
// list of them, the highest number first, each with its sheet, print, edit and delete.
import { useRef, useState } from 'react';
import { moneyText } from '../data/money';
import type { ScreenProps } from '../data/screen';
import type { Quote } from '../data/records';
import { PrintButton } from '../output/controls';
import { recordById } from '../parties/indexes';
import { TwoPressDelete } from '../ui/TwoPressDelete';
import type { SalesPerms } from '../ui/usePerms';
import { addCustomer, customerById } from './customers';
import { invoiceTotal } from './invoice';
import { InvoiceEditor, type EditorKind } from './InvoiceEditor';
import { StandardSheet } from './InvoiceSheet';
import { deleteQuote, nextQuoteNo, quoteFigures, quotesByNumber, saveQuote } from './quotes';
import './invoices.css';

/** The editor's statement form, new or on a saved statement. */
function quoteKind(editing?: Quote): EditorKind {
  return {
    side: 'customers',
    draft: 'quote',
    figures: (doc, form, today) => quoteFigures(doc, form, today, editing),
    save: (form, today) => saveQuote(form, today, editing?.id),
    addParty: (name) => addCustomer({ name, phone: '', opening: '', tier: 4 }),
    quote: { no: nextQuoteNo },
  };
}

const NEW_QUOTE = quoteKind();

/** Statements shown at a time; "عرض المزيد" adds as many again. */
const LIST_ROWS = 40;

function QuoteCard(props: ScreenProps & { q: Quote; perms: SalesPerms; saved: boolean; onDone: () => void }) {
  const { doc, up, q, perms, saved, onDone } = props;
  const [open, setOpen] = useState(saved);
  const [editing, setEditing] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  const getSheet = () => ref.current?.querySelector<HTMLElement>('.qv-sheet') ?? null;
  const kind = quoteKind(q);
  const write = perms.write !== false;
  return (
    <div className="qv-card qv-ic" ref={ref}>
      {saved && (
        <div className="qv-saved no-print">
          <b className="qv-s-green">{'✓ تم حفظ بيان البيع ' + q.no}</b>
          <div className="qv-sendbar">
            <PrintButton getDoc={getSheet} />
            <button type="button" className="qv-btn" onClick={onDone}>
              تم
            </button>
          </div>
        </div>
      )}
      <button type="button" className="qv-ic-head" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="qv-ic-title">
          <b>{'بيان بيع ' + q.no}</b>
          <span className="qv-ic-meta">
            {String(customerById(doc, q.custId)?.name ?? '') + ' · '}
            <bdi className="qv-s-fig">{String(q.date ?? '')}</bdi>
          </span>
        </span>
        <span className="qv-ic-figs">
          <b className="qv-s-fig">{moneyText(invoiceTotal(q)) + ' ج.م'}</b>
        </span>
      </button>
      {open && (
        <div className="qv-ic-body">
          {editing && <InvoiceEditor doc={doc} up={up} series="n" kind={kind} editing={q} perms={perms} onClose={() => setEditing(false)} />}
          <StandardSheet doc={doc} inv={q} quote />
          <div className="qv-sendbar no-print">
            <PrintButton getDoc={getSheet} />
            {write && !editing && (
              <button type="button" className="qv-btn" onClick={() => setEditing(true)}>
                تعديل
              </button>
            )}
            {write && <TwoPressDelete onConfirm={() => up(deleteQuote(Number(q.id)))} />}
          </div>
        </div>
      )}
    </div>
  );
}

export function QuotesScreen({ doc, up, perms, today }: ScreenProps & { perms: SalesPerms; today?: string }) {
  const [writing, setWriting] = useState(false);
  const [saved, setSaved] = useState<number | null>(null);
  const [limit, setLimit] = useState(LIST_ROWS);
  const list = quotesByNumber(doc);
  const justSaved = saved !== null ? recordById(list, saved) : undefined;
  return (
    <div className="qv-il qv-quotes">
      <div className="qv-s-row">
        {perms.write !== false && (
          <button type="button" className="qv-s-primary" onClick={() => setWriting(!writing)}>
            {writing ? 'إلغاء' : '+ بيان بيع جديد'}
          </button>
        )}
        <span className="qv-s-note">بيان البيع عرض سعر للعميل فقط: مش بيأثر على الحساب ولا الخزنة ولا المخزن ولا قائمة الدخل.</span>
      </div>
      {writing && (
        <InvoiceEditor
          doc={doc}
          up={up}
          series="n"
          kind={NEW_QUOTE}
          perms={perms}
          today={today}
          onSaved={(id) => {
            setWriting(false);
            setSaved(id);
          }}
        />
      )}
      {list.length === 0 ? (
        <p className="qv-s-muted">لا توجد بيانات بيع.</p>
      ) : (
        list.slice(0, limit).map((q) => <QuoteCard key={q.id + (q === justSaved ? ':saved' : '')} doc={doc} up={up} q={q} perms={perms} saved={q === justSaved} onDone={() => setSaved(null)} />)
      )}
      {list.length > limit && (
        <button type="button" className="qv-s-more" onClick={() => setLimit(limit + LIST_ROWS)}>
          {'عرض المزيد (' + (list.length - limit) + ')'}
        </button>
      )}
    </div>
  );
}
