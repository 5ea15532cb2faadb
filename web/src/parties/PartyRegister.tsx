// The register screen of customers and of suppliers: the add form, the archived list, the search,
// rows 40 at a time with their quick delete, one open row with the link box, its panes and what
// the side lists under them. What differs by side (code, tier, discount, limit, invoices or the
// supplier's history) comes in through `RegisterKind`.
import { memo, useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import type { PartyKind } from '../data/document';
import { moneyText } from '../data/money';
import type { Change, ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { TwoPressDelete } from '../ui/TwoPressDelete';
import type { SalesPerms } from '../ui/usePerms';
import { linkedNet, linkedPartner } from './ledger';
import {
  deleteParty,
  linkableParties,
  linkParty,
  hasOpeningBalance,
  partyDeletable,
  partyHasMovements,
  suggestedPartner,
  toggleArchive,
  unlinkParty,
  type PartyRecord,
} from './parties';
import '../sales/sales.css';

/** Rows shown at a time; "عرض المزيد" adds as many again. */
export const PAGE_ROWS = 40;
/** From this many records on, the register offers a search. */
export const SEARCH_FROM = 13;

const TOLERANCE = 0.005;

/** Hands a change to the store; a refusal is told under the control, or at the top when none is given. */
export type Apply = (change: Change, show?: (note: Note | null) => void) => boolean;

export interface PaneProps {
  doc: FactoryDoc;
  p: PartyRecord;
  apply: Apply;
  perms: SalesPerms;
}

export interface RegisterPane {
  key: string;
  label: string;
  render: () => ReactNode;
}

/** What one side of the register adds to the shared screen. */
export interface RegisterKind {
  kind: PartyKind;
  /** the other side's word in the link box ("مورد") and in the row's net ("المورد") */
  partnerWord: string;
  partnerTitle: string;
  /** the add form's fields after name, mobile and opening, and the change that adds the party */
  AddForm: (props: { apply: Apply; perms: SalesPerms }) => ReactNode;
  /** the search: name or phone contains the text, and for customers the code equals it */
  matches: (doc: FactoryDoc, p: PartyRecord, query: string) => boolean;
  balance: (doc: FactoryDoc, p: PartyRecord) => number;
  /** the code cell before the name, when the side has codes */
  code?: (doc: FactoryDoc, p: PartyRecord) => string;
  /** small lines under the name besides the linked net (the owner's limit) */
  nameLines?: (doc: FactoryDoc, p: PartyRecord, balance: number, perms: SalesPerms) => ReactNode;
  /** cells between the name and the balance (tier; phone and opening) */
  cells: (doc: FactoryDoc, p: PartyRecord) => ReactNode;
  panes: (props: PaneProps) => RegisterPane[];
  /** what the open row shows after its panes: invoices, or the supplier's history */
  after?: (props: PaneProps) => ReactNode;
  rowClass?: string;
  /** what an empty register says to do first */
  empty?: (doc: FactoryDoc) => ReactNode;
}

const red = (x: number) => (x > TOLERANCE ? 'qv-s-red' : '');

function LinkBox({ reg, doc, p, apply, perms }: PaneProps & { reg: RegisterKind }) {
  const [choice, setChoice] = useState('');
  const partner = linkedPartner(doc, reg.kind, p) as PartyRecord | undefined;
  const write = perms.write !== false;
  if (partner) {
    const net = linkedNet(doc, reg.kind, p) ?? 0;
    return (
      <div className="qv-s-row qv-s-link">
        <span>
          {'مربوط بـ ' + reg.partnerWord + ': '}
          <b>{String(partner.name ?? '')}</b>
        </span>
        <span>
          {'الصافي '}
          <b className={'qv-s-fig ' + (net > TOLERANCE ? 'qv-s-red' : 'qv-s-green')}>{moneyText(net)}</b>
        </span>
        {write && (
          <button type="button" onClick={() => apply(unlinkParty(reg.kind, p.id))}>
            فك الربط
          </button>
        )}
      </div>
    );
  }
  if (!write) return null;
  const suggested = suggestedPartner(doc, reg.kind, p);
  const options = linkableParties(doc, reg.kind);
  return (
    <div className="qv-s-row qv-s-link">
      {suggested && (
        <button type="button" onClick={() => apply(linkParty(reg.kind, p.id, suggested.id))}>
          {'اقتراح: ربط بـ ' + reg.partnerWord + ' «' + String(suggested.name ?? '') + '»'}
        </button>
      )}
      <select value={choice} onChange={(e) => setChoice(e.target.value)}>
        <option value="">{'ربط بـ ' + reg.partnerWord + ' آخر...'}</option>
        {options.map((s) => (
          <option key={s.id} value={String(s.id)}>
            {String(s.name ?? '')}
          </option>
        ))}
      </select>
      {choice && (
        <button
          type="button"
          onClick={() => {
            if (apply(linkParty(reg.kind, p.id, Number(choice)))) setChoice('');
          }}
        >
          ربط
        </button>
      )}
    </div>
  );
}

/** Archive and delete, the same on both sides; a party with movements reads "لا حذف". */
export function ArchiveDelete({ kind, doc, p, apply, perms }: PaneProps & { kind: PartyKind }) {
  if (perms.write === false) return null;
  return (
    <>
      <button type="button" title="إخفاء من القوائم" onClick={() => apply(toggleArchive(kind, p.id))}>
        {p.arch ? 'استعادة' : 'أرشفة'}
      </button>
      {partyHasMovements(doc, kind, p.id) ? (
        <span className="qv-s-muted" title="لا يمكن الحذف لوجود حركات، استخدم الأرشفة">
          لا حذف
        </span>
      ) : hasOpeningBalance(p) ? (
        <span className="qv-s-muted" title="لا يمكن الحذف وعليه رصيد سابق: صفّر الرصيد السابق أو استخدم الأرشفة">
          لا حذف
        </span>
      ) : (
        <TwoPressDelete onConfirm={() => apply(deleteParty(kind, p.id))} />
      )}
    </>
  );
}

/** An amount and "حفظ", as the opening balance and the credit limit are kept. */
export function AmountPane(props: {
  value: unknown;
  hint: string;
  done: string;
  perms: SalesPerms;
  save: (text: string, show: (n: Note | null) => void) => boolean;
}) {
  const { value, hint, done, save, perms } = props;
  const [text, setText] = useState(value === undefined || value === null ? '' : String(value));
  const [note, setNote] = useState<Note | null>(null);
  const write = perms.write !== false;
  return (
    <div className="qv-s-pane">
      <div className="qv-s-row">
        <input className="qv-s-num" dir="ltr" inputMode="decimal" placeholder="0" readOnly={!write} value={text} onChange={(e) => setText(e.target.value)} />
        {write && (
          <button type="button" className="qv-s-primary" onClick={() => save(text, setNote) && setNote(okNote(done))}>
            حفظ
          </button>
        )}
      </div>
      <div className="qv-s-hint">{hint}</div>
      <MessageLine note={note} />
    </div>
  );
}

function PartyBody({ reg, ...props }: PaneProps & { reg: RegisterKind }) {
  const panes = reg.panes(props);
  const [pane, setPane] = useState(panes[0]?.key);
  const current = panes.find((x) => x.key === pane) ?? panes[0];
  return (
    <div className="qv-s-body">
      {!props.p.arch && <LinkBox reg={reg} {...props} />}
      <div className="qv-s-tabs">
        {panes.map((x) => (
          <button key={x.key} type="button" className={current === x ? 'qv-s-primary' : ''} onClick={() => setPane(x.key)}>
            {x.label}
          </button>
        ))}
      </div>
      {current?.render()}
      {reg.after?.(props)}
    </div>
  );
}

// While a search is typed the document stays the same, so rows already shown are not rebuilt.
const PartyRow = memo(function PartyRow(props: {
  reg: RegisterKind;
  doc: FactoryDoc;
  p: PartyRecord;
  apply: Apply;
  perms: SalesPerms;
  open: boolean;
  onToggle: (id: number) => void;
}) {
  const { reg, doc, p, apply, perms, open, onToggle } = props;
  const balance = reg.balance(doc, p);
  const partner = linkedPartner(doc, reg.kind, p) as PartyRecord | undefined;
  const net = partner ? (linkedNet(doc, reg.kind, p) ?? 0) : 0;
  // No quick delete where a debt would go with the party.
  const quickDelete = perms.write !== false && !p.arch && partyDeletable(doc, reg.kind, p.id);
  return (
    <li className={'qv-s-cust' + (open ? ' qv-s-cust-open' : '') + (reg.rowClass ? ' ' + reg.rowClass : '')}>
      <div className="qv-s-cust-head">
        <span className="qv-s-quick">
          {quickDelete && <TwoPressDelete short title="حذف" onConfirm={() => apply(deleteParty(reg.kind, p.id))} />}
        </span>
        <button type="button" className="qv-s-cust-btn" aria-expanded={open} onClick={() => onToggle(p.id)}>
          {reg.code && <span className="qv-s-code-cell qv-s-fig">{reg.code(doc, p)}</span>}
          <span className="qv-s-cust-name">
            <b>{String(p.name ?? '')}</b>
            {partner && (
              <small>
                {'صافي مع ' + reg.partnerTitle + ' «' + String(partner.name ?? '') + '»: '}
                <span className="qv-s-fig">{moneyText(net)}</span>
              </small>
            )}
            {reg.nameLines?.(doc, p, balance, perms)}
          </span>
          {reg.cells(doc, p)}
          <span className="qv-s-bal">
            <small>الرصيد الحالي</small>
            <b className={red(balance)}>
              <span className="qv-s-fig">{moneyText(balance)}</span> ج.م
            </b>
          </span>
        </button>
      </div>
      {open && <PartyBody key={p.id} reg={reg} doc={doc} p={p} apply={apply} perms={perms} />}
    </li>
  );
});

function Register({ reg, doc, apply, perms }: { reg: RegisterKind; doc: FactoryDoc; apply: Apply; perms: SalesPerms }) {
  const all = doc[reg.kind] as PartyRecord[] | undefined;
  const [archived, setArchived] = useState(false);
  const [query, setQuery] = useState('');
  const [limit, setLimit] = useState(PAGE_ROWS);
  const [openId, setOpenId] = useState<number | null>(null);
  const list = useMemo(() => (Array.isArray(all) ? all : []), [all]);
  const archivedCount = useMemo(() => list.filter((c) => c && c.arch).length, [list]);
  const searchable = list.length >= SEARCH_FROM;
  const q = searchable ? query : '';
  const rows = useMemo(
    () => list.filter((p) => p && !!p.arch === archived && reg.matches(doc, p, q)),
    [list, doc, archived, q, reg],
  );
  const toggle = useCallback((id: number) => setOpenId((cur) => (cur === id ? null : id)), []);
  const shownRows = rows.slice(0, limit);
  const Add = reg.AddForm;
  return (
    <div className="qv-s-register">
      {perms.write !== false && <Add apply={apply} perms={perms} />}
      <div className="qv-s-row">
        {(archivedCount > 0 || archived) && (
          <button
            type="button"
            className="qv-s-linkbtn"
            onClick={() => {
              setArchived(!archived);
              setLimit(PAGE_ROWS);
              setOpenId(null);
            }}
          >
            {archived ? '← رجوع للقائمة' : 'المؤرشفين (' + archivedCount + ')'}
          </button>
        )}
        {searchable && (
          <input
            className="qv-s-search"
            type="search"
            placeholder="بحث بالاسم أو الموبايل"
            value={query}
            onChange={(e) => {
              setQuery(e.target.value);
              setLimit(PAGE_ROWS);
            }}
          />
        )}
      </div>
      {archived && (
        <div className="qv-s-hint">
          المؤرشفون مش بيظهروا في القوائم واختيار الفاتورة، لكن فواتيرهم وأرصدتهم وكشف حسابهم محفوظة. اضغط «استعادة» لرجوعه.
        </div>
      )}
      {list.length === 0 && !archived && reg.empty?.(doc)}
      <ul className="qv-s-custs">
        {shownRows.map((p) => (
          <PartyRow key={p.id} reg={reg} doc={doc} p={p} apply={apply} perms={perms} open={openId === p.id} onToggle={toggle} />
        ))}
      </ul>
      {rows.length > shownRows.length && (
        <button type="button" className="qv-s-more" onClick={() => setLimit(limit + PAGE_ROWS)}>
          {'عرض المزيد (' + (rows.length - shownRows.length) + ')'}
        </button>
      )}
    </div>
  );
}

/** The register of one side, with the store's refusals shown above it. */
export function PartyRegister({ reg, doc, up, perms }: ScreenProps & { reg: RegisterKind; perms: SalesPerms }) {
  const [note, setNote] = useState<Note | null>(null);
  const upRef = useRef(up);
  upRef.current = up;
  const apply: Apply = useCallback((change, show = setNote) => {
    const r = upRef.current(change);
    show(r.ok ? null : badNote(r.msg));
    return r.ok;
  }, []);
  return (
    <>
      <MessageLine note={note} />
      <Register reg={reg} doc={doc} apply={apply} perms={perms} />
    </>
  );
}
