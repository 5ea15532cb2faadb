// The purchase editor: the invoice editor's supplier form. Its figures and its save are the
// purchase's own, built here.
import type { EditorKind } from '../sales/InvoiceEditor';
import { addSupplier, buildPurchase, canSavePurchase, savePurchase } from './purchases';

export const PURCHASE_EDITOR: EditorKind = {
  side: 'suppliers',
  draft: 'purchase',
  figures: (doc, form, today) => {
    const b = buildPurchase(doc, form, today);
    return {
      total: b.totals.total,
      volume: b.totals.volume,
      prev: Number(b.rec.prev) || 0,
      paidNow: b.paidNow,
      account: b.account,
      party: b.supplier,
      savable: canSavePurchase(doc, form, b),
    };
  },
  save: savePurchase,
  addParty: (name) => addSupplier({ name, phone: '', opening: '' }),
};
