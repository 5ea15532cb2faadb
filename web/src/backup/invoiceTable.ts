// The invoice table as comma-separated text, for a spreadsheet.
import { plainMoneyText as amount } from '../data/money';
import type { FactoryDoc } from '../data/types';
import { amountPaid, invoiceTotals, num } from '../sales/invoice';

export const INVOICE_TABLE_HEADER = 'رقم,التاريخ,العميل,نوع,الحجم م3,خصم %,قيمة الخصم,قيمة الفاتورة,المدفوع,المتبقي';

/**
 * A field as the table can carry it unquoted: commas, quotes and line breaks become blanks, and
 * a text a spreadsheet would read as a formula gets an apostrophe in front.
 */
export function csvField(value: unknown): string {
  const text = String(value ?? '').replace(/[,"\r\n]/g, ' ');
  return /^[=+\-@]/.test(text) ? "'" + text : text;
}

export function invoiceTable(doc: FactoryDoc): string {
  const names = new Map<string, unknown>();
  for (const c of doc.customers) if (c && typeof c === 'object' && !names.has(String(c.id))) names.set(String(c.id), c.name);
  const out: string[] = [INVOICE_TABLE_HEADER];
  for (const inv of doc.invoices) {
    if (!inv || typeof inv !== 'object') continue;
    const t = invoiceTotals(inv);
    const paid = amountPaid(doc, inv);
    out.push(
      [
        csvField(inv.no),
        csvField(inv.date),
        csvField(names.get(String(inv.custId)) ?? ''),
        inv.cash ? 'نقدي' : 'آجل',
        amount(t.volume),
        amount(num(inv.disc)),
        amount(t.discountAmount),
        amount(t.total),
        amount(paid),
        amount(t.total - paid),
      ].join(','),
    );
  }
  return out.join('\n') + '\n';
}
