// Records of the sales collections. Optional fields are left out of stored records, not stored empty.

/** Change stamps the store writes: creator and last editor. */
export interface Stamped {
  by?: string;
  eby?: string;
}

/** Payment-method fields of every record that moves money; each present only when set. */
export interface PaymentFields {
  /** custodian holding the money */
  who?: string;
  /** absent = cash in the treasury */
  pm?: 'voda' | 'insta' | 'cheque';
  chq?: string;
  due?: string;
}

/** Price tier 1..5: جملة, نص جملة, قطاعي, نقدي, آجل. */
export type Tier = 1 | 2 | 3 | 4 | 5;

/** Element of `customers`. */
export interface Customer extends Stamped {
  id: number;
  name?: string;
  phone?: string;
  /** positive integer after the load repair; older data may hold text */
  code?: number | string;
  /** absent = 3 */
  tier?: number;
  opening?: number;
  disc?: number;
  dtype?: 'inv' | 'month' | string;
  /** YYYY-MM */
  dsince?: string;
  limit?: number;
  arch?: boolean;
  /** id of the supplier record of the same person */
  link?: number;
  /** delivery-note prices: item id as text → price */
  prices?: Record<string, number>;
}

/** Element of `types`: a good that is sold or bought. Lines refer to it by `name`. */
export interface Item extends Stamped {
  id: number;
  name: string;
  /** absent = the id is shown in its place */
  code?: number;
  /** general selling price, also tier 3 */
  price?: number;
  /** five entries, index 2 always null (tier 3 is `price`) */
  tiers?: (number | null)[];
  buy?: number;
  unit?: string;
  cat?: number;
  kilo?: boolean;
  /** quantity counted at the last stocktaking */
  qty?: number;
  /** the counter `next` when that count was saved: records with a greater id came after it */
  qid?: number;
}

/** Calculation method of a category; 1 is never stored. */
export type CalcMethod = 1 | 2 | 3 | 4;

/** Element of `categories`. */
export interface Category {
  id: number;
  name: string;
  calc?: 2 | 3 | 4;
  start?: number;
}

/** Invoice series key; invoices of series n carry no `ser`. */
export type Series = 'f' | 's' | 'n';

/** One line of an invoice, a sales statement, a purchase or a delivery note. */
export interface InvoiceLine {
  /** item name, or the typed text when no item matches */
  dens: string;
  qty: number;
  w: number;
  l: number;
  h: number;
  price: number;
  disc: number;
  code?: string;
  /** unit name: present on unit lines only */
  u?: string;
  /** by-width method, on by-width lines that are not unit lines */
  m?: 2 | 3;
  /** per-kilo line of a delivery note */
  k?: boolean;
}

/** Element of `invoices` (and, with `prev` and `down` 0, of `quotes`). */
export interface Invoice extends Stamped, PaymentFields {
  id: number;
  no: number;
  ser?: 'f' | 's';
  custId: number;
  date: string;
  cash?: boolean;
  lines: InvoiceLine[];
  disc?: number;
  vat?: boolean;
  transport?: number;
  /** customer's balance before this invoice, frozen at save time */
  prev?: number;
  /** the part of `prev` that came from the opening balance */
  op?: number;
  down?: number;
  note?: string;
  tpl?: 'tobrin' | 'velka';
}

/** Element of `quotes`: a price quotation that touches no balance. */
export type Quote = Invoice;

/** Element of `receipts`: a payment against one invoice. */
export interface Receipt extends Stamped, PaymentFields {
  id: number;
  invId: number;
  amount: number;
  date: string;
}

/** Element of `mdisc`: a monthly discount granted to a customer. */
export interface MonthlyDiscount {
  id: number;
  custId: number;
  /** YYYY-MM */
  month: string;
  base: number;
  pct: number;
  amount: number;
  date: string;
  auto?: boolean;
  seen?: boolean;
  void?: boolean;
}

/** Element of `xst`: a stored ledger line on a customer's or supplier's statement. */
export interface StatementEntry {
  id: number;
  kind: 'customers' | 'suppliers';
  pid: number;
  date: string;
  text: string;
  debit: number;
  credit: number;
  /** the return that created it */
  ret?: number;
}

/** One line of a return. */
export interface ReturnLine {
  name: string;
  qty: number;
  price: number;
  code?: string;
  w?: number;
  l?: number;
  h?: number;
  m?: 2 | 3;
}

/** Element of `rets`: a customer ("c") or supplier ("s") return; its statement entry carries the credit. */
export interface Return {
  id: number;
  kind: 'c' | 's';
  pid: number;
  date: string;
  no: number;
  items: ReturnLine[];
  amount: number;
  note: string;
}
