// The printed purchase: the standard sheet's layout with the purchase's figures, under the
// factory's main logo (never a series logo).
import type { FactoryDoc } from '../data/types';
import { Caption, StandardSheetLayout } from '../sales/InvoiceSheet';
import { purchaseAsInvoice, purchaseNoText, purchaseSheet } from './purchaseList';
import type { PurchaseRecord } from './purchases';

export function PurchaseSheet({ doc, p }: { doc: FactoryDoc; p: PurchaseRecord }) {
  const s = purchaseSheet(doc, p);
  const logo = typeof doc.brand?.logo === 'string' ? doc.brand.logo : '';
  const marks = { 'data-no': purchaseNoText(p), 'data-party': s.party.name, 'data-phone': s.party.phone, 'data-kind': 'purchase' };
  return <StandardSheetLayout sheet={s} caption={<Caption doc={doc} inv={purchaseAsInvoice(p)} logo={logo} />} marks={marks} />;
}
