// The `items` of a purchase, derived from its kept lines when it is saved. Kept apart and small:
// the store's price check reads it too, before any purchases screen has loaded.
import { roundHalfUp } from '../data/money';
import type { InvoiceLine } from '../data/records';
import { isUnitLine, isWidthLine, lineAmount, lineVolume, num } from '../sales/invoice';

/** One entry of a purchase's `items`: what stock, returns, the report and the card read. */
export interface PurchaseItem {
  name: string;
  unit: string;
  qty: number;
  price: number;
}

/**
 * The `items` entry of a kept line: unit lines and by-width lines count pieces at the amount per
 * piece; a dimensioned line counts cubic metres at the price per m³ after its discount.
 */
export function purchaseItem(line: InvoiceLine): PurchaseItem {
  const name = String(line.dens ?? '');
  if (isUnitLine(line) || isWidthLine(line)) {
    const qty = num(line.qty);
    return { name, unit: line.u ? String(line.u) : 'قطعة', qty, price: qty ? roundHalfUp(lineAmount(line) / qty, 2) : 0 };
  }
  return {
    name,
    unit: 'م³',
    qty: roundHalfUp(lineVolume(line), 3),
    price: roundHalfUp(num(line.price) * (1 - num(line.disc) / 100), 2),
  };
}

/** The `items` of a purchase with these lines: one entry per line with an amount. */
export function purchaseItems(lines: readonly InvoiceLine[]): PurchaseItem[] {
  return lines.filter((l) => l && lineAmount(l) > 0).map(purchaseItem);
}


/** What the store's check compares a purchase's stored `items` with. */
export function derivedPurchaseItems(rec: Record<string, unknown>): PurchaseItem[] {
  const lines = Array.isArray(rec.lines) ? (rec.lines as InvoiceLine[]) : [];
  return purchaseItems(lines);
}
