// "مرتجع عميل" and "مرتجع مورد": the return form with its checks and print, and the returns
// saved before. The form lives here until "حفظ المرتجع" hands the return to the store.
import { useMemo, useState } from 'react';
import { moneyText } from '../data/money';
import type { ScreenProps } from '../data/screen';
import { FormPrintButton } from '../output/controls';
import type { ReturnFormValues } from '../output/formdoc';
import { partyById, partyList } from '../parties/parties';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { TwoPressDelete } from '../ui/TwoPressDelete';
import { useSalesPerms, type SalesPerms } from '../ui/usePerms';
import {
  canPressSave,
  chooseReturnItem,
  deleteReturn,
  emptyReturnForm,
  emptyReturnLine,
  previousReturns,
  returnError,
  returnField,
  returnSavedText,
  returnTotal,
  returnUnit,
  saveReturn,
  sideOf,
  typeReturnCode,
  validLines,
  type ReturnForm,
  type ReturnKind,
} from './returns';
import { todayText } from '../data/document';
import './sales.css';
import './returns.css';

const fig = (x: unknown) => moneyText(Number(x) || 0);

/** Saved returns shown at a time; "عرض المزيد" adds as many again. */
export const LIST_ROWS = 40;

export function ReturnScreen({ doc, up, kind, perms: given, today }: ScreenProps & { kind: ReturnKind; perms?: Partial<SalesPerms>; today?: string }) {
  const perms = useSalesPerms(given);
  const day = today ?? todayText(new Date());
  const [form, setForm] = useState<ReturnForm>(() => emptyReturnForm(kind, day));
  const [note, setNote] = useState<Note | null>(null);
  const [limit, setLimit] = useState(LIST_ROWS);
  const side = sideOf(kind);
  const word = kind === 'c' ? 'العميل' : 'المورد';
  const parties = useMemo(() => partyList(doc, side).filter((p) => p && !p.arch), [doc, side]);
  const items = Array.isArray(doc.types) ? doc.types.filter((i) => i && typeof i === 'object') : [];
  const lines = validLines(doc, form);
  const total = returnTotal(lines);
  const write = perms.write !== false;

  const setLine = (index: number, patch: Partial<ReturnForm['lines'][number]>) => {
    const next = form.lines.slice();
    next[index] = { ...next[index], ...patch };
    setForm({ ...form, lines: next });
  };
  const save = () => {
    const error = returnError(doc, form);
    if (error) return setNote(badNote(error));
    const r = up(saveReturn(form));
    if (!r.ok) return setNote(r.msg ? badNote(r.msg) : null);
    setForm(emptyReturnForm(kind, day));
    setNote(okNote(returnSavedText(kind)));
  };
  const printValues = (): ReturnFormValues => ({
    kind: 'return',
    side: kind,
    party: String(partyById(doc, side, form.party)?.name ?? ''),
    date: form.date,
    lines: form.lines.map((l) => ({ item: String(items.find((i) => String(i.id) === l.item)?.name ?? ''), qty: l.qty, price: l.price })),
    note: form.note,
    total,
  });
  const past = previousReturns(doc, kind);

  return (
    <div className="qv-s-card qv-ret">
      <h3>{kind === 'c' ? 'مرتجع عميل' : 'مرتجع مورد'}</h3>
      <div className="qv-s-row">
        <select aria-label={'اختر ' + word} value={form.party} onChange={(e) => setForm({ ...form, party: e.target.value })}>
          <option value="">{'اختر ' + word}</option>
          {parties.map((p) => (
            <option key={p.id} value={String(p.id)}>
              {String(p.name ?? '')}
            </option>
          ))}
        </select>
        <input type="date" aria-label="التاريخ" value={form.date} onChange={(e) => setForm({ ...form, date: e.target.value })} />
      </div>
      <table className="qv-s-table qv-ret-lines">
        <tbody>
          {form.lines.map((l, i) => {
            const item = items.find((x) => String(x.id) === l.item);
            const unit = returnUnit(doc, item);
            return (
              <tr key={l.key} data-line={i}>
                <td>
                  <input className="qv-s-code" dir="ltr" placeholder="الكود" aria-label="الكود" value={l.code} onChange={(e) => setForm(typeReturnCode(doc, form, i, e.target.value))} />
                </td>
                <td className="qv-s-name">
                  <select aria-label="الصنف" value={l.item} onChange={(e) => setForm(chooseReturnItem(doc, form, i, e.target.value))}>
                    <option value="">الصنف</option>
                    {items.map((x) => (
                      <option key={x.id} value={String(x.id)}>
                        {String(x.name ?? '')}
                      </option>
                    ))}
                  </select>
                </td>
                <td>
                  <label className="qv-ret-qty">
                    <input
                      className="qv-s-num"
                      dir="ltr"
                      inputMode="decimal"
                      placeholder="الكمية"
                      aria-label="الكمية"
                      value={l.qty}
                      onChange={(e) => setLine(i, { qty: returnField(e.target.value) })}
                    />
                    {unit && <span className="qv-s-unit">{unit}</span>}
                  </label>
                </td>
                <td>
                  <input
                    className="qv-s-num"
                    dir="ltr"
                    inputMode="decimal"
                    placeholder="السعر"
                    aria-label="السعر"
                    readOnly={!perms.price}
                    title={perms.price ? undefined : 'غير مسموح بتعديل الأسعار'}
                    value={l.price}
                    onChange={(e) => setLine(i, { price: returnField(e.target.value) })}
                  />
                </td>
                <td>
                  {form.lines.length > 1 && (
                    <button type="button" aria-label="حذف البند" onClick={() => setForm({ ...form, lines: form.lines.filter((_, k) => k !== i) })}>
                      ✕
                    </button>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <div className="qv-s-row">
        <button
          type="button"
          className="qv-s-linkbtn"
          onClick={() => setForm({ ...form, lines: [...form.lines, emptyReturnLine(Math.max(0, ...form.lines.map((l) => l.key)) + 1)] })}
        >
          + صنف
        </button>
      </div>
      <input placeholder="ملاحظة (اختياري)" aria-label="ملاحظة (اختياري)" value={form.note} onChange={(e) => setForm({ ...form, note: e.target.value })} />
      <div className="qv-ret-total">
        <span>إجمالي المرتجع</span> <b className="qv-s-fig">{fig(total)}</b> ج.م
      </div>
      <div className="qv-s-hint">{kind === 'c' ? 'بيتخصم من حساب العميل وبترجع الكمية للمخزن.' : 'بيتخصم من حساب المورد وبتطلع الكمية من المخزن.'}</div>
      <div className="qv-s-row">
        {write && (
          <button type="button" className="qv-s-primary" disabled={!canPressSave(doc, form)} onClick={save}>
            حفظ المرتجع
          </button>
        )}
        <FormPrintButton values={printValues} />
      </div>
      <MessageLine note={note} />

      <h3>المرتجعات السابقة</h3>
      {past.length === 0 ? (
        <p className="qv-s-muted">لا توجد مرتجعات.</p>
      ) : (
        <ul className="qv-ret-list">
          {past.slice(0, limit).map((r) => (
            <li key={r.id}>
              <div className="qv-ret-head">
                <span>
                  {'مرتجع رقم ' + r.no + ' · ' + String(partyById(doc, side, r.pid)?.name ?? '') + ' · '}
                  <bdi>{String(r.date ?? '')}</bdi>
                </span>
                <b className="qv-s-fig">{fig(r.amount)}</b>
                {write && <TwoPressDelete onConfirm={() => up(deleteReturn(Number(r.id)))} />}
              </div>
              {(Array.isArray(r.items) ? r.items : []).map((l, k) => (
                <small key={k} className="qv-ret-item">
                  {String(l?.name ?? '') +
                    ': ' +
                    fig(l?.qty) +
                    (l && l.w ? ' (' + [l.w, l.l, l.h].filter((x) => x).join('×') + ')' : '') +
                    ' × ' +
                    fig(l?.price) +
                    ' = ' +
                    fig((Number(l?.qty) || 0) * (Number(l?.price) || 0))}
                </small>
              ))}
              {r.note && <small className="qv-ret-item">{String(r.note)}</small>}
            </li>
          ))}
        </ul>
      )}
      {past.length > limit && (
        <button type="button" className="qv-s-more" onClick={() => setLimit(limit + LIST_ROWS)}>
          {'عرض المزيد (' + (past.length - limit) + ')'}
        </button>
      )}
    </div>
  );
}

export const CustomerReturns = (props: ScreenProps & { perms?: Partial<SalesPerms>; today?: string }) => <ReturnScreen {...props} kind="c" />;
export const SupplierReturns = (props: ScreenProps & { perms?: Partial<SalesPerms>; today?: string }) => <ReturnScreen {...props} kind="s" />;
