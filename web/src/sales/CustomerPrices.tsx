// The customer's price panel under the `velka` template: his own price per item, items added or
// removed from here, and his opening balance, saved together.
import { useState } from 'react';
import { moneyText } from '../data/money';
import type { Customer } from '../data/records';
import type { FactoryDoc } from '../data/types';
import type { Apply } from '../parties/PartyRegister';
import { ConfirmPress } from '../ui/ConfirmPress';
import { MessageLine, okNote, type Note } from '../ui/MessageLine';
import type { SalesPerms } from '../ui/usePerms';
import { addPlainItem, removeItemById, saveCustomerPrices } from './delivery';
import { num } from './invoice';
import { priceText } from './items';

export function CustomerPrices({ doc, c, apply, perms }: { doc: FactoryDoc; c: Customer; apply: Apply; perms: SalesPerms }) {
  const stored = c.prices ?? {};
  const [typed, setTyped] = useState<Record<string, string>>(() =>
    Object.fromEntries(Object.entries(stored).map(([k, v]) => [k, typeof v === 'number' ? String(v) : ''])),
  );
  const [opening, setOpening] = useState(c.opening === undefined ? '' : String(c.opening));
  const [other, setOther] = useState('');
  const [note, setNote] = useState<Note | null>(null);
  const items = Array.isArray(doc.types) ? doc.types.filter((i) => i && typeof i === 'object') : [];
  const write = perms.write !== false;
  const name = String(c.name ?? '');
  return (
    <div className="qv-s-pane qv-cp">
      <b>{'💰 أسعار هذا العميل: ' + name}</b>
      <div className="qv-s-hint">
        اكتب سعر المتر لهذا العميل تحت كل صنف، ثم اضغط «حفظ الأسعار». عند عمل فاتورة له يظهر السعر تلقائياً. الخانة الفاضية = السعر العام من تبويب «الأسعار».
      </div>
      <div className="qv-cp-grid">
        {items.map((i) => {
          const id = String(i.id);
          const general = num(i.price);
          return (
            <label key={id} className="qv-cp-item">
              <span>
                {String(i.name ?? '') + (i.kilo ? ' (كجم)' : '')}
                {write && <ConfirmPress label="✕" armedLabel="تأكيد؟" onConfirm={() => apply(removeItemById(Number(i.id)))} />}
              </span>
              <input
                className="qv-s-num"
                dir="ltr"
                inputMode="decimal"
                placeholder={general ? 'العام ' + moneyText(general) : 'السعر'}
                readOnly={!perms.price}
                title={perms.price ? undefined : 'غير مسموح بتعديل الأسعار'}
                value={typed[id] ?? ''}
                onChange={(e) => setTyped({ ...typed, [id]: priceText(e.target.value) })}
              />
            </label>
          );
        })}
      </div>
      {write && (
        <div className="qv-s-row">
          <input placeholder="صنف آخر غير الموجود (اختياري)" value={other} onChange={(e) => setOther(e.target.value)} />
          <button type="button" disabled={!other.trim()} onClick={() => apply(addPlainItem(other)) && setOther('')}>
            + إضافة صنف
          </button>
        </div>
      )}
      <label className="qv-s-row">
        <span>رصيد افتتاحي (حسابه القديم قبل البرنامج)</span>
        <input className="qv-s-num" dir="ltr" inputMode="decimal" value={opening} readOnly={!write} onChange={(e) => setOpening(e.target.value)} />
      </label>
      {write && (
        <div className="qv-s-row">
          <button
            type="button"
            className="qv-s-primary"
            onClick={() => apply(saveCustomerPrices(c.id, typed, opening, perms.price), setNote) && setNote(okNote(' ✓ تم حفظ أسعار ' + name))}
          >
            حفظ الأسعار
          </button>
        </div>
      )}
      <MessageLine note={note} />
    </div>
  );
}
