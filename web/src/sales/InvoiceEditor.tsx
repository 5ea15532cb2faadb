// The sales invoice editor: a new invoice of one tab's series, or a saved invoice opened for
// editing. The form lives here, not in the document, so typing in a line touches no collection;
// only the phone, a new customer, a new item and the save go through `up`.
import { tabDefaultCode } from '../output/footer';
import { memo, useCallback, useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { flushSync } from 'react-dom';
import { WhyButton } from '../ui/WhyButton';
import { nextCustomerCode, takeIds, todayText } from '../data/document';
import { moneyText, roundHalfUp, wholePounds } from '../data/money';
import type { Change, ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { PaymentPicker } from '../ui/PaymentPicker';
import { FormPrintButton } from '../output/controls';
import type { SaleNoteFormValues } from '../output/formdoc';
import { addCustomer, customerById, customerCode, isOverLimit } from './customers';
import { discardDraft, getDraft, putDraft, type DraftKind } from './drafts';
import { isUnitLine, isWidthLine, lineAmount, lineUnitPrice, nextInvoiceNo, num, seriesOf } from './invoice';
import {
  appendLine,
  buildInvoice,
  canSave,
  changedFromTier,
  chooseCustomer,
  customerSuggestions,
  emptyForm,
  enterMove,
  formFromInvoice,
  lineIsEmpty,
  lineRecord,
  offersNewCustomer,
  saveInvoice,
  setCustomerPhone,
  setLineField,
  typeCustomerCode,
  typeCustomerName,
  pickerKey,
  saveBlocker,
  unknownNames,
  type FieldInfo,
  type InvoiceForm,
  type LineField,
  type LineForm,
} from './invoiceForm';
import { addNamedItems, CUBIC_METRE, priceText } from './items';
import { customerBalance, supplierBalance } from '../parties/ledger';
import { offersNewParty, partyById, partyCodeNumber, partySuggestions, setPartyPhone, type PartyRecord } from '../parties/parties';
import { custodians } from '../data/payment-methods';
import { ProfitPanel } from './ProfitPanel';
import type { Customer, Invoice, InvoiceLine, Series } from '../data/records';
import { useSalesPerms, type SalesPerms } from '../ui/usePerms';
import './sales.css';
import './invoice-editor.css';

/** The figures of the form that the editor shows, whatever kind of record it writes. */
export interface EditorFigures {
  total: number;
  volume: number;
  prev: number;
  paidNow: number;
  account: number;
  party?: PartyRecord;
  savable: boolean;
}

/**
 * An editor writing another record than a sales invoice (a supplier's invoice): its side, its
 * draft, its figures and its save come from the module that owns the record.
 */
export interface EditorKind {
  side: 'customers' | 'suppliers';
  draft: DraftKind;
  figures: (doc: FactoryDoc, form: InvoiceForm, today: string) => EditorFigures;
  save: (form: InvoiceForm, today: string) => Change;
  addParty: (name: string) => Change;
  /** a sales statement: its number, and the printed form document of what is being written */
  quote?: { no: (doc: FactoryDoc) => number };
}

export interface InvoiceEditorProps extends ScreenProps {
  series: Series;
  /** another kind of record than a sales invoice; without it the editor writes a sale */
  kind?: EditorKind;
  /** the saved invoice to edit; without it the editor writes a new one */
  editing?: Invoice;
  perms?: Partial<SalesPerms>;
  /** YYYY-MM-DD; today by the machine's clock when absent */
  today?: string;
  onSaved?: (id: number) => void;
  /** "إلغاء التعديل" and a saved edit */
  onClose?: () => void;
}

const NO_PRICE = 'غير مسموح بتعديل الأسعار';
const NO_DISC = 'غير مسموح بتعديل الخصومات';

/** The restored draft, unless its party has gone meanwhile. */
function initialForm(doc: FactoryDoc, series: Series, editing: Invoice | undefined, kind: EditorKind | undefined): InvoiceForm {
  if (editing) return formFromInvoice(doc, editing);
  const draft = getDraft<InvoiceForm>(kind ? kind.draft : 'sale');
  const exists = (id: number) => (kind?.side === 'suppliers' ? partyById(doc, kind.side, id) : customerById(doc, id));
  if (draft && (draft.custId === undefined || exists(draft.custId))) return draft;
  return freshForm(doc, series, kind);
}

function freshForm(doc: FactoryDoc, series: Series, kind: EditorKind | undefined): InvoiceForm {
  if (kind?.side === 'suppliers') return emptyForm(doc, '', 'purchase');
  return emptyForm(doc, kind ? '' : tabDefaultCode(series));
}

function unitLabel(rec: InvoiceLine): string {
  if (rec.u) return rec.u;
  return isWidthLine(rec) ? 'متر' : CUBIC_METRE;
}

/** What the Enter rule reads of a field. Hidden fields are not rendered, so layout is not asked. */
function fieldInfo(el: HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement): FieldInfo {
  const row = el.closest<HTMLElement>('[data-line]');
  const input = el instanceof HTMLInputElement ? el : null;
  return {
    line: row ? Number(row.dataset.line) : undefined,
    // The Arabic the screen wrote: on the English page it waits in the data-ar- attributes.
    label: el.getAttribute('data-ar-aria-label') ?? el.getAttribute('aria-label') ?? '',
    placeholder: el.getAttribute('data-ar-placeholder') ?? el.getAttribute('placeholder') ?? '',
    empty: el.value === '',
    usable: !el.disabled && !(input?.readOnly ?? false) && input?.type !== 'checkbox' && input?.type !== 'hidden' && !el.closest('[hidden]'),
    phone: el.dataset.phone !== undefined,
  };
}

interface RowProps {
  index: number;
  line: LineForm;
  rec: InvoiceLine;
  /** the tier price a changed price is marked with (owner only) */
  was?: number;
  perms: SalesPerms;
  listId: string;
  onField: (index: number, f: LineField, value: string) => void;
}

const LineRow = memo(function LineRow({ index, line, rec, was, perms, listId, onField }: RowProps) {
  const unit = isUnitLine(rec);
  const figure = (f: LineField, label: string, extra: { readOnly?: boolean; title?: string } = {}) => (
    <input
      data-field={f}
      aria-label={label}
      className="qv-s-num"
      dir="ltr"
      inputMode="decimal"
      value={line[f]}
      onChange={(e) => onField(index, f, priceText(e.target.value))}
      {...extra}
    />
  );
  const blank = (label: string) => <input aria-label={label} className="qv-s-num qv-inv-blank" disabled value="" />;
  const wasText = was === undefined ? '' : moneyText(was);
  const empty = lineIsEmpty(line);
  return (
    <tr data-line={index}>
      <td>
        <input
          data-field="code"
          aria-label="الكود"
          className="qv-s-code"
          dir="ltr"
          inputMode="numeric"
          value={line.code}
          onChange={(e) => onField(index, 'code', e.target.value)}
        />
      </td>
      <td>{figure('qty', 'العدد')}</td>
      <td>{unit ? blank('العرض') : figure('w', 'العرض')}</td>
      <td>{unit ? blank('الطول') : figure('l', 'الطول')}</td>
      <td>{unit || rec.m === 3 ? blank('الارتفاع') : figure('h', 'الارتفاع')}</td>
      <td className="qv-s-name">
        <input data-field="dens" aria-label="البيان" list={listId} value={line.dens} onChange={(e) => onField(index, 'dens', e.target.value)} />
      </td>
      <td className="qv-s-unit">{unitLabel(rec)}</td>
      <td className="qv-inv-price">
        {figure('price', was === undefined ? 'السعر' : 'السعر (كان ' + wasText + ')', perms.price ? {} : { readOnly: true, title: NO_PRICE })}
        {was !== undefined && (
          <span className="qv-inv-was" title={'السعر الأصلي ' + wasText}>
            {' (كان ' + wasText + ')'}
          </span>
        )}
      </td>
      <td>{figure('disc', 'خصم%', perms.disc ? {} : { readOnly: true, title: NO_DISC })}</td>
      {/* a line not written yet shows no figures */}
      <td className="qv-s-fig qv-inv-fig">{empty ? '' : moneyText(wholePounds(lineUnitPrice(rec)))}</td>
      <td className="qv-s-fig qv-inv-fig">{empty ? '' : moneyText(lineAmount(rec))}</td>
    </tr>
  );
});

const NO_CATEGORIES: object = {};
const recordCaches = new WeakMap<object, WeakMap<object, WeakMap<LineForm, InvoiceLine>>>();

/** Line records depend on the row, the items and the categories only: a keystroke rebuilds one row's. */
function lineRecords(doc: FactoryDoc, lines: readonly LineForm[]): InvoiceLine[] {
  const types: object = Array.isArray(doc.types) ? doc.types : NO_CATEGORIES;
  const cats: object = Array.isArray(doc.categories) ? doc.categories : NO_CATEGORIES;
  let byCats = recordCaches.get(types);
  if (!byCats) recordCaches.set(types, (byCats = new WeakMap()));
  let cache = byCats.get(cats);
  if (!cache) byCats.set(cats, (cache = new WeakMap()));
  return lines.map((l) => {
    let r = cache.get(l);
    if (!r) cache.set(l, (r = lineRecord(doc, l)));
    return r;
  });
}

/** One figure of the summary row; the unit stays outside the left-to-right figure. */
function SumCell({ label, figure, unit, account }: { label: string; figure: string; unit?: string; account?: boolean }) {
  return (
    <div className={account ? 'qv-inv-account' : undefined}>
      <span>{label}</span>
      <b>
        <bdi className="qv-s-fig">{figure}</bdi>
        {unit ? ' ' + unit : ''}
      </b>
    </div>
  );
}

function suggestionText(doc: FactoryDoc, c: Customer, kind: EditorKind | undefined): string {
  const buying = kind?.side === 'suppliers';
  const code = buying ? partyCodeNumber(doc, 'suppliers', c as PartyRecord) : customerCode(doc, c);
  const parts = [String(code), String(c.name ?? '')];
  if (c.phone) parts.push(String(c.phone));
  const balance = buying ? supplierBalance(doc, c) : customerBalance(doc, c);
  return parts.join(' · ') + ' · متبقي عليه ' + moneyText(balance);
}

/** The sales statement being written, as its printed form document shows it. */
function saleNoteValues(doc: FactoryDoc, form: InvoiceForm, recs: readonly InvoiceLine[], figures: EditorFigures, no: number): SaleNoteFormValues {
  const c = form.custId === undefined ? undefined : customerById(doc, form.custId);
  const dim = (x: number) => (x ? String(x) : '');
  return {
    kind: 'saleNote',
    no: String(no),
    customerName: c ? String(c.name ?? '') : form.name.trim(),
    customerCode: form.custCode,
    lines: form.lines.map((l, i) => {
      const r = recs[i];
      const amount = r ? lineAmount(r) : 0;
      return {
        code: l.code,
        description: l.dens,
        count: l.qty,
        width: r && !isUnitLine(r) ? dim(r.w) : '',
        length: r && !isUnitLine(r) && !isWidthLine(r) ? dim(r.l) : '',
        height: r && !isUnitLine(r) && !isWidthLine(r) ? dim(r.h) : '',
        unit: l.dens.trim() && r ? unitLabel(r) : '',
        price: l.price,
        total: amount ? moneyText(amount) : '',
      };
    }),
    totals: [
      { label: 'إجمالي الحجم', value: String(roundHalfUp(figures.volume, 3)) },
      { label: 'قيمة البيان', value: moneyText(figures.total) },
      { label: 'الإجمالي', value: moneyText(figures.total) + ' ج.م' },
    ],
  };
}

export function InvoiceEditor({ doc, up, series, kind, editing, perms: given, today, onSaved, onClose }: InvoiceEditorProps) {
  const perms = useSalesPerms(given);
  const isNew = !editing;
  const buying = kind?.side === 'suppliers';
  const quoting = kind?.quote !== undefined;
  const draftKind: DraftKind = kind ? kind.draft : 'sale';
  const defaultCode = kind ? '' : tabDefaultCode(editing ? seriesOf(editing) : series);
  const [form, setForm] = useState<InvoiceForm>(() => initialForm(doc, series, editing, kind));
  const [note, setNote] = useState<Note | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  // Callbacks read the latest document and form without being rebuilt, so memoised rows stay put.
  const docRef = useRef(doc);
  docRef.current = doc;
  const formRef = useRef(form);
  formRef.current = form;
  const listId = useId();
  // The highlighted suggestion (-1: none), and whether Escape closed the list for this name.
  const [active, setActive] = useState(-1);
  const [closedFor, setClosedFor] = useState<string | null>(null);

  useEffect(() => {
    if (isNew) putDraft(draftKind, form);
  }, [form, isNew, draftKind]);

  const onField = useCallback((index: number, f: LineField, value: string) => {
    setForm((cur) => setLineField(docRef.current, cur, index, f, value));
  }, []);

  const recs = lineRecords(doc, form.lines);

  const day = today ?? todayText(new Date());
  const sale = buying ? undefined : buildInvoice(doc, form, { series, today: day, editing });
  const figures: EditorFigures = kind
    ? kind.figures(doc, form, day)
    : {
        total: sale!.totals.total,
        volume: sale!.totals.volume,
        prev: num(sale!.inv.prev),
        paidNow: sale!.paidNow,
        account: sale!.account,
        party: sale!.customer as PartyRecord | undefined,
        savable: canSave(doc, form, sale!, isNew),
      };
  const customer = figures.party as Customer | undefined;
  const unknown = isNew ? unknownNames(doc, form) : [];
  const savable = figures.savable;
  const blocker = sale ? saveBlocker(doc, form, sale, isNew) : !figures.party ? 'اختار المورد الأول' : 'اكتب سطر فيه عدد وسعر الأول';
  const savedLines = recs.filter((r) => lineAmount(r) > 0);
  const showProfit = !kind && perms.owner && doc.pp?.on !== false && savedLines.length > 0;
  const choosing = form.custId === undefined && form.name.trim() !== '' && closedFor !== form.name;
  const suggestions = useMemo(
    () => (!choosing ? [] : buying ? (partySuggestions(doc, 'suppliers', form.name) as Customer[]) : customerSuggestions(doc, form.name)),
    [choosing, doc, form.name, buying],
  );
  const offerNew = choosing && (kind ? offersNewParty(doc, kind.side, form.name) : offersNewCustomer(doc, form.name)) && perms.write !== false;
  // What Enter takes from the list: each suggestion, then "+ إضافة … جديد".
  const options: (() => void)[] = [
    ...suggestions.map((c) => () => setForm(chooseCustomer(doc, form, c, isNew))),
    ...(offerNew ? [() => addNewCustomer()] : []),
  ];
  const itemList = useMemo(
    () => (
      <datalist id={listId}>
        {(Array.isArray(doc.types) ? doc.types : []).map((i) => i && <option key={i.id} value={String(i.name ?? '')} />)}
      </datalist>
    ),
    [doc.types, listId],
  );

  const focusLine = (i: number) => {
    const el = rootRef.current?.querySelector<HTMLInputElement>(`[data-line="${i}"] input:not(:disabled)`);
    el?.focus();
  };
  const addLine = () => {
    const at = formRef.current.lines.length;
    // The new line is drawn and focused before the next key arrives: a fast clerk's keys never
    // land in a field that focus has not reached.
    flushSync(() => setForm((cur) => appendLine(docRef.current, cur, defaultCode)));
    focusLine(at);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key !== 'Enter') return;
    // An input method still composing owns the key.
    if (e.nativeEvent.isComposing || e.keyCode === 229) return;
    const t = e.target;
    if (!(t instanceof HTMLInputElement || t instanceof HTMLSelectElement)) return;
    if (t instanceof HTMLInputElement && t.type === 'checkbox') return;
    e.preventDefault();
    const root = rootRef.current;
    if (!root) return;
    const row = t.closest<HTMLElement>('[data-line]');
    if (row && t.dataset.field === 'code') {
      const line = formRef.current.lines[Number(row.dataset.line)];
      if (line?.auto && line.code === line.auto) {
        const qty = row.querySelector<HTMLInputElement>('[data-field="qty"]');
        qty?.focus();
        qty?.select();
        return;
      }
    }
    const els = [...root.querySelectorAll<HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement>('input, select, textarea')];
    const move = enterMove(els.map(fieldInfo), els.indexOf(t), formRef.current.lines.length - 1, document.body.classList.contains('qv-f12'));
    if (move.to === 'field') els[move.index].focus();
    else if (move.to === 'nextLine') {
      if (move.append) flushSync(() => setForm((cur) => appendLine(docRef.current, cur, defaultCode)));
      focusLine(move.line);
    } else if (move.to === 'button') root.querySelector<HTMLButtonElement>('[data-enter-stop]:not(:disabled)')?.focus();
  };

  const apply = (change: Parameters<typeof up>[0]): boolean => {
    const r = up(change);
    setNote(r.ok ? null : badNote(r.msg));
    return r.ok;
  };

  const addNewCustomer = () => {
    const name = form.name.trim();
    if (kind && buying) {
      const s: Customer = { id: takeIds(doc, 1).ids[0], name, phone: '' };
      if (apply(kind.addParty(name))) setForm((cur) => chooseCustomer(doc, cur, s, isNew));
      return;
    }
    const c: Customer = { id: takeIds(doc, 1).ids[0], name, phone: '', code: nextCustomerCode(doc), tier: 4 };
    if (apply(addCustomer({ name, phone: '', opening: '', tier: 4 }))) setForm((cur) => chooseCustomer(doc, cur, c, isNew));
  };

  const save = () => {
    const id = editing ? editing.id : takeIds(doc, 1).ids[0];
    if (kind) {
      if (!apply(kind.save(form, day))) return;
      if (editing) {
        onSaved?.(id);
        onClose?.();
        return;
      }
      discardDraft(draftKind);
      setForm(freshForm(doc, series, kind));
      onSaved?.(id);
      return;
    }
    const no = editing ? editing.no : nextInvoiceNo(doc, series);
    if (!apply(saveInvoice(form, { series, today: day, editingId: editing?.id }))) return;
    if (editing) {
      onSaved?.(id);
      onClose?.();
      return;
    }
    discardDraft('sale');
    setForm(emptyForm(doc, defaultCode));
    setNote(okNote('✓ تم حفظ الفاتورة ' + no));
    onSaved?.(id);
  };

  // A sale's "مسح الكل" leaves an unsaved purchase alone, and the other way round.
  const clearAll = () => {
    discardDraft(draftKind);
    setForm(freshForm(doc, series, kind));
    setNote(null);
  };

  const custDisc = customer && customer.dtype !== 'month' && num(customer.disc) > 0 ? num(customer.disc) : 0;
  const limit = num(customer?.limit);
  const overLimit = !kind && perms.owner && customer && isOverLimit(figures.account, limit);
  const discTitle = perms.disc ? undefined : NO_DISC;
  const money = (f: 'transport' | 'down', label: string) => (
    <label>
      <span>{label}</span>
      <input aria-label={label} className="qv-s-num" dir="ltr" inputMode="decimal" placeholder="0" value={form[f]} onChange={(e) => setForm({ ...form, [f]: priceText(e.target.value) })} />
    </label>
  );

  return (
    <div className="qv-inv" ref={rootRef} onKeyDown={onKeyDown}>
      {itemList}
      <div className="qv-inv-top">
        {buying ? (
          <label className="qv-inv-title qv-inv-pno">
            <span>فاتورة شراء رقم</span>
            <input
              aria-label="فاتورة شراء رقم"
              placeholder="رقم فاتورة المورد (اختياري)"
              value={form.no ?? ''}
              onChange={(e) => setForm({ ...form, no: e.target.value })}
            />
          </label>
        ) : (
          <h3 className="qv-inv-title">
            {quoting ? 'بيان بيع رقم ' : 'فاتورة بيع رقم '}
            <span className="qv-s-fig">{quoting ? (editing ? editing.no : kind!.quote!.no(doc)) : sale!.inv.no}</span>
          </h3>
        )}
        {!quoting && (
          <label className="qv-inv-check">
            <input type="checkbox" checked={form.cash} onChange={(e) => setForm({ ...form, cash: e.target.checked })} />
            {buying ? 'شراء نقدي' : 'بيع نقدي'}
          </label>
        )}
        {isNew && (
          <button type="button" className="qv-s-linkbtn" onClick={clearAll}>
            مسح الكل
          </button>
        )}
      </div>

      <div className="qv-inv-party">
        <label className="qv-inv-note">
          <span>ملاحظة</span>
          <input aria-label="ملاحظة" value={form.note} onChange={(e) => setForm({ ...form, note: e.target.value })} />
        </label>
        <label>
          <span>{buying ? 'كود المورد' : 'كود العميل'}</span>
          <input
            aria-label={buying ? 'كود المورد' : 'كود العميل'}
            placeholder={buying ? 'كود المورد' : 'كود العميل'}
            className="qv-s-code"
            dir="ltr"
            inputMode="numeric"
            value={form.custCode}
            onChange={(e) => setForm(typeCustomerCode(doc, form, e.target.value, isNew))}
          />
        </label>
        <label className="qv-inv-name">
          <span>{buying ? 'المورد (اكتب أول حروف الاسم)' : 'المطلوب من السيد (اكتب أول حروف الاسم)'}</span>
          <input
            aria-label={buying ? 'اسم المورد' : 'المطلوب من السيد'}
            placeholder={buying ? 'اسم المورد' : 'اسم العميل'}
            autoComplete="off"
            value={form.name}
            aria-autocomplete="list"
            onChange={(e) => {
              setActive(-1);
              setClosedFor(null);
              setForm(typeCustomerName(doc, form, e.target.value, isNew));
            }}
            onKeyDown={(e) => {
              if (!choosing || e.nativeEvent.isComposing) return;
              const step = pickerKey(e.key, active, options.length);
              if (!step) return;
              e.preventDefault();
              e.stopPropagation();
              if ('active' in step) setActive(step.active);
              else if ('close' in step) setClosedFor(form.name);
              else options[step.choose]?.();
            }}
          />
        </label>
        <label>
          <span>التليفون</span>
          <input
            aria-label="التليفون"
            data-phone=""
            placeholder="رقم التليفون"
            dir="ltr"
            disabled={!customer}
            value={String(customer?.phone ?? '')}
            onChange={(e) => customer && apply(buying ? setPartyPhone('suppliers', customer.id, e.target.value) : setCustomerPhone(customer.id, e.target.value))}
          />
        </label>
      </div>

      {choosing && (
        <div className="qv-inv-sugg" role="listbox" aria-label={buying ? 'اقتراحات الموردين' : 'اقتراحات العملاء'}>
          {suggestions.map((c, i) => (
            <button
              key={c.id}
              type="button"
              role="option"
              aria-selected={i === active}
              className={i === active ? 'qv-on' : undefined}
              onClick={() => setForm(chooseCustomer(doc, form, c, isNew))}
            >
              {suggestionText(doc, c, kind)}
            </button>
          ))}
          {offerNew && (
            <button type="button" className={active === suggestions.length ? 'qv-inv-newcust qv-on' : 'qv-inv-newcust'} onClick={addNewCustomer}>
              {(buying ? '+ إضافة مورد جديد: ' : '+ إضافة عميل جديد: ') + form.name.trim()}
            </button>
          )}
        </div>
      )}

      <div className="qv-s-scroll">
        <table className="qv-s-table qv-inv-lines">
          <thead>
            <tr>
              <th>الكود</th>
              <th>العدد</th>
              <th>العرض</th>
              <th>الطول</th>
              <th>الارتفاع</th>
              <th>البيان</th>
              <th>الوحدة</th>
              <th>السعر</th>
              <th>خصم%</th>
              <th>سعر الوحدة</th>
              <th>الإجمالي</th>
            </tr>
          </thead>
          <tbody>
            {form.lines.map((l, i) => (
              <LineRow
                key={l.key}
                index={i}
                line={l}
                rec={recs[i]}
                was={perms.owner ? changedFromTier(doc, form, l) : undefined}
                perms={perms}
                listId={listId}
                onField={onField}
              />
            ))}
          </tbody>
        </table>
      </div>

      {unknown.map((u) => (
        <div key={u.name} className="qv-inv-unknown qv-s-red">
          <b>{u.name}</b> غير موجود في الأصناف{' '}
          <button
            type="button"
            className="qv-s-linkbtn"
            onClick={() => apply((d) => addNamedItems(d, [buying ? { name: u.name, price: 0, buy: u.price } : u]))}
          >
            إضافة للأصناف
          </button>
        </div>
      ))}
      <div>
        <button type="button" className="qv-s-linkbtn" onClick={addLine}>
          + إضافة بند
        </button>
      </div>

      <div className="qv-inv-money">
        <label>
          <span>{'خصم %' + (custDisc > 0 ? ' · خصم العميل ' + custDisc + '%' : '')}</span>
          <input
            aria-label="خصم %"
            className="qv-s-num"
            dir="ltr"
            inputMode="decimal"
            value={form.disc}
            readOnly={!perms.disc}
            title={discTitle}
            onChange={(e) => setForm({ ...form, disc: priceText(e.target.value) })}
          />
        </label>
        {money('transport', 'نقل')}
        {!form.cash && !quoting && money('down', 'تنزيل دفعة')}
      </div>

      {figures.paidNow > 0 && <PaymentPicker pick={form.pay} custodians={custodians(doc)} onChange={(pay) => setForm({ ...form, pay })} />}

      <label className="qv-inv-check">
        <input type="checkbox" checked={form.vat} onChange={(e) => setForm({ ...form, vat: e.target.checked })} /> إضافة ضريبة 14%
      </label>

      {showProfit && <ProfitPanel doc={doc} inv={{ lines: savedLines, disc: sale?.inv.disc }} />}

      {quoting ? (
        <div className="qv-inv-sum">
          <SumCell label="إجمالي الحجم" figure={String(roundHalfUp(figures.volume, 3))} unit="م³" />
          <SumCell label="قيمة البيان" figure={moneyText(figures.total)} unit="ج.م" />
          <SumCell label="الإجمالي" figure={moneyText(figures.total)} unit="ج.م" account />
        </div>
      ) : (
        <div className="qv-inv-sum">
          <SumCell label="إجمالي الحجم" figure={String(roundHalfUp(figures.volume, 3))} unit="م³" />
          <SumCell label="قيمة الفاتورة" figure={moneyText(figures.total)} unit="ج.م" />
          <SumCell label="حساب سابق" figure={moneyText(figures.prev)} />
          <SumCell label="تنزيل دفعة" figure={moneyText(figures.paidNow)} />
          <SumCell label="إجمالي الحساب" figure={moneyText(figures.account)} unit="ج.م" account />
        </div>
      )}

      {overLimit && (
        <div className="qv-inv-limit" role="alert">
          {'⚠ تنبيه: حساب العميل بعد الفاتورة ' +
            moneyText(figures.account) +
            ' ج.م وده أكتر من حده الائتماني ' +
            moneyText(limit) +
            ' ج.م (زيادة ' +
            moneyText(figures.account - limit) +
            ' ج.م). تقدر تكمل لو انت قررت.'}
        </div>
      )}

      <div className="qv-inv-actions">
        {perms.write !== false && (
          <WhyButton className="qv-s-primary qv-inv-save" enterStop why={savable ? null : blocker} onClick={save}>
            {!isNew ? 'حفظ التعديلات' : quoting ? 'حفظ البيان' : 'حفظ الفاتورة'}
          </WhyButton>
        )}
        {quoting && <FormPrintButton values={() => saleNoteValues(doc, form, recs, figures, editing ? editing.no : kind!.quote!.no(doc))} />}
        {!isNew && (
          <button type="button" className="qv-s-linkbtn" onClick={onClose}>
            إلغاء التعديل
          </button>
        )}
      </div>
      <MessageLine note={note} />
    </div>
  );
}
