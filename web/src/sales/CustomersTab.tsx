import { memo, Suspense, useCallback, useMemo, useRef, useState, type ComponentType } from 'react';
import { codeDigits, monthText } from '../data/document';
import { moneyText } from '../data/money';
import type { Change, ScreenProps } from '../data/screen';
import type { FactoryDoc, Supplier } from '../data/types';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { TwoPressDelete } from '../ui/TwoPressDelete';
import {
  addCustomer,
  customerCode,
  customerCodeError,
  customerInvoices,
  deleteCustomer,
  hasMovements,
  isOverLimit,
  linkableSuppliers,
  linkSupplier,
  registerRows,
  saveCustomerData,
  saveDiscount,
  saveLimit,
  saveOpening,
  suggestedSupplier,
  toggleArchive,
  unlinkSupplier,
} from './customers';
import { InvoiceList } from './InvoiceList';
import { INVOICE_SUB_SCREENS } from './InvoiceTabs';
import { invoiceTitle, isPaidRemainder, PAID_TOLERANCE, unpaidRemainder } from './invoice';
import { TIER_DISPLAY_ORDER, TIER_NAMES, tierName } from './items';
import { customerBalance, linkedNet, linkedPartner } from '../parties/ledger';
import type { Customer } from '../data/records';
import { StatementScreen } from './StatementScreen';
import { useSalesPerms, type SalesPerms } from '../ui/usePerms';
import './sales.css';

/** Rows shown at a time; "عرض المزيد" adds as many again. */
export const PAGE_ROWS = 40;
/** From this many customers on, the register offers a search. */
const SEARCH_FROM = 13;

/** Hands a change to the store; a refusal is told under the control, or at the top when none is given. */
type Apply = (change: Change, show?: (note: Note | null) => void) => boolean;

const red = (x: number) => (x > PAID_TOLERANCE ? 'qv-s-red' : '');

function TierSelect({ value, onChange, disabled, allowNone }: { value: string; onChange: (v: string) => void; disabled: boolean; allowNone?: boolean }) {
  return (
    <select
      value={value}
      title="شريحة السعر"
      disabled={disabled}
      onChange={(e) => onChange(e.target.value)}
    >
      {allowNone && <option value="">-</option>}
      {TIER_DISPLAY_ORDER.map((t) => (
        <option key={t} value={String(t)}>
          {TIER_NAMES[t]}
        </option>
      ))}
    </select>
  );
}

function AddForm({ apply, perms }: { apply: Apply; perms: SalesPerms }) {
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [opening, setOpening] = useState('');
  const [tier, setTier] = useState('4');
  return (
    <form
      className="qv-s-card qv-s-form"
      onSubmit={(e) => {
        e.preventDefault();
        if (!name.trim()) return;
        if (apply(addCustomer({ name, phone, opening, tier: Number(tier) }))) {
          setName('');
          setPhone('');
          setOpening('');
          setTier('4');
        }
      }}
    >
      <input placeholder="اسم العميل" value={name} onChange={(e) => setName(e.target.value)} />
      <input placeholder="الموبايل" dir="ltr" value={phone} onChange={(e) => setPhone(e.target.value)} />
      <input placeholder="رصيد سابق" className="qv-s-num" dir="ltr" inputMode="decimal" value={opening} onChange={(e) => setOpening(e.target.value)} />
      <TierSelect value={tier} onChange={setTier} disabled={!perms.price} />
      <button type="submit" className="qv-s-primary" disabled={!name.trim()}>
        إضافة
      </button>
    </form>
  );
}

function LinkBox({ doc, c, apply }: { doc: FactoryDoc; c: Customer; apply: Apply }) {
  const [choice, setChoice] = useState('');
  const partner = linkedPartner(doc, 'customers', c) as Supplier | undefined;
  if (partner) {
    const net = linkedNet(doc, 'customers', c) ?? 0;
    return (
      <div className="qv-s-row qv-s-link">
        <span>
          {'مربوط بـ ' + 'مورد' + ': '}
          <b>{String(partner.name ?? '')}</b>
        </span>
        <span>
          {'الصافي '}
          <b className={'qv-s-fig ' + (net > PAID_TOLERANCE ? 'qv-s-red' : 'qv-s-green')}>{moneyText(net)}</b>
        </span>
        <button type="button" onClick={() => apply(unlinkSupplier(c.id))}>
          فك الربط
        </button>
      </div>
    );
  }
  const suggested = suggestedSupplier(doc, c);
  const options = linkableSuppliers(doc);
  return (
    <div className="qv-s-row qv-s-link">
      {suggested && (
        <button type="button" onClick={() => apply(linkSupplier(c.id, suggested.id))}>
          {'اقتراح: ربط بـ ' + 'مورد' + ' «' + String(suggested.name ?? '') + '»'}
        </button>
      )}
      <select value={choice} onChange={(e) => setChoice(e.target.value)}>
        <option value="">{'ربط بـ ' + 'مورد' + ' آخر...'}</option>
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
            if (apply(linkSupplier(c.id, Number(choice)))) setChoice('');
          }}
        >
          ربط
        </button>
      )}
    </div>
  );
}

type Pane = 'data' | 'disc' | 'opening' | 'limit';

function DataPane({ doc, c, apply, perms }: { doc: FactoryDoc; c: Customer; apply: Apply; perms: SalesPerms }) {
  const [code, setCode] = useState(String(customerCode(doc, c)));
  const [name, setName] = useState(String(c.name ?? ''));
  const [phone, setPhone] = useState(String(c.phone ?? ''));
  const [tier, setTier] = useState(c.tier ? String(c.tier) : '');
  const [note, setNote] = useState<Note | null>(null);
  const moves = hasMovements(doc, c.id);
  return (
    <div className="qv-s-pane">
      <div className="qv-s-row">
        <label>
          الكود
          <input className="qv-s-code" dir="ltr" inputMode="numeric" value={code} onChange={(e) => setCode(codeDigits(e.target.value))} />
        </label>
        <label>
          الاسم
          <input value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <label>
          الموبايل
          <input dir="ltr" value={phone} onChange={(e) => setPhone(e.target.value)} />
        </label>
        <TierSelect value={tier} onChange={setTier} disabled={!perms.price} allowNone={!tier} />
      </div>
      <div className="qv-s-row">
        <button type="button" title="إخفاء من القوائم" onClick={() => apply(toggleArchive(c.id))}>
          {c.arch ? 'استعادة' : 'أرشفة'}
        </button>
        {moves ? (
          <span className="qv-s-muted" title="لا يمكن الحذف لوجود حركات، استخدم الأرشفة">
            لا حذف
          </span>
        ) : (
          <TwoPressDelete onConfirm={() => apply(deleteCustomer(c.id))} />
        )}
        <button
          type="button"
          className="qv-s-primary"
          disabled={!name.trim()}
          onClick={() => {
            const error = customerCodeError(doc, c.id, code);
            if (error) return setNote(badNote(error));
            if (apply(saveCustomerData(c.id, { code, name, phone, tier }), setNote)) setNote(okNote('✓ تم الحفظ'));
          }}
        >
          حفظ
        </button>
      </div>
      <MessageLine note={note} />
    </div>
  );
}

function AmountPane(props: { value: unknown; hint: string; done: string; save: (text: string, show: (n: Note | null) => void) => boolean }) {
  const { value, hint, done, save } = props;
  const [text, setText] = useState(value === undefined || value === null ? '' : String(value));
  const [note, setNote] = useState<Note | null>(null);
  return (
    <div className="qv-s-pane">
      <div className="qv-s-row">
        <input className="qv-s-num" dir="ltr" inputMode="decimal" placeholder="0" value={text} onChange={(e) => setText(e.target.value)} />
        <button type="button" className="qv-s-primary" onClick={() => save(text, setNote) && setNote(okNote(done))}>
          حفظ
        </button>
      </div>
      <div className="qv-s-hint">{hint}</div>
      <MessageLine note={note} />
    </div>
  );
}

function DiscountPane({ c, apply, perms }: { c: Customer; apply: Apply; perms: SalesPerms }) {
  const [type, setType] = useState<'inv' | 'month'>(c.dtype === 'month' ? 'month' : 'inv');
  const [pct, setPct] = useState(c.disc === undefined ? '' : String(c.disc));
  const [note, setNote] = useState<Note | null>(null);
  const locked = !perms.disc;
  return (
    <div className="qv-s-pane">
      <div className="qv-s-row">
        <span className="qv-s-switch">
          <button type="button" className={type === 'inv' ? 'qv-s-primary' : ''} onClick={() => setType('inv')}>
            على الفاتورة
          </button>
          <button type="button" className={type === 'month' ? 'qv-s-primary' : ''} onClick={() => setType('month')}>
            شهري
          </button>
        </span>
        <input
          className="qv-s-num"
          dir="ltr"
          inputMode="decimal"
          placeholder="نسبة الخصم %"
          readOnly={locked}
          title={locked ? 'غير مسموح بتعديل الخصومات' : undefined}
          value={pct}
          onChange={(e) => setPct(e.target.value)}
        />
        <button
          type="button"
          className="qv-s-primary"
          disabled={locked}
          onClick={() => apply(saveDiscount(c.id, pct, type, monthText(new Date())), setNote) && setNote(okNote('✓ تم حفظ الخصم'))}
        >
          حفظ
        </button>
      </div>
      <div className="qv-s-hint">
        {type === 'month'
          ? 'ينزل في حسابه تلقائياً يوم 1 من كل شهر على مسحوبات الشهر اللي فات، وبيظهرلك إشعار مرة واحدة. تقدر تتراجع عنه'
          : 'تظهر تلقائياً في فاتورته الجديدة على الإجمالي وتقدر تعدلها'}
      </div>
      <MessageLine note={note} />
    </div>
  );
}

function InvoicesList({ doc, c }: { doc: FactoryDoc; c: Customer }) {
  const list = customerInvoices(doc, c.id);
  const [open, setOpen] = useState(doc.ui?.invOpen === true);
  if (!list.length) return null;
  return (
    <div className="qv-s-invs">
      <button type="button" onClick={() => setOpen(!open)}>
        {open ? 'إخفاء الفواتير' : 'الفواتير (' + list.length + ')'}
      </button>
      {open && (
        <ul>
          {list.map((inv) => {
            const rest = unpaidRemainder(doc, inv);
            return (
              <li key={inv.id}>
                <span>{invoiceTitle(doc, inv)}</span>
                <span className={isPaidRemainder(rest) ? '' : 'qv-s-red'}>
                  {'متبقي '}
                  <span className="qv-s-fig">{moneyText(rest)}</span>
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

function CustomerBody({ doc, c, apply, perms }: { doc: FactoryDoc; c: Customer; apply: Apply; perms: SalesPerms }) {
  const [pane, setPane] = useState<Pane>('data');
  const panes: [Pane, string][] = [
    ['data', 'البيانات'],
    ['disc', 'الخصم' + (c.disc !== undefined ? ' ' + c.disc + '%' : '')],
    ['opening', 'رصيد افتتاحي'],
  ];
  if (perms.owner) panes.push(['limit', 'حد ائتماني' + (c.limit ? ' ' + moneyText(c.limit) : '')]);
  return (
    <div className="qv-s-body">
      {!c.arch && <LinkBox doc={doc} c={c} apply={apply} />}
      <div className="qv-s-tabs">
        {panes.map(([key, label]) => (
          <button key={key} type="button" className={pane === key ? 'qv-s-primary' : ''} onClick={() => setPane(key)}>
            {label}
          </button>
        ))}
      </div>
      {pane === 'data' && <DataPane doc={doc} c={c} apply={apply} perms={perms} />}
      {pane === 'disc' && <DiscountPane c={c} apply={apply} perms={perms} />}
      {pane === 'opening' && (
        <AmountPane
          value={c.opening}
          hint="حسابه القديم عليه قبل استخدام البرنامج"
          done="✓ تم حفظ الرصيد الافتتاحي"
          save={(t, show) => apply(saveOpening(c.id, t), show)}
        />
      )}
      {pane === 'limit' && perms.owner && (
        <AmountPane
          value={c.limit}
          hint="أقصى مبلغ يقدر يبقى عليه للمصنع. بتحدده انت بنفسك لكل عميل. لو الفاتورة هتعدّيه بيظهر تنبيه بس. اتركه فاضي أو صفر = بدون حد"
          done="✓ تم حفظ الحد الائتماني"
          save={(t, show) => apply(saveLimit(c.id, t), show)}
        />
      )}
      <InvoicesList doc={doc} c={c} />
    </div>
  );
}

// While a search is typed the document stays the same, so rows already shown are not rebuilt.
const CustomerRow = memo(function CustomerRow(props: {
  doc: FactoryDoc;
  c: Customer;
  apply: Apply;
  perms: SalesPerms;
  open: boolean;
  onToggle: (id: number) => void;
}) {
  const { doc, c, apply, perms, open, onToggle } = props;
  const balance = customerBalance(doc, c);
  const partner = linkedPartner(doc, 'customers', c) as Supplier | undefined;
  const net = partner ? (linkedNet(doc, 'customers', c) ?? 0) : 0;
  const limit = Number(c.limit) || 0;
  const over = isOverLimit(balance, limit);
  return (
    <li className={open ? 'qv-s-cust qv-s-cust-open' : 'qv-s-cust'}>
      <div className="qv-s-cust-head">
        <span className="qv-s-quick">
          {!c.arch && !hasMovements(doc, c.id) && <TwoPressDelete short title="حذف العميل" onConfirm={() => apply(deleteCustomer(c.id))} />}
        </span>
        <button type="button" className="qv-s-cust-btn" aria-expanded={open} onClick={() => onToggle(c.id)}>
          <span className="qv-s-code-cell qv-s-fig">{customerCode(doc, c)}</span>
          <span className="qv-s-cust-name">
            <b>{String(c.name ?? '')}</b>
            {partner && (
              <small>
                {'صافي مع ' + 'المورد' + ' «' + String(partner.name ?? '') + '»: '}
                <span className="qv-s-fig">{moneyText(net)}</span>
              </small>
            )}
            {perms.owner && limit > 0 && (
              <small className={over ? 'qv-s-red' : ''}>
                {'حد '}
                <span className="qv-s-fig">{moneyText(limit)}</span>
                {over ? ' (متجاوز)' : ''}
              </small>
            )}
          </span>
          <span className="qv-s-tier">{tierName(c.tier)}</span>
          <span className="qv-s-bal">
            <small>الرصيد الحالي</small>
            <b className={red(balance)}>
              <span className="qv-s-fig">{moneyText(balance)}</span> ج.م
            </b>
          </span>
        </button>
      </div>
      {open && <CustomerBody key={c.id} doc={doc} c={c} apply={apply} perms={perms} />}
    </li>
  );
});

function Register({ doc, apply, perms }: { doc: FactoryDoc; apply: Apply; perms: SalesPerms }) {
  const all = doc.customers;
  const [archived, setArchived] = useState(false);
  const [query, setQuery] = useState('');
  const [limit, setLimit] = useState(PAGE_ROWS);
  const [openId, setOpenId] = useState<number | null>(null);
  const archivedCount = useMemo(() => (Array.isArray(all) ? all.filter((c) => c && c.arch).length : 0), [all]);
  const searchable = Array.isArray(all) && all.length >= SEARCH_FROM;
  const q = searchable ? query : '';
  const rows = useMemo(() => registerRows(doc, archived, q), [doc, archived, q]);
  const toggle = useCallback((id: number) => setOpenId((cur) => (cur === id ? null : id)), []);
  const shownRows = rows.slice(0, limit);
  return (
    <div className="qv-s-register">
      <AddForm apply={apply} perms={perms} />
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
      <ul className="qv-s-custs">
        {shownRows.map((c) => (
          <CustomerRow
            key={c.id}
            doc={doc}
            c={c}
            apply={apply}
            perms={perms}
            open={openId === c.id}
            onToggle={toggle}
          />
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

interface SubScreenProps extends ScreenProps {
  perms: SalesPerms;
  /** switches to the sub-screen of this key */
  go: (key: string) => void;
}

interface SubScreen {
  key: string;
  label: (doc: FactoryDoc) => string;
  /** left out of the row when it answers false (a hidden invoice tab) */
  shown?: (doc: FactoryDoc) => boolean;
  Screen: ComponentType<SubScreenProps>;
}

function RegisterScreen({ doc, up, perms }: SubScreenProps) {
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
      <Register doc={doc} apply={apply} perms={perms} />
    </>
  );
}

/**
 * The sub-screens of the customers tab in their fixed order: the register, the invoice tabs, the
 * previous invoices, the statement, returns, sales statements, item reports. One line each, and
 * only screens that exist.
 */
const SUB_SCREENS: SubScreen[] = [
  { key: 'add', label: () => 'إضافة عميل', Screen: RegisterScreen },
  ...INVOICE_SUB_SCREENS,
  { key: 'invoices', label: () => 'الفواتير السابقة', Screen: InvoiceList },
  { key: 'statement', label: () => 'كشف حساب العميل', Screen: StatementScreen },
];

export function CustomersTab({ doc, up, perms: given }: ScreenProps & { perms?: Partial<SalesPerms> }) {
  const { price, disc, owner } = useSalesPerms(given);
  const perms = useMemo(() => ({ price, disc, owner }), [price, disc, owner]);
  const subs = SUB_SCREENS.filter((s) => !s.shown || s.shown(doc));
  const [key, setKey] = useState(subs[0]?.key);
  const current = subs.find((s) => s.key === key) ?? subs[0];
  return (
    <div className="qv-s-screen">
      <div className="qv-s-tabs qv-s-subs">
        {subs.map((s) => (
          <button key={s.key} type="button" className={current === s ? 'qv-s-primary' : ''} onClick={() => setKey(s.key)}>
            {s.label(doc)}
          </button>
        ))}
      </div>
      <Suspense fallback={null}>{current && <current.Screen doc={doc} up={up} perms={perms} go={setKey} />}</Suspense>
    </div>
  );
}
