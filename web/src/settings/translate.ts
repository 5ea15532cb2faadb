// The English wording of an Arabic text on the page: the phrase table by the exact trimmed text,
// then the number patterns, the patterns with variable parts, the prefix labels; compound
// texts piece by piece; Arabic-Indic digits and month names at the end. Pure and memoised.
import { PHRASES as TABLE } from './phrases';
import { BUILT_IN_THEMES } from './themes';

/** The table with the built-in themes' names, which are ours in Arabic and theirs in English. */
const PHRASES: Readonly<Record<string, string>> = Object.assign(Object.create(null) as Record<string, string>, TABLE, Object.fromEntries(BUILT_IN_THEMES.filter((t) => t.en).map((t) => [t.name, t.en as string])));

const ARABIC = /[\u0600-\u06FF]/;
const MARKS = /[\u200E\u200F]/g;

/** Arabic patterns ("$" a variable part) with their English, in the order they are tried. */
const PATTERNS: readonly [string, string][] = [
  // A pattern whose fixed start extends another's goes before it: "فاتورة رقم $" before "فاتورة $".
  ['فاتورة رقم $', 'Invoice no. $'],
  ['عملاء لم يدفعوا منذ أكثر من 7 أيام ($)', 'Customers who have not paid for more than 7 days ($)'],
  ['فاتورة مورد$', 'Supplier invoice$'],
  ['فواتير رقمها كان مستخدم فاتخذت رقم جديد (القديم ← الجديد): $', 'Invoices whose number was already used got a new number (old → new): $'],
  ['الفواتير ($)', 'Invoices ($)'],
  ['فاتورة $', 'Invoice $'],
  ['متبقي $', 'Remaining $'],
  ['حد ائتماني $', 'Credit limit $'],
  ['حد $ (متجاوز)', 'Limit $ (exceeded)'],
  ['حد $', 'Limit $'],
  [
    '⚠ تنبيه: حساب العميل بعد الفاتورة $ ج.م وده أكتر من حده الائتماني $ ج.م (زيادة $ ج.م). تقدر تكمل لو انت قررت.',
    "⚠ Warning: the customer's account after this invoice is $ EGP, above the credit limit of $ EGP (over by $ EGP). You can continue if you decide to.",
  ],
  ['تأكيد الاستيراد ($)', 'Confirm import ($)'],
  ['إذن تسليم رقم $', 'Delivery note no. $'],
  ['$ فاتورة', '$ invoices'],
  ['$ عميل', '$ customers'],
  ['$ مورد', '$ suppliers'],
  ['خصم %$: $', 'Discount %$: $'],
  ['خصم %$', 'Discount %$'],
  ['· شيك رقم $', '· cheque no. $'],
  ['شيك رقم $', 'Cheque no. $'],
  ['% عن $', '% of $'],
  ['*إجمالي الحساب: $', '*Account total: $'],
  ['*الرصيد الحالي: $', '*Current balance: $'],
  ['. تم تخطي $', '. Skipped $'],
  ['| الرصيد $', '| Balance $'],
  ['إجمالي الحجم: $', 'Total volume: $'],
  ['إجمالي الفاتورة: $', 'Invoice total: $'],
  ['التاريخ: $', 'Date: $'],
  ['السيد: $', 'Mr.: $'],
  ['العميل: $', 'Customer: $'],
  ['المؤرشفين ($', 'Archived ($'],
  ['بتاريخ $', 'on $'],
  ['تنزيل دفعة: $', 'Down payment: $'],
  ['حركات خزنة $', 'Cashbox entries $'],
  ['حساب سابق: $', 'Previous balance: $'],
  ['خصم شهري $', 'Monthly discount $'],
  ['خصم \u200F%$', 'Discount \u200F%$'],
  ['دفعات $', 'Payments $'],
  ['دفعة على فاتورة $', 'Payment on invoice $'],
  ['دفعة عند استلام فاتورة مورد $', 'Payment on receiving supplier invoice $'],
  ['دفعة مقدمة فاتورة $', 'Down payment, invoice $'],
  ['رصيد سابق: $', 'Previous balance: $'],
  ['سداد للمورد $', 'Payment to supplier $'],
  ['سداد موردين $', 'Supplier payments $'],
  ['صرف: $', 'Paid out: $'],
  ['عملاء $', 'Customers $'],
  ['فاتورة-$', 'invoice-$'],
  ['فواتير $', 'Invoices $'],
  ['قبض على فاتورة $', 'Receipt on invoice $'],
  ['قبض من $', 'Received from $'],
  ['قيمة الفاتورة: $', 'Invoice value: $'],
  ['كجم × $', 'kg × $'],
  ['كشف حساب: $', 'Statement: $'],
  ['كشف-حساب-$', 'statement-$'],
  ['مدفوع: $', 'Paid: $'],
  ['مشتريات: $', 'Purchases: $'],
  ['مشتريات $', 'Purchases $'],
  ['موردين $', 'Suppliers $'],
  ['نقل: $', 'Transport: $'],
  // texts the screens compose
  ['فاتورة $: من $ إلى $', 'Invoice $: from $ to $'],
  ['آخر نسخة احتياطية من $ يوم.', 'Last backup $ days ago.'],
  ['✓ نزلت نسخة احتياطية تلقائي: $', '✓ Automatic backup downloaded: $'],
  ['عرض المزيد ($)', 'Show more ($)'],
  ['$ حركة مطابقة · قبض $ · صرف $', '$ matching entries · in $ · out $'],
  ['الإجمالي ($ فاتورة)', 'Total ($ invoices)'],
  ['استرجاع الثيمات المحذوفة ($)', 'Restore deleted themes ($)'],
  ['⚙ إعدادات $', '⚙ Settings $'],
  ['رجوع للأصل (قسم $)', 'Reset (section $)'],
  ['✓ تم حفظ الجرد ($ صنف)', '✓ Stocktake saved ($ items)'],
  ['حفظ الجرد ($)', 'Save stocktake ($)'],
  ['سعر الشراء غير مسجل لـ $ صنف', 'no purchase price for $ item(s)'],
  ['$ ج.م', '$ EGP'],
];

const NUMBER_PATTERNS: readonly [RegExp, string][] = [
  [/^الإيرادات \((\d+) فاتورة\)$/, 'Revenue ($1 invoices)'],
  [/^مرتبات مستحقة \((\d+) عامل\)$/, 'Salaries due ($1 employees)'],
  [/^اختر فئة \((\d+)\)$/, 'Choose category ($1)'],
  [/^عن الفترة من (\S+) (?:إلى|to) (\S+)$/, 'For the period from $1 to $2'],
  [/^الضريبة المضافة \((\d+)\) مش محسوبة كإيراد(?:,|،) ?والمبيعات بعد الخصم وبدون الضريبة\.$/, 'VAT ($1) is not counted as revenue, and sales are after discount and excluding tax.'],
  [/^Last backup: من (\d+) يوم \((\S+)\)\.$/, 'Last backup: $1 days ago ($2).'],
  [/^(\d+) ?ث$/, '$1s'],
  [/^(\d+) أيام$/, '$1 days'],
  // progress of a long print or export
  [/^(\d+) من (\d+)$/, '$1 of $2'],
];

const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

interface Compiled {
  re: RegExp;
  en: string[];
}

/** Each pattern once: pieces escaped, lazy groups between them, anchored. */
const COMPILED: Compiled[] = PATTERNS.map(([ar, en]) => ({
  re: new RegExp('^' + ar.split('$').map(escape).join('([\\s\\S]+?)') + '$'),
  en: en.split('$'),
}));

/** Keys of the table that end in ":" or "؛", longest first. */
const PREFIXES: string[] = Object.keys(PHRASES)
  .filter((k) => /[:؛]$/.test(k))
  .sort((a, b) => b.length - a.length);

const MONTHS: readonly [string, string][] = [
  ['يناير', 'January'],
  ['فبراير', 'February'],
  ['مارس', 'March'],
  ['أبريل', 'April'],
  ['إبريل', 'April'],
  ['مايو', 'May'],
  ['يونيو', 'June'],
  ['يوليو', 'July'],
  ['أغسطس', 'August'],
  ['سبتمبر', 'September'],
  ['أكتوبر', 'October'],
  ['نوفمبر', 'November'],
  ['ديسمبر', 'December'],
];
// Whole words only: "مارس" inside another word stays.
const MONTH_RE = new RegExp('(^|[^\\u0600-\\u06FF])(' + MONTHS.map((m) => m[0]).join('|') + ')(?![\\u0600-\\u06FF])', 'g');
const MONTH_EN = new Map(MONTHS);

const MAX_DEPTH = 3;

/** Variable parts and leftovers that still hold Arabic go through the rules again (bounded). */
const again = (s: string, depth: number): string => (depth < MAX_DEPTH && ARABIC.test(s) ? compound(s, depth + 1) : s);

function phrase(t: string, depth: number): string {
  const lead = /^\s*/.exec(t)![0];
  const trail = /\s*$/.exec(t.slice(lead.length))![0];
  const core = t.slice(lead.length, t.length - trail.length).replace(MARKS, '');
  if (!core || !ARABIC.test(core)) return t;
  const put = (x: string) => lead + x + trail;
  const hit = PHRASES[core.trim()];
  if (hit !== undefined) return put(hit);
  for (const [re, en] of NUMBER_PATTERNS) {
    const m = re.exec(core);
    if (m) return put(again(en.replace(/\$(\d)/g, (_x, i: string) => again(m[Number(i)] ?? '', depth)), depth));
  }
  for (const p of COMPILED) {
    const m = p.re.exec(core);
    if (!m) continue;
    let out = p.en[0];
    for (let i = 1; i < p.en.length; i++) out += again(m[i] ?? '', depth) + p.en[i];
    return put(out);
  }
  for (const label of PREFIXES) {
    // The rest may complete a pattern of its own ("Last backup: من 3 يوم …"): the whole goes again.
    if (core.startsWith(label)) return put(again(PHRASES[label] + core.slice(label.length), depth));
  }
  return t.replace(/سداد للمورد/g, 'Payment to supplier');
}

const SEPARATORS = /( · |، | \| )/;

function compound(t: string, depth: number): string {
  const one = phrase(t, depth);
  if (one !== t || !ARABIC.test(t)) return one;
  const parts = t.split(SEPARATORS);
  if (parts.length === 1) return one;
  return parts.map((p, i) => (i % 2 ? (p === '، ' ? ', ' : p) : phrase(p, depth))).join('');
}

const memo = new Map<string, string>();

export function translateText(text: string): string {
  const t = String(text ?? '');
  if (!ARABIC.test(t) && !/[\u0660-\u0669\u06F0-\u06F9]/.test(t)) return t;
  const known = memo.get(t);
  if (known !== undefined) return known;
  let out = compound(t, 0).replace(/سداد للمورد/g, 'Payment to supplier');
  if (/[\u0660-\u0669]/.test(out) || MONTH_RE.test(out)) {
    MONTH_RE.lastIndex = 0;
    out = out.replace(MONTH_RE, (_m, pre: string, month: string) => pre + (MONTH_EN.get(month) ?? month)).replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660));
  }
  MONTH_RE.lastIndex = 0;
  if (memo.size > 20000) memo.clear();
  memo.set(t, out);
  return out;
}

export const hasArabic = (s: string): boolean => ARABIC.test(s);
