// The treasury tab: the balance table, the cashbook editor, and every movement of money with
// its running balance, newest first.
import { memo, useContext, useMemo, useRef, useState } from 'react';
import { todayText } from '../data/document';
import { moneyText } from '../data/money';
import { custodians } from '../data/payment-methods';
import type { ScreenProps } from '../data/screen';
import type { CashMovement } from '../data/types';
import { ConfirmPress } from '../ui/ConfirmPress';
import { badNote, MessageLine, type Note } from '../ui/MessageLine';
import { useRowWindow } from '../ui/useRowWindow';
import { getAppStore } from '../data/store';
import { StoreContext } from '../ui/useStore';
import { BalanceTable } from './BalanceTable';
import { deleteMovement, GONE_MESSAGE, movementExists, type CashKind } from './cashbook';
import { CashEditor, EDITOR_TITLES } from './CashEditor';
import {
  balanceBefore,
  filterMovements,
  filterSums,
  hasDateFilter,
  hasListFilter,
  METHOD_COLUMNS,
  methodLabel,
  NO_FILTER,
  prepareSearch,
  treasuryMovements,
  type TreasuryFilter,
  type TreasuryMovement,
} from './movements';
import { useOpenings } from './useOpenings';
import './treasury.css';

/** Height of one movement row in pixels (the rows are windowed). */
export const ROW_HEIGHT = 52;

export interface TreasuryTabProps extends ScreenProps {
  /** false hides the add buttons and the rows' edit and delete (a viewer); default from the role */
  canEdit?: boolean;
  today?: string;
}

/** The small line under a row's text: month-day, then the method (not cash), custodian and creator. */
export function rowDetails(m: TreasuryMovement): string {
  const parts = [m.date.slice(5)];
  if (m.pm) parts.push(methodLabel(m.pm));
  if (m.who) parts.push(m.who);
  if (m.by) parts.push('👤 ' + m.by);
  return parts.join(' · ');
}

export function rowTooltip(m: TreasuryMovement): string {
  const parts = [methodLabel(m.pm)];
  if (m.who) parts.push('المسؤول: ' + m.who);
  if (m.chq) parts.push('شيك رقم ' + m.chq);
  if (m.due) parts.push('استحقاق ' + m.due);
  return parts.join(' · ');
}

interface RowProps {
  m: TreasuryMovement;
  canEdit: boolean;
  onEdit: (rec: CashMovement) => void;
  onDelete: (id: number, show: (n: Note | null) => void) => void;
}

const MovementRow = memo(function MovementRow({ m, canEdit, onEdit, onDelete }: RowProps) {
  const [note, setNote] = useState<Note | null>(null);
  const rec = m.rec;
  return (
    <div className="qv-t-row" title={rowTooltip(m)} data-key={m.key}>
      <span className={m.v < 0 ? 'qv-t-amt qv-t-red' : 'qv-t-amt qv-t-green'} dir="ltr">
        {(m.v < 0 ? '-' : '+') + moneyText(Math.abs(m.v))}
      </span>
      <span className="qv-t-main">
        <span className="qv-t-text">{m.text}</span>
        <span className="qv-t-small">{rowDetails(m)}</span>
      </span>
      <span className="qv-t-bal">
        <span className="qv-t-bal-l">الحالي</span> <span dir="ltr">{moneyText(m.bal)}</span>
      </span>
      {canEdit && rec && (
        <span className="qv-t-acts">
          <button type="button" className="qv-t-icon" title="تعديل" onClick={() => onEdit(rec)}>
            ✎
          </button>
          <ConfirmPress label="🗑" armedLabel="؟✓" className="qv-del qv-t-icon" title="حذف" onConfirm={() => onDelete(rec.id, setNote)} />
          <MessageLine note={note} />
        </span>
      )}
    </div>
  );
});

type Editor = { kind: CashKind; editing?: CashMovement } | null;

export function TreasuryTab({ doc, up, canEdit, today }: TreasuryTabProps) {
  const store = useContext(StoreContext);
  // The role is the page's for the whole sign-in; a test or an embedding screen may pass it.
  const mayEdit = canEdit ?? (store ?? getAppStore()).getState().role !== 'viewer';
  const openings = useOpenings();
  const movements = treasuryMovements(doc, openings);
  const [filter, setFilter] = useState<TreasuryFilter>(NO_FILTER);
  const [editor, setEditor] = useState<Editor>(null);
  const [editorKey, setEditorKey] = useState(0);
  const filtered = useMemo(() => filterMovements(movements, filter), [movements, filter]);
  const sums = useMemo(() => filterSums(filtered), [filtered]);
  const before = useMemo(() => balanceBefore(movements, filter.from), [movements, filter.from]);
  const body = useRef<HTMLDivElement>(null);
  const { first, last } = useRowWindow(filtered.length, ROW_HEIGHT, body);
  const docRef = useRef(doc);
  docRef.current = doc;
  const upRef = useRef(up);
  upRef.current = up;
  const set = (patch: Partial<TreasuryFilter>) => setFilter((f) => ({ ...f, ...patch }));

  const open = (kind: CashKind) => {
    setEditor((e) => (e && e.kind === kind && !e.editing ? null : { kind }));
    setEditorKey((k) => k + 1);
  };
  // Stable for the memoised rows.
  const onEdit = useRef((rec: CashMovement) => {
    setEditor({ kind: rec.kind === 'in' ? 'in' : 'out', editing: rec });
    setEditorKey((k) => k + 1);
  }).current;
  const onDelete = useRef((id: number, show: (n: Note | null) => void) => {
    if (!movementExists(docRef.current, id)) return show(badNote(GONE_MESSAGE));
    const r = upRef.current(deleteMovement(id));
    show(r.ok ? null : badNote(r.msg));
  }).current;

  const names = custodians(doc);
  const day = today ?? todayText(new Date());
  const count = filtered.length;
  return (
    <div className="qv-t-screen">
      <div className="qv-t-top">
        <BalanceTable doc={doc} openings={openings} />
        {mayEdit && (
          <div className="qv-t-adds">
            <button type="button" className="qv-t-primary" aria-expanded={editor?.kind === 'in' && !editor.editing} onClick={() => open('in')}>
              {'+ ' + EDITOR_TITLES.in}
            </button>
            <button type="button" className="qv-t-primary" aria-expanded={editor?.kind === 'out' && !editor.editing} onClick={() => open('out')}>
              {'+ ' + EDITOR_TITLES.out}
            </button>
          </div>
        )}
      </div>
      {mayEdit && editor && (
        <CashEditor key={editorKey} doc={doc} up={up} kind={editor.kind} editing={editor.editing} today={day} onClose={() => setEditor(null)} />
      )}
      <div className="qv-t-filters">
        <input
          type="search"
          className="qv-t-search"
          placeholder="🔍 بحث بالاسم أو الملاحظة"
          aria-label="🔍 بحث بالاسم أو الملاحظة"
          value={filter.query}
          onFocus={() => prepareSearch(movements)}
          onChange={(e) => set({ query: e.target.value })}
        />
        <select aria-label="طريقة الدفع" value={filter.method} onChange={(e) => set({ method: e.target.value as TreasuryFilter['method'] })}>
          <option value="">كل طرق الدفع</option>
          {METHOD_COLUMNS.map((m) => (
            <option key={m.code} value={m.code || 'cash'}>
              {m.label}
            </option>
          ))}
        </select>
        <input type="date" title="من تاريخ" aria-label="من تاريخ" value={filter.from} onChange={(e) => set({ from: e.target.value })} />
        <input type="date" title="إلى تاريخ" aria-label="إلى تاريخ" value={filter.to} onChange={(e) => set({ to: e.target.value })} />
        <select aria-label="المسؤول" value={filter.who} onChange={(e) => set({ who: e.target.value })}>
          <option value="">كل المسؤولين</option>
          {names.map((n) => (
            <option key={n} value={n}>
              {n}
            </option>
          ))}
        </select>
      </div>
      {hasListFilter(filter) && (
        <div className="qv-t-sum">{count + ' حركة مطابقة · قبض ' + moneyText(sums.in) + ' · صرف ' + moneyText(-sums.out)}</div>
      )}
      {hasDateFilter(filter) && (
        <div className="qv-t-period">
          <span>
            رصيد قبل الفترة <b dir="ltr">{moneyText(before)}</b>
          </span>
          <span>
            قبض في الفترة <b className="qv-t-green" dir="ltr">{'+' + moneyText(sums.in)}</b>
          </span>
          <span>
            صرف في الفترة <b className="qv-t-red" dir="ltr">{'-' + moneyText(-sums.out)}</b>
          </span>
          <button type="button" onClick={() => setFilter(NO_FILTER)}>
            مسح الفلتر
          </button>
        </div>
      )}
      <div className="qv-t-list" ref={body} style={count ? { height: count * ROW_HEIGHT } : undefined}>
        {count === 0 && <div className="qv-t-empty">لا توجد حركات.</div>}
        <div style={{ height: first * ROW_HEIGHT }} />
        {Array.from({ length: last - first }, (_, i) => {
          const m = filtered[count - 1 - (first + i)];
          return <MovementRow key={m.key} m={m} canEdit={mayEdit} onEdit={onEdit} onDelete={onDelete} />;
        })}
      </div>
    </div>
  );
}
