// The delivery-note editor of the `velka` template: customer, lines per metre of width or per
// kilo at the customer's price, transport, down payment, profit and the summary.
import { useState } from 'react';
import { nextCustomerCode, takeIds, todayText } from '../data/document';
import { moneyText, wholePounds } from '../data/money';
import { custodians } from '../data/payment-methods';
import type { ScreenProps } from '../data/screen';
import type { Customer, Invoice, Series } from '../data/records';
import { customerBalance } from '../parties/ledger';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { PaymentPicker } from '../ui/PaymentPicker';
import { useSalesPerms, type SalesPerms } from '../ui/usePerms';
import { addCustomer, customerCode } from './customers';
import {
  blankDeliveryLine,
  buildDelivery,
  canSaveDelivery,
  deliveryDefaultPrice,
  deliveryFromInvoice,
  deliveryItem,
  deliveryItems,
  emptyDelivery,
  keptLine,
  saveDelivery,
  storeCustomerPrice,
  typeDeliveryCode,
  type DeliveryForm,
} from './delivery';
import { deliveryLineAmount, deliveryUnitPrice, invoiceNoText, nextInvoiceNo } from './invoice';
import { customerSuggestions, offersNewCustomer } from './invoiceForm';
import { priceText } from './items';
import { ProfitPanel } from './ProfitPanel';
import './sales.css';
import './invoice-editor.css';

export interface DeliveryEditorProps extends ScreenProps {
  series: Series;
  editing?: Invoice;
  perms?: Partial<SalesPerms>;
  today?: string;
  onSaved?: (id: number) => void;
  onClose?: () => void;
}

export function DeliveryEditor({ doc, up, series, editing, perms: given, today, onSaved, onClose }: DeliveryEditorProps) {
  const perms = useSalesPerms(given);
  const [form, setForm] = useState<DeliveryForm>(() => (editing ? deliveryFromInvoice(doc, editing) : emptyDelivery()));
  const [note, setNote] = useState<Note | null>(null);
  const day = today ?? todayText(new Date());
  const b = buildDelivery(doc, form, { series, today: day, editing });
  const customer = b.customer;
  const choosing = form.custId === undefined && form.name.trim() !== '';
  const options = deliveryItems(doc);
  const apply = (change: Parameters<typeof up>[0]) => {
    const r = up(change);
    setNote(r.ok ? null : badNote(r.msg));
    return r.ok;
  };
  const setLine = (i: number, patch: Partial<DeliveryForm['lines'][number]>) => {
    const lines = form.lines.slice();
    lines[i] = { ...lines[i], ...patch };
    setForm({ ...form, lines });
  };
  const choose = (c: Customer) => setForm({ ...form, custId: c.id, custCode: String(customerCode(doc, c)), name: String(c.name ?? '') });
  const addNew = () => {
    const name = form.name.trim();
    const c: Customer = { id: takeIds(doc, 1).ids[0], name, phone: '', code: nextCustomerCode(doc), tier: 4 };
    if (apply(addCustomer({ name, phone: '', opening: '', tier: 4 }))) choose(c);
  };
  const save = () => {
    const id = editing ? editing.id : takeIds(doc, 1).ids[0];
    const no = editing ? editing.no : nextInvoiceNo(doc, series, 'delivery');
    if (!apply(saveDelivery(form, { series, today: day, editingId: editing?.id }))) return;
    if (editing) {
      onSaved?.(id);
      onClose?.();
      return;
    }
    setForm(emptyDelivery());
    setNote(okNote('✓ تم حفظ الفاتورة ' + String(no).padStart(5, '0')));
    onSaved?.(id);
  };
  const kept = b.inv.lines.filter(keptLine);
  const write = perms.write !== false;

  return (
    <div className="qv-inv qv-dn">
      <div className="qv-inv-top">
        <h3 className="qv-inv-title">
          {'رقم إذن التسليم '}
          <span className="qv-s-fig">{invoiceNoText(b.inv)}</span>
        </h3>
      </div>
      <div className="qv-inv-party">
        <label>
          <span>كود العميل</span>
          <input aria-label="كود العميل" className="qv-s-code" dir="ltr" inputMode="numeric" value={form.custCode} onChange={(e) => setForm(typeDeliveryCode(doc, form, e.target.value))} />
        </label>
        <label className="qv-inv-name">
          <span>العميل (اكتب أول حروف الاسم)</span>
          <input
            aria-label="العميل"
            placeholder="اسم العميل"
            autoComplete="off"
            value={form.name}
            onChange={(e) => setForm({ ...form, custId: undefined, name: e.target.value })}
          />
        </label>
      </div>
      {choosing && (
        <div className="qv-inv-sugg" role="listbox" aria-label="اقتراحات العملاء">
          {customerSuggestions(doc, form.name).map((c) => (
            <button key={c.id} type="button" role="option" aria-selected={false} onClick={() => choose(c)}>
              {[String(customerCode(doc, c)), String(c.name ?? ''), ...(c.phone ? [String(c.phone)] : [])].join(' · ') + ' · متبقي عليه ' + moneyText(customerBalance(doc, c))}
            </button>
          ))}
          {offersNewCustomer(doc, form.name) && write && (
            <button type="button" className="qv-inv-newcust" onClick={addNew}>
              {'+ إضافة عميل جديد: ' + form.name.trim()}
            </button>
          )}
        </div>
      )}
      <div className="qv-s-scroll">
        <table className="qv-s-table qv-inv-lines qv-dn-lines">
          <tbody>
            {form.lines.map((l, i) => {
              const item = deliveryItem(doc, l.item);
              const kilo = item?.kilo === true;
              const rec = b.inv.lines[i];
              const def = deliveryDefaultPrice(customer, item);
              const shown = l.price === '' ? (item ? String(def) : '') : l.price;
              const was = perms.owner && l.price !== '' && def > 0 && Math.abs(Number(l.price) - def) > 0.001 ? def : undefined;
              const stored = customer?.prices?.[String(item?.id)];
              const offerStore = perms.price && customer && item && rec.price > 0 && rec.price !== stored;
              return (
                <tr key={l.key} data-line={i}>
                  <td>
                    <label>
                      <span>{kilo ? 'الكمية (كجم)' : 'العدد'}</span>
                      <input className="qv-s-num" dir="ltr" inputMode="decimal" aria-label={kilo ? 'الكمية (كجم)' : 'العدد'} value={l.qty} onChange={(e) => setLine(i, { qty: priceText(e.target.value) })} />
                    </label>
                  </td>
                  {!kilo && (
                    <>
                      <td>
                        <label>
                          <span>العرض</span>
                          <input className="qv-s-num" dir="ltr" inputMode="decimal" aria-label="العرض" value={l.w} onChange={(e) => setLine(i, { w: priceText(e.target.value) })} />
                        </label>
                      </td>
                      <td>
                        <label>
                          <span>الطول</span>
                          <input className="qv-s-num" dir="ltr" inputMode="decimal" aria-label="الطول" value={l.l} onChange={(e) => setLine(i, { l: priceText(e.target.value) })} />
                        </label>
                      </td>
                    </>
                  )}
                  <td className="qv-s-name">
                    <label>
                      <span>النوع</span>
                      <select aria-label="النوع" value={l.item} onChange={(e) => setLine(i, { item: e.target.value, price: '' })}>
                        <option value="" />
                        {options.map((x) => (
                          <option key={x.id} value={String(x.id)}>
                            {String(x.name ?? '') + (x.unit ? ' · ' + x.unit : '')}
                          </option>
                        ))}
                      </select>
                    </label>
                  </td>
                  <td>
                    <label title={was !== undefined ? 'السعر الأصلي ' + moneyText(was) : undefined}>
                      <span>{(kilo ? 'سعر الكيلو' : 'السعر') + (was !== undefined ? ' (كان ' + moneyText(was) + ')' : '')}</span>
                      <input
                        className="qv-s-num"
                        dir="ltr"
                        inputMode="decimal"
                        aria-label={kilo ? 'سعر الكيلو' : 'السعر'}
                        readOnly={!perms.price}
                        title={perms.price ? undefined : 'غير مسموح بتعديل الأسعار'}
                        value={shown}
                        onChange={(e) => setLine(i, { price: priceText(e.target.value) })}
                      />
                    </label>
                    {offerStore && (
                      <button
                        type="button"
                        className="qv-s-linkbtn"
                        onClick={() => apply(storeCustomerPrice(customer.id, Number(item.id), rec.price)) && setLine(i, { price: '' })}
                      >
                        {'💾 احفظ ' + moneyText(rec.price) + ' كسعر دائم لـ ' + String(customer.name ?? '') + ' لهذا الصنف'}
                      </button>
                    )}
                  </td>
                  <td className="qv-s-fig">{(kilo ? 'سعر الكيلو ' : 'سعر الوحدة ') + moneyText(wholePounds(deliveryUnitPrice(rec)))}</td>
                  <td className="qv-s-fig qv-inv-fig">{moneyText(deliveryLineAmount(rec))}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      <div>
        <button
          type="button"
          className="qv-s-linkbtn"
          onClick={() => setForm({ ...form, lines: [...form.lines, blankDeliveryLine(Math.max(0, ...form.lines.map((x) => x.key)) + 1)] })}
        >
          + إضافة بند
        </button>
      </div>
      <div className="qv-inv-money">
        <label>
          <span>نقل</span>
          <input aria-label="نقل" className="qv-s-num" dir="ltr" inputMode="decimal" placeholder="0" value={form.transport} onChange={(e) => setForm({ ...form, transport: priceText(e.target.value) })} />
        </label>
        <label>
          <span>تنزيل دفعة</span>
          <input aria-label="تنزيل دفعة" className="qv-s-num" dir="ltr" inputMode="decimal" placeholder="0" value={form.down} onChange={(e) => setForm({ ...form, down: priceText(e.target.value) })} />
        </label>
      </div>
      {b.paidNow > 0 && <PaymentPicker pick={form.pay} custodians={custodians(doc)} onChange={(pay) => setForm({ ...form, pay })} />}
      {perms.owner && doc.pp?.on !== false && kept.length > 0 && <ProfitPanel doc={doc} inv={{ lines: kept, disc: 0, tpl: 'velka' }} />}
      <div className="qv-inv-sum">
        {[
          ['إجمالي الفاتورة', b.total],
          ['رصيد سابق', b.inv.prev],
          ['تنزيل دفعة', b.paidNow],
        ].map(([label, v]) => (
          <div key={String(label)}>
            <span>{label}</span>
            <b>
              <bdi className="qv-s-fig">{moneyText(Number(v))}</bdi>
            </b>
          </div>
        ))}
        <div className="qv-inv-account">
          <span>إجمالي الحساب</span>
          <b>
            <bdi className="qv-s-fig">{moneyText(b.account)}</bdi> ج.م
          </b>
        </div>
      </div>
      <div className="qv-inv-actions">
        {write && (
          <button type="button" className="qv-s-primary qv-inv-save" disabled={!canSaveDelivery(b)} onClick={save}>
            {editing ? 'حفظ التعديلات' : 'حفظ'}
          </button>
        )}
        {editing && (
          <button type="button" className="qv-s-linkbtn" onClick={onClose}>
            إلغاء التعديل
          </button>
        )}
      </div>
      <MessageLine note={note} />
    </div>
  );
}
