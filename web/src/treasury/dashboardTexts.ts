// The summary panel's own texts in both languages, chosen by the interface language.
import type { CardId } from './dashboard';

export const CARD_TITLES: Readonly<Record<CardId, [string, string]>> = {
  sales: ['مبيعات الشهر', 'Monthly sales'],
  profit: ['صافي ربح الشهر', 'Net profit'],
  cash: ['رصيد الخزنة', 'Cashbox balance'],
  invValue: ['قيمة المخزون', 'Inventory value'],
  purchases: ['مشتريات الشهر', 'Monthly purchases'],
  expenses: ['المصروفات', 'Expenses'],
  top: ['أكبر فواتير البيع', 'Biggest sales invoices'],
  topPur: ['أكبر فواتير الشراء', 'Biggest purchase invoices'],
  byType: ['المبيعات بالصنف', 'Sales by item'],
  months: ['الأداء المالي - آخر 6 أشهر', 'Financial performance - last 6 months'],
  today: ['التحصيل اليوم والمخزون', 'Today collection and stock'],
  salesmen: ['أداء المندوبين', 'Salesmen performance'],
  debts: ['مديونية العملاء والموردين', 'Customer and supplier debt'],
  aging: ['أعمار الديون', 'Debt aging'],
};

const T = {
  head: ['ملخص الأداء', 'Performance summary'],
  preview: ['معاينة', 'Preview'],
  factoryData: ['بيانات المصنع', 'factory data'],
  month: ['شهر ', 'month '],
  afterCost: ['بعد التكلفة والمصروفات', 'after cost and expenses'],
  na: ['غير متاح', 'Not available'],
  noBuy: ['سعر الشراء غير مسجل لـ ', 'no purchase price for '],
  items: [' صنف', ' item(s)'],
  recorded: ['الحركة المسجلة', 'recorded movement'],
  atCost: ['بسعر الشراء', 'at cost'],
  fromSuppliers: ['من الموردين', 'from suppliers'],
  monthExpenses: ['مصروفات الشهر', 'this month'],
  no: ['رقم', 'No.'],
  customer: ['العميل', 'Customer'],
  supplier: ['المورد', 'Supplier'],
  date: ['التاريخ', 'Date'],
  total: ['الإجمالي', 'Total'],
  noInvoices: ['لا فواتير هذا الشهر', 'No invoices this month'],
  noPurchases: ['لا توجد فواتير شراء هذا الشهر', 'No purchase invoices this month'],
  todayCollection: ['تحصيل اليوم', "Today's collection"],
  stocked: ['أصناف لها رصيد', 'Items with stock'],
  noStock: ['لا يوجد رصيد مخزون مسجل', 'No stock recorded'],
  noSales: ['لا مبيعات هذا الشهر', 'No sales this month'],
  netSales: ['صافي المبيعات', 'Net sales'],
  purchases: ['المشتريات', 'Purchases'],
  outstanding: ['إجمالي المستحق', 'Total outstanding'],
  unpaid: ['فواتير آجلة غير مسددة', 'unpaid credit invoices'],
  count: ['عدد الفواتير', 'Invoices'],
  b0: ['0 - 30 يوم', '0 - 30 days'],
  b1: ['31 - 60 يوم', '31 - 60 days'],
  b2: ['61 - 90 يوم', '61 - 90 days'],
  b3: ['أكثر من 90 يوم', 'Over 90 days'],
  noUnpaid: ['لا توجد فواتير آجلة غير مسددة', 'No unpaid credit invoices'],
  noDate: ['بدون تاريخ: ', 'No date: '],
  allDebt: ['مديونية العملاء كلها (مع الأرصدة الافتتاحية والتسويات): ', 'All customer debt (incl. openings and adjustments): '],
  noSalesAt: ['لا مبيعات مسجلة', 'No sales recorded'],
  customerDebt: ['مديونية العملاء', 'Customer debt'],
  supplierDebt: ['مديونية الموردين', 'Supplier debt'],
  readFailed: ['تعذر قراءة بيانات المصنع', 'Could not read the factory data'],
  readFailedNote: [
    'الأرقام مش ظاهرة لأن القراءة فشلت. اضغط إعادة المحاولة، ولو فضلت فاشلة اعمل تحديث للصفحة.',
    'The figures are missing because the read failed. Press retry; if it keeps failing, reload the page.',
  ],
  retry: ['إعادة المحاولة', 'Retry'],
  cardsTitle: ['بطاقات لوحة التحكم', 'Dashboard cards'],
  cardsNote: ['شيل أو رجّع أي بطاقة من لوحة التحكم. الإعداد بيتحفظ لكل مصنع لوحده.', 'Show or hide any dashboard card. Saved for this factory.'],
  currency: ['ج.م', 'EGP'],
  tab: ['ملخص الأداء', 'Summary'],
} as const;

export type TextKey = keyof typeof T;

export function text(key: TextKey, en: boolean): string {
  return T[key][en ? 1 : 0];
}

export function cardTitle(id: CardId, en: boolean): string {
  return CARD_TITLES[id][en ? 1 : 0];
}

/** Whole pounds with separators, a no-break space and the currency. */
export function moneyFigure(x: number, en: boolean): string {
  const n = Math.round(Number.isFinite(x) ? x : 0) + 0;
  return n.toLocaleString('en-US') + '\u00a0' + text('currency', en);
}

export function countFigure(x: number): string {
  return Math.round(Number.isFinite(x) ? x : 0).toLocaleString('en-US');
}
