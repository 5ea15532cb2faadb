// "الموردين": the supplier register, the purchase editor, the previous purchases, the supplier's
// statement, returns and the items report, one sub-screen at a time. Changing sub-screen forgets
// the open purchase; a saved purchase opens in the list.
import { Suspense, useMemo, useState } from 'react';
import type { ScreenProps } from '../data/screen';
import { PartyRegister } from '../parties/PartyRegister';
import { InvoiceEditor } from '../sales/InvoiceEditor';
import { SupplierReturns } from '../sales/ReturnScreen';
import { StatementScreen } from '../sales/StatementScreen';
import { useSalesPerms, type SalesPerms } from '../ui/usePerms';
import { SuppliersItemsReport } from './ItemsReport';
import { PURCHASE_EDITOR } from './purchaseEditor';
import { PurchaseList } from './PurchaseList';
import { SUPPLIER_REGISTER } from './SupplierRegister';
import '../sales/sales.css';
import './purchases.css';

interface Sub {
  key: string;
  label: string;
}

const SUBS: Sub[] = [
  { key: 'add', label: 'إضافة مورد' },
  { key: 'new', label: 'فاتورة جديدة' },
  { key: 'list', label: 'الفواتير السابقة' },
  { key: 'stmt', label: 'كشف حساب المورد' },
  { key: 'ret', label: 'مرتجع مورد' },
  { key: 'items', label: 'تقارير الأصناف' },
];

export function SuppliersTab({ doc, up, perms: given, today }: ScreenProps & { perms?: Partial<SalesPerms>; today?: string }) {
  const { price, disc, owner, write } = useSalesPerms(given);
  const perms = useMemo(() => ({ price, disc, owner, write }), [price, disc, owner, write]);
  const [key, setKey] = useState('add');
  const [openId, setOpenId] = useState<number | null>(null);
  const subs = SUBS;
  const go = (k: string) => {
    setKey(k);
    setOpenId(null);
  };
  return (
    <div className="qv-s-screen">
      <div className="qv-s-tabs qv-s-subs">
        {subs.map((s) => (
          <button key={s.key} type="button" className={key === s.key ? 'qv-s-primary' : ''} onClick={() => go(s.key)}>
            {s.label}
          </button>
        ))}
      </div>
      <Suspense fallback={null}>
        {key === 'add' && <PartyRegister reg={SUPPLIER_REGISTER} doc={doc} up={up} perms={perms} />}
        {key === 'new' && (
          <InvoiceEditor
            doc={doc}
            up={up}
            series="n"
            kind={PURCHASE_EDITOR}
            perms={perms}
            today={today}
            onSaved={(id) => {
              setKey('list');
              setOpenId(id);
            }}
          />
        )}
        {key === 'list' && <PurchaseList doc={doc} up={up} perms={perms} openId={openId} onOpen={setOpenId} />}
        {key === 'stmt' && <StatementScreen doc={doc} up={up} side="suppliers" />}
        {key === 'ret' && <SupplierReturns doc={doc} up={up} perms={perms} today={today} />}
        {key === 'items' && <SuppliersItemsReport doc={doc} up={up} />}
      </Suspense>
    </div>
  );
}
