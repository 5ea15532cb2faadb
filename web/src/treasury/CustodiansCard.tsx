// Settings: "المسؤولون عن الخزنة" (the custodian names) and, right after it, this device's
// opening balances per custodian and method.
import { useState } from 'react';
import { moneyText } from '../data/money';
import { custodians } from '../data/payment-methods';
import type { ScreenProps } from '../data/screen';
import { badNote, MessageLine, type Note } from '../ui/MessageLine';
import { addCustodian, deleteCustodian, renameCustodian, type CustodianEdit } from './custodians';
import { getOpenings, putOpenings } from './openingStore';
import { OPENING_METHODS, openingColumnTotal, openingGrandTotal, openingRowTotal, openingValue, renameOpenings, setOpening, listedOpenings, type OpeningMethod } from './openings';
import { useOpenings } from './useOpenings';
import './treasury.css';

type Show = (n: Note | null) => void;

interface NameRowProps {
  name: string;
  /** answers false when the rename did nothing, so the box shows the name again */
  onRename: (from: string, typed: string, show: Show) => boolean;
  onDelete: (name: string, show: Show) => void;
}

function NameRow({ name, onRename, onDelete }: NameRowProps) {
  const [text, setText] = useState(name);
  const [note, setNote] = useState<Note | null>(null);
  return (
    <div>
      <input
        aria-label={'اسم ' + name}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onBlur={() => {
          if (!onRename(name, text, setNote)) setText((t) => (t.trim() === '' || t.trim() === name ? name : t));
        }}
      />
      <button type="button" className="qv-t-icon" title="حذف" onClick={() => onDelete(name, setNote)}>
        🗑
      </button>
      <MessageLine note={note} />
    </div>
  );
}

export function CustodiansCard({ doc, up }: ScreenProps) {
  const names = custodians(doc);
  const [fresh, setFresh] = useState('');
  const [note, setNote] = useState<Note | null>(null);
  const run = (edit: CustodianEdit, show: Show): boolean => {
    if (!edit) {
      show(null);
      return false;
    }
    if ('refused' in edit) {
      show(badNote(edit.refused));
      return false;
    }
    const r = up(edit.change);
    show(r.ok ? null : badNote(r.msg));
    return r.ok;
  };
  const onRename = (from: string, typed: string, show: Show) => {
    const done = run(renameCustodian(doc, from, typed), show);
    // this device's opening values go with the name, so the cash on hand stays what it was
    if (done) putOpenings(renameOpenings(getOpenings(), from, typed.trim()));
    return done;
  };
  const onDelete = (name: string, show: Show) => void run(deleteCustodian(doc, name, listedOpenings(getOpenings(), names)), show);
  return (
    <section className="qv-t-card" aria-label="المسؤولون عن الخزنة">
      <h3>المسؤولون عن الخزنة</h3>
      <div className="qv-t-names">
        {names.map((n) => (
          // keyed by name: a renamed row starts again from its new name
          <NameRow key={n} name={n} onRename={onRename} onDelete={onDelete} />
        ))}
        <div>
          <input value={fresh} placeholder="اسم جديد" aria-label="اسم جديد" onChange={(e) => setFresh(e.target.value)} />
          <button
            type="button"
            className="qv-t-icon"
            disabled={!fresh.trim()}
            onClick={() => {
              if (run(addCustodian(doc, fresh), setNote)) setFresh('');
            }}
          >
            +
          </button>
          <MessageLine note={note} />
        </div>
      </div>
    </section>
  );
}

const OPENING_LABELS: Record<OpeningMethod, string> = { cash: 'نقدية', kash: 'كاش', instapay: 'إنستا باي', cheque: 'شيك' };

function OpeningBox({ name, method, stored }: { name: string; method: OpeningMethod; stored: number | undefined }) {
  // What is typed stays in the box ("-", "1."), while the value it reads as is stored at once.
  const [typed, setTyped] = useState<string | null>(null);
  const shown = typed ?? (stored === undefined ? '' : String(stored));
  return (
    <input
      inputMode="decimal"
      dir="ltr"
      placeholder="0"
      aria-label={OPENING_LABELS[method] + ' ' + name}
      value={shown}
      onChange={(e) => {
        setTyped(e.target.value);
        putOpenings(setOpening(getOpenings(), name, method, openingValue(e.target.value)));
      }}
      onBlur={() => setTyped(null)}
    />
  );
}

export function OpeningBalancesCard({ doc }: ScreenProps) {
  const names = custodians(doc);
  const openings = listedOpenings(useOpenings(), names);
  return (
    <section className="qv-t-card" aria-label="الرصيد الافتتاحي">
      <div className="qv-s-scroll">
        <table className="qv-t-openings">
          <thead>
            <tr>
              <th colSpan={2}>الرصيد الافتتاحي</th>
              {OPENING_METHODS.map((m) => (
                <th key={m}>{OPENING_LABELS[m]}</th>
              ))}
              <th>الإجمالي</th>
            </tr>
          </thead>
          <tbody>
            <tr className="qv-t-totals">
              <td colSpan={2} className="qv-t-name">
                الإجمالي
              </td>
              {OPENING_METHODS.map((m) => (
                <td key={m} dir="ltr">{moneyText(openingColumnTotal(openings, m))}</td>
              ))}
              <td dir="ltr">{moneyText(openingGrandTotal(openings))}</td>
            </tr>
            {names.map((n) => (
              <tr key={n}>
                <td colSpan={2} className="qv-t-name">
                  {n}
                </td>
                {OPENING_METHODS.map((m) => (
                  <td key={m}>
                    <OpeningBox name={n} method={m} stored={openings.get(n)?.[m]} />
                  </td>
                ))}
                <td dir="ltr">{moneyText(openingRowTotal(openings.get(n)))}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
