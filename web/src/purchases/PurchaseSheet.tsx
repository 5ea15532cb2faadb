// The printed purchase: the standard sheet's layout with the purchase's figures, under the
// factory's main logo (never a series logo).
import type { FactoryDoc } from '../data/types';
import { sheetLogoOf } from '../data/brand';
import { StandardSheetLayout } from '../sales/InvoiceSheet';
import { purchaseNoText, purchaseSheet } from './purchaseList';
import type { PurchaseRecord } from './purchases';

export function PurchaseSheet({ doc, p }: { doc: FactoryDoc; p: PurchaseRecord }) {
  const s = purchaseSheet(doc, p);
  const marks = { 'data-no': purchaseNoText(p), 'data-party': s.party.name, 'data-phone': s.party.phone, 'data-kind': 'purchase' };
  return <StandardSheetLayout sheet={s} doc={doc} logo={sheetLogoOf(doc, 'n', true)} marks={marks} />;
}
