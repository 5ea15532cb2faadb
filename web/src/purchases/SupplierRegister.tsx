// The suppliers' side of the party register: the add form, the row's phone and opening, the
// panes, and under them the supplier's history with the quick-entry row.
import { useState } from 'react';
import { todayText } from '../data/document';
import { moneyText } from '../data/money';
import { CASH_PICK, custodians, type PaymentPick } from '../data/payment-methods';
import { matchesQuery } from '../data/search';
import { supplierBalance } from '../parties/ledger';
import { AmountPane, ArchiveDelete, type Apply, type PaneProps, type RegisterKind } from '../parties/PartyRegister';
import { saveOpening } from '../parties/parties';
import { MessageLine, okNote, type Note } from '../ui/MessageLine';
import { PaymentPicker } from '../ui/PaymentPicker';
import { TwoPressDelete } from '../ui/TwoPressDelete';
import type { SalesPerms } from '../ui/usePerms';
import {
  addPayout,
  addSupplier,
  deletePurchase,
  historyTitle,
  purchaseRest,
  quickPurchase,
  saveSupplierData,
  supplierHistory,
  type HistoryEntry,
} from './purchases';
import './purchases.css';

/** History entries shown at a time; "عرض المزيد" adds as many again. */
export const HISTORY_ROWS = 40;

const fig = (x: unknown) => moneyText(Number(x) || 0);

function AddSupplierForm({ apply }: { apply: Apply; perms: SalesPerms }) {
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [opening, setOpening] = useState('');
  return (
    <form
      className="qv-s-card qv-s-form"
      onSubmit={(e) => {
        e.preventDefault();
        if (!name.trim()) return;
        if (apply(addSupplier({ name, phone, opening }))) {
          setName('');
          setPhone('');
          setOpening('');
        }
      }}
    >
      <input placeholder="اسم المورد" value={name} onChange={(e) => setName(e.target.value)} />
      <input placeholder="الموبايل" dir="ltr" value={phone} onChange={(e) => setPhone(e.target.value)} />
      <input placeholder="رصيد سابق" className="qv-s-num" dir="ltr" inputMode="decimal" value={opening} onChange={(e) => setOpening(e.target.value)} />
      <button type="submit" className="qv-s-primary" disabled={!name.trim()}>
        إضافة
      </button>
    </form>
  );
}

function DataPane({ doc, p, apply, perms }: PaneProps) {
  const [name, setName] = useState(String(p.name ?? ''));
  const [phone, setPhone] = useState(String(p.phone ?? ''));
  const [note, setNote] = useState<Note | null>(null);
  const write = perms.write !== false;
  return (
    <div className="qv-s-pane">
      <div className="qv-s-row">
        <label>
          الاسم
          <input value={name} readOnly={!write} onChange={(e) => setName(e.target.value)} />
        </label>
        <label>
          الموبايل
          <input dir="ltr" value={phone} readOnly={!write} onChange={(e) => setPhone(e.target.value)} />
        </label>
      </div>
      <div className="qv-s-row">
        <ArchiveDelete kind="suppliers" doc={doc} p={p} apply={apply} perms={perms} />
        {write && (
          <button
            type="button"
            className="qv-s-primary"
            disabled={!name.trim()}
            onClick={() => apply(saveSupplierData(p.id, { name, phone }), setNote) && setNote(okNote('✓ تم الحفظ'))}
          >
            حفظ
          </button>
        )}
      </div>
      <MessageLine note={note} />
    </div>
  );
}

function HistoryLine({ entry, apply, write }: { entry: HistoryEntry; apply: Apply; write: boolean }) {
  if (entry.kind !== 'purchase') {
    return (
      <li className="qv-sp-h qv-sp-pay">
        <span>
          {'دفعنا له ('}
          <bdi>{String(entry.rec.date ?? '')}</bdi>
          {')'}
        </span>
        <b className="qv-s-green qv-s-fig">{fig(entry.rec.amount)}</b>
      </li>
    );
  }
  const p = entry.rec;
  const paid = Number(p.paid) || 0;
  return (
    <li className="qv-sp-h">
      <div className="qv-sp-hhead">
        <span>
          <b>{historyTitle(p)}</b>
          {' ('}
          <bdi>{String(p.date ?? '')}</bdi>
          {')'}
        </span>
        <b className="qv-s-fig">{fig(p.amount)}</b>
        {write && <TwoPressDelete onConfirm={() => apply(deletePurchase(Number(p.id)))} />}
      </div>
      {Array.isArray(p.items) &&
        p.items.map((i, k) => (
          <small key={k} className="qv-sp-item">
            {String(i?.name ?? '') + ': ' + fig(i?.qty) + ' ' + String(i?.unit ?? '') + ' × ' + fig(i?.price) + ' = ' + fig((Number(i?.qty) || 0) * (Number(i?.price) || 0))}
          </small>
        ))}
      {paid > 0 && <small className="qv-sp-item">{'مدفوع عند الاستلام ' + fig(paid) + ' · المتبقي ' + fig(purchaseRest(p))}</small>}
    </li>
  );
}

function QuickEntry({ doc, p, apply }: PaneProps) {
  const [amount, setAmount] = useState('');
  const [text, setText] = useState('');
  const [pick, setPick] = useState<PaymentPick>(CASH_PICK);
  const [note, setNote] = useState<Note | null>(null);
  const today = todayText(new Date());
  const buy = () => {
    const change = quickPurchase(p.id, amount, text, today);
    if (change && apply(change, setNote)) {
      setAmount('');
      setText('');
    }
  };
  const pay = () => {
    const change = addPayout(p.id, amount, pick, today);
    if (change && apply(change, setNote)) {
      setAmount('');
      setPick(CASH_PICK);
    }
  };
  return (
    <div className="qv-s-pane qv-sp-quick">
      <div className="qv-s-row">
        <input className="qv-s-num" dir="ltr" inputMode="decimal" placeholder="المبلغ" aria-label="المبلغ" value={amount} onChange={(e) => setAmount(e.target.value)} />
        <input placeholder="بيان" aria-label="بيان" value={text} onChange={(e) => setText(e.target.value)} />
        <button type="button" onClick={buy}>
          تسجيل مشتريات
        </button>
        <button type="button" className="qv-s-primary" onClick={pay}>
          سداد من الخزنة
        </button>
      </div>
      <PaymentPicker pick={pick} onChange={setPick} custodians={custodians(doc)} />
      <MessageLine note={note} />
    </div>
  );
}

function History(props: PaneProps) {
  const { doc, p, apply, perms } = props;
  const [limit, setLimit] = useState(HISTORY_ROWS);
  const entries = supplierHistory(doc, p.id);
  const write = perms.write !== false;
  const [note, setNote] = useState<Note | null>(null);
  // a refused delete is told under the history, next to the line that asked
  const applyHere: Apply = (change) => apply(change, setNote);
  return (
    <div className="qv-sp-history">
      {entries.length > 0 && (
        <ul className="qv-sp-list">
          {entries.slice(0, limit).map((e) => (
            <HistoryLine key={e.kind + e.rec.id} entry={e} apply={applyHere} write={write} />
          ))}
        </ul>
      )}
      {entries.length > limit && (
        <button type="button" className="qv-s-more" onClick={() => setLimit(limit + HISTORY_ROWS)}>
          {'عرض المزيد (' + (entries.length - limit) + ')'}
        </button>
      )}
      <MessageLine note={note} />
      {write && <QuickEntry {...props} />}
    </div>
  );
}

export const SUPPLIER_REGISTER: RegisterKind = {
  kind: 'suppliers',
  partnerWord: 'عميل',
  partnerTitle: 'العميل',
  rowClass: 'qv-sp-row',
  AddForm: AddSupplierForm,
  matches: (_doc, p, q) => matchesQuery(String(p.name ?? ''), q) || matchesQuery(String(p.phone ?? ''), q),
  balance: (doc, p) => supplierBalance(doc, p),
  cells: (_doc, p) => (
    <>
      <span className="qv-s-fig qv-sp-phone">{String(p.phone ?? '')}</span>
      <span className="qv-s-bal">
        <small>الرصيد الافتتاحي</small>
        <span className="qv-s-fig">{fig(p.opening)}</span>
      </span>
    </>
  ),
  panes: (props) => [
    { key: 'data', label: 'البيانات', render: () => <DataPane key={props.p.id} {...props} /> },
    {
      key: 'opening',
      label: 'رصيد افتتاحي',
      render: () => (
        <AmountPane
          value={props.p.opening}
          perms={props.perms}
          hint="المستحق له قبل استخدام البرنامج"
          done="✓ تم حفظ الرصيد الافتتاحي"
          save={(t, show) => props.apply(saveOpening('suppliers', props.p.id, t), show)}
        />
      ),
    },
  ],
  after: (props) => <History {...props} />,
};

