import { memo, Suspense, useMemo, useState, type ComponentType } from 'react';
import { codeDigits, monthText } from '../data/document';
import { moneyText } from '../data/money';
import type { ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { openTab } from '../ui/openTab';
import { WhyButton } from '../ui/WhyButton';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import {
  addCustomer,
  customerCode,
  customerCodeError,
  customerInvoices,
  isOverLimit,
  matchesSearch,
  saveCustomerData,
  saveDiscount,
  saveLimit,
  saveOpening,
  addCustomerBlocker,
} from './customers';
import { InvoiceList } from './InvoiceList';
import { INVOICE_SUB_SCREENS } from './InvoiceTabs';
import { factoryTemplate, invoiceTitle, isPaidRemainder, unpaidRemainder } from './invoice';
import { CustomerPrices } from './CustomerPrices';
import { TIER_DISPLAY_ORDER, TIER_NAMES, tierName } from './items';
import { customerBalance } from '../parties/ledger';
import { AmountPane, ArchiveDelete, PartyRegister, type Apply, type PaneProps, type RegisterKind } from '../parties/PartyRegister';
import type { PartyRecord } from '../parties/parties';
import type { Customer } from '../data/records';
import { StatementScreen } from './StatementScreen';
import { MonthlyDiscountList } from './MonthlyDiscounts';
import { CUSTOMER_SLOTS } from './customerSlots';
import { CustomerReturns } from './ReturnScreen';
import { QuotesScreen } from './QuotesScreen';
import { useSalesPerms, type SalesPerms } from '../ui/usePerms';
import './sales.css';

export { PAGE_ROWS } from '../parties/PartyRegister';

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
        if (addCustomerBlocker(name)) return;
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
      <WhyButton type="submit" className="qv-s-primary" why={addCustomerBlocker(name)}>
        إضافة
      </WhyButton>
    </form>
  );
}

function DataPane({ doc, c, apply, perms }: { doc: FactoryDoc; c: Customer; apply: Apply; perms: SalesPerms }) {
  const [code, setCode] = useState(String(customerCode(doc, c)));
  const [name, setName] = useState(String(c.name ?? ''));
  const [phone, setPhone] = useState(String(c.phone ?? ''));
  const [tier, setTier] = useState(c.tier ? String(c.tier) : '');
  const [note, setNote] = useState<Note | null>(null);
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
        <ArchiveDelete kind="customers" doc={doc} p={c as PartyRecord} apply={apply} perms={perms} />
        {perms.write !== false && (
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
        )}
      </div>
      <MessageLine note={note} />
    </div>
  );
}

function DiscountPane({ doc, c, apply, perms }: { doc: FactoryDoc; c: Customer; apply: Apply; perms: SalesPerms }) {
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
        {perms.write !== false && (
          <button
            type="button"
            className="qv-s-primary"
            disabled={locked}
            onClick={() => apply(saveDiscount(c.id, pct, type, monthText(new Date())), setNote) && setNote(okNote('✓ تم حفظ الخصم'))}
          >
            حفظ
          </button>
        )}
      </div>
      <div className="qv-s-hint">
        {type === 'month'
          ? 'ينزل في حسابه تلقائياً يوم 1 من كل شهر على مسحوبات الشهر اللي فات، وبيظهرلك إشعار مرة واحدة. تقدر تتراجع عنه'
          : 'تظهر تلقائياً في فاتورته الجديدة على الإجمالي وتقدر تعدلها'}
      </div>
      <MessageLine note={note} />
      <MonthlyDiscountList doc={doc} custId={c.id} act={(change, show) => apply(change, show)} mayUndo={perms.disc && perms.write !== false} />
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

const asCustomer = (p: PartyRecord) => p as unknown as Customer;

function CustomerLimit({ c, balance }: { c: Customer; balance: number }) {
  const limit = Number(c.limit) || 0;
  if (!(limit > 0)) return null;
  const over = isOverLimit(balance, limit);
  return (
    <small className={over ? 'qv-s-red' : ''}>
      {'حد '}
      <span className="qv-s-fig">{moneyText(limit)}</span>
      {over ? ' (متجاوز)' : ''}
    </small>
  );
}

function customerPanes({ doc, p, apply, perms }: PaneProps) {
  const c = asCustomer(p);
  // delivery notes price per customer: his card is his prices and his data
  if (factoryTemplate(doc) === 'velka') return [{ key: 'data', label: 'البيانات', render: () => <DataPane doc={doc} c={c} apply={apply} perms={perms} /> }];
  const panes = [
    { key: 'data', label: 'البيانات', render: () => <DataPane doc={doc} c={c} apply={apply} perms={perms} /> },
    { key: 'disc', label: 'الخصم' + (c.disc !== undefined ? ' ' + c.disc + '%' : ''), render: () => <DiscountPane doc={doc} c={c} apply={apply} perms={perms} /> },
    {
      key: 'opening',
      label: 'رصيد افتتاحي',
      render: () => (
        <AmountPane
          value={c.opening}
          perms={perms}
          hint="حسابه القديم عليه قبل استخدام البرنامج"
          done="✓ تم حفظ الرصيد الافتتاحي"
          save={(t, show) => apply(saveOpening(c.id, t), show)}
        />
      ),
    },
  ];
  if (perms.owner) {
    panes.push({
      key: 'limit',
      label: 'حد ائتماني' + (c.limit ? ' ' + moneyText(c.limit) : ''),
      render: () => (
        <AmountPane
          value={c.limit}
          perms={perms}
          hint="أقصى مبلغ يقدر يبقى عليه للمصنع. بتحدده انت بنفسك لكل عميل. لو الفاتورة هتعدّيه بيظهر تنبيه بس. اتركه فاضي أو صفر = بدون حد"
          done="✓ تم حفظ الحد الائتماني"
          save={(t, show) => apply(saveLimit(c.id, t), show)}
        />
      ),
    });
  }
  return panes;
}

/** The customers' side of the party register. */
/** An empty factory's first steps: items before customers, with a button to the items tab. */
function FirstSteps({ doc }: { doc: FactoryDoc }) {
  const hasItems = Array.isArray(doc.types) && doc.types.length > 0;
  return (
    <div className="qv-s-first">
      {hasItems ? (
        <p>ضيف أول عميل: اكتب اسمه وموبايله في الخانات اللي فوق ودوس «إضافة»، وبعدها اعمل له فاتورة من «فاتورة جديدة».</p>
      ) : (
        <>
          <p>ابدأ بإضافة الفئات والأصناف من تبويب الأصناف، وبعدها ضيف عملاءك هنا واعمل لهم فواتير.</p>
          <button type="button" className="qv-s-primary" onClick={() => openTab('الأصناف')}>
            روح لتبويب الأصناف
          </button>
        </>
      )}
    </div>
  );
}

export const CUSTOMER_REGISTER: RegisterKind = {
  kind: 'customers',
  empty: (doc) => <FirstSteps doc={doc} />,
  partnerWord: 'مورد',
  partnerTitle: 'المورد',
  AddForm,
  matches: (doc, p, q) => matchesSearch(doc, asCustomer(p), q),
  balance: (doc, p) => customerBalance(doc, p),
  code: (doc, p) => String(customerCode(doc, asCustomer(p))),
  nameLines: (doc, p, balance, perms) => (
    <>
      {perms.owner && <CustomerLimit c={asCustomer(p)} balance={balance} />}
      {factoryTemplate(doc) === 'velka' && <small>💰 اضغط لتحديد أسعار هذا العميل</small>}
    </>
  ),
  cells: (_doc, p) => <span className="qv-s-tier">{tierName(asCustomer(p).tier)}</span>,
  panes: customerPanes,
  after: ({ doc, p, apply, perms }) =>
    factoryTemplate(doc) === 'velka' ? (
      <CustomerPrices key={p.id} doc={doc} c={asCustomer(p)} apply={apply} perms={perms} />
    ) : (
      <InvoicesList doc={doc} c={asCustomer(p)} />
    ),
};

function ItemsReportSlot({ doc, up }: SubScreenProps) {
  const Report = CUSTOMER_SLOTS.itemsReport;
  return Report ? <Report doc={doc} up={up} /> : null;
}

const RegisterScreen = memo(function RegisterScreen({ doc, up, perms }: SubScreenProps) {
  return <PartyRegister reg={CUSTOMER_REGISTER} doc={doc} up={up} perms={perms} />;
});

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
  { key: 'returns', label: () => 'مرتجع عميل', Screen: ({ doc, up, perms }) => <CustomerReturns doc={doc} up={up} perms={perms} /> },
  { key: 'quotes', label: () => 'بيان بيع', Screen: ({ doc, up, perms }) => <QuotesScreen doc={doc} up={up} perms={perms} /> },
  { key: 'items', label: () => 'تقارير الأصناف', shown: () => !!CUSTOMER_SLOTS.itemsReport, Screen: ItemsReportSlot },
];

export function CustomersTab({ doc, up, perms: given }: ScreenProps & { perms?: Partial<SalesPerms> }) {
  const { price, disc, owner, write } = useSalesPerms(given);
  const perms = useMemo(() => ({ price, disc, owner, write }), [price, disc, owner, write]);
  const subs = SUB_SCREENS.filter((s) => !s.shown || s.shown(doc));
  const [key, setKey] = useState(subs[0]?.key);
  // Pressing the open invoice tab again starts a fresh invoice (after a save it shows the saved card).
  const [round, setRound] = useState(0);
  const current = subs.find((s) => s.key === key) ?? subs[0];
  const press = (s: (typeof subs)[number]) => {
    if (current === s && s.key.startsWith('inv-')) setRound((r) => r + 1);
    setKey(s.key);
  };
  return (
    <div className="qv-s-screen">
      <div className="qv-s-tabs qv-s-subs">
        {subs.map((s) => (
          <button key={s.key} type="button" className={current === s ? 'qv-s-primary' : ''} onClick={() => press(s)}>
            {s.label(doc)}
          </button>
        ))}
      </div>
      <Suspense fallback={null}>{current && <current.Screen key={current.key + ':' + round} doc={doc} up={up} perms={perms} go={setKey} />}</Suspense>
    </div>
  );
}
