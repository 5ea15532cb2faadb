// "المخزن": the stock of each item of a category and the stocktaking. Typed counts live in the
// screen until "حفظ الجرد" hands them to the store; the message shows only once it accepted.
import { memo, useMemo, useRef, useState } from 'react';
import { todayText } from '../data/document';
import type { ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import type { Item } from '../data/records';
import { MovementTable } from '../purchases/MovementTable';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { useRowWindow } from '../ui/useRowWindow';
import {
  ALL_ITEMS,
  changedCounts,
  chipItems,
  chipLabel,
  countsLog,
  countText,
  NO_CATEGORY,
  savedCount,
  saveCount,
  stockById,
  stockLine,
  type Chip,
} from './stock';
import '../sales/sales.css';
import './stock.css';

const ROW_HEIGHT = 52;

const StockRow = memo(function StockRow(props: {
  doc: FactoryDoc;
  item: Item;
  stock: number;
  typed: string | undefined;
  open: boolean;
  onType: (id: number, text: string) => void;
  onToggle: (id: number) => void;
}) {
  const { doc, item, stock, typed, open, onType, onToggle } = props;
  return (
    <>
      <tr className="qv-stk-row">
        <td>
          <button type="button" className="qv-s-linkbtn qv-stk-name" aria-expanded={open} onClick={() => onToggle(Number(item.id))}>
            {String(item.name ?? '')}
          </button>
          <div className="qv-stk-line">{stockLine(doc, item, stock)}</div>
        </td>
        <td>
          <input
            className="qv-s-num qv-stk-count"
            dir="ltr"
            inputMode="decimal"
            placeholder="الجرد"
            aria-label={'الجرد ' + String(item.name ?? '')}
            value={typed ?? String(stock)}
            onChange={(e) => onType(Number(item.id), countText(e.target.value))}
          />
        </td>
      </tr>
      {open && (
        <tr className="qv-stk-mv">
          <td colSpan={2}>
            <MovementTable doc={doc} name={String(item.name ?? '')} />
          </td>
        </tr>
      )}
    </>
  );
});

export function StockTab({ doc, up, today }: ScreenProps & { today?: string }) {
  const [chip, setChip] = useState<Chip>(ALL_ITEMS);
  const [typed, setTyped] = useState<Record<number, string>>({});
  const [note, setNote] = useState<Note | null>(null);
  const [openId, setOpenId] = useState<number | null>(null);
  const body = useRef<HTMLTableSectionElement>(null);
  const items = useMemo(() => chipItems(doc, chip), [doc, chip]);
  const stock = stockById(doc);
  const n = useMemo(() => changedCounts(doc, items, typed), [doc, items, typed]);
  // An opened movement table makes rows uneven: then every row is drawn.
  const win = useRowWindow(items.length, ROW_HEIGHT, body);
  const first = openId === null ? win.first : 0;
  const last = openId === null ? win.last : items.length;
  const cats = Array.isArray(doc.categories) ? doc.categories.filter(Boolean) : [];
  const chips: Chip[] = [ALL_ITEMS, ...cats.map((c) => Number(c.id)), NO_CATEGORY];
  const log = countsLog(doc).slice(-5).reverse();

  const choose = (c: Chip) => {
    setChip(c);
    setTyped({});
    setNote(null);
    setOpenId(null);
  };
  const onType = useMemo(() => (id: number, text: string) => setTyped((t) => ({ ...t, [id]: text })), []);
  const onToggle = useMemo(() => (id: number) => setOpenId((cur) => (cur === id ? null : id)), []);
  const save = () => {
    const ids = items.map((i) => Number(i.id));
    const count = savedCount(doc, ids, typed);
    const r = up(saveCount(ids, typed, chip, today ?? todayText(new Date())));
    if (!r.ok) return setNote(r.msg ? badNote(r.msg) : null);
    setTyped({});
    setNote(okNote('✓ تم حفظ الجرد (' + count + ' صنف)'));
  };

  return (
    <div className="qv-s-screen qv-stk">
      <h2 className="qv-stk-title">المخزن</h2>
      <h3 className="qv-stk-sub">جرد الأصناف</h3>
      <div className="qv-s-pills">
        {chips.map((c) => (
          <button key={c} type="button" className={'qv-s-pill' + (c === chip ? ' qv-s-pill-on' : '')} onClick={() => choose(c)}>
            {chipLabel(doc, c)}
          </button>
        ))}
      </div>
      {items.length === 0 ? (
        <p className="qv-s-muted">لا توجد أصناف في هذه الفئة.</p>
      ) : (
        <table className="qv-s-table qv-stk-table">
          <tbody ref={body}>
            {first > 0 && (
              <tr aria-hidden="true">
                <td colSpan={2} style={{ height: first * ROW_HEIGHT, padding: 0, border: 0 }} />
              </tr>
            )}
            {items.slice(first, last).map((i) => (
              <StockRow
                key={i.id}
                doc={doc}
                item={i}
                stock={stock.get(Number(i.id)) ?? 0}
                typed={typed[Number(i.id)]}
                open={openId === Number(i.id)}
                onType={onType}
                onToggle={onToggle}
              />
            ))}
            {last < items.length && (
              <tr aria-hidden="true">
                <td colSpan={2} style={{ height: (items.length - last) * ROW_HEIGHT, padding: 0, border: 0 }} />
              </tr>
            )}
          </tbody>
        </table>
      )}
      <div className="qv-s-row">
        <button type="button" className="qv-s-primary" disabled={n === 0} onClick={save}>
          {'حفظ الجرد (' + n + ')'}
        </button>
      </div>
      <MessageLine note={note} />
      {log.length > 0 && (
        <div className="qv-s-card qv-stk-log">
          <h3>آخر عمليات الجرد</h3>
          <ul>
            {log.map((c) => (
              <li key={c.id}>
                <bdi>{String(c.date ?? '')}</bdi>
                {' · ' + chipLabel(doc, Number(c.cat)) + ' · ' + String(c.n ?? '') + ' صنف'}
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
