import type {
  Category,
  Customer,
  Invoice,
  Item,
  MonthlyDiscount,
  Quote,
  Receipt,
  Return,
  StatementEntry,
} from './records';

/** A record of any collection: every record carries its id from the document's `next` counter. */
export interface BaseRecord {
  id: number;
}

/**
 * A record whose fields belong to the screen that owns its collection. Kept loose here so the
 * document type stays usable before every owner has typed its records.
 */
export interface LooseRecord extends BaseRecord {
  [field: string]: unknown;
}

/** Fields every money record may carry: custodian, payment method, cheque number and due date. */
export interface PaymentFields {
  who?: string;
  pm?: 'voda' | 'insta' | 'cheque';
  chq?: string;
  due?: string;
}

export interface Supplier extends LooseRecord {
  name?: string;
  code?: number | string;
  phone?: string;
  arch?: boolean;
}

export interface Purchase extends LooseRecord, PaymentFields {
  suppId?: number;
  date?: string;
  no?: number | string;
}

export interface Payout extends LooseRecord, PaymentFields {
  suppId?: number;
  date?: string;
  amount?: number;
}

export interface CashMovement extends LooseRecord, PaymentFields {
  date?: string;
  /** "in" or "out" */
  kind?: string;
  amount?: number;
  cat?: string;
  note?: string;
  custId?: number;
  /** payer's name of money in without a customer */
  from?: string;
  suppId?: number;
  /** the worker of an advance or a salary */
  empId?: number;
  /** start of the pay period a salary payment settles (written by the payroll) */
  sal?: string;
  /** the instalment plan an advance opened (written by the payroll) */
  planId?: number;
}

export interface Employee extends LooseRecord {
  name?: string;
  off?: boolean;
  ended?: string;
}

export interface Attendance extends LooseRecord {
  empId?: number;
  date?: string;
}

export interface Advance extends LooseRecord {
  empId?: number;
  amount?: number;
  date?: string;
}

export interface AdvancePlan extends LooseRecord {
  empId?: number;
}

export interface AdvanceDeduction extends LooseRecord {
  empId?: number;
  planId?: number;
}

export interface Vehicle extends LooseRecord {
  name?: string;
}

/** Records of the sales collections whose owners have not typed them yet. */
export type SalesRecord = LooseRecord;

/** Local user account kept by the local backend (its id is text, not from `next`). */
export interface LocalUser {
  id: string;
  name: string;
  role: 'accountant' | 'adder' | 'viewer' | 'owner';
  factory_id: number | null;
  pw: string;
  created: string;
}

export interface Brand {
  name?: string;
  sub?: string;
  logo?: string;
  logo2?: string;
  logos?: unknown;
  /** invoice layout: absent for the standard one, "tobrin" or "velka" */
  template?: string;
}

export interface BackupSettings {
  days?: number;
  auto?: boolean;
  last?: string;
}

export interface CustomTheme {
  k: string;
  n: string;
  c: unknown;
  l: unknown;
}

export interface StockCount {
  id: number;
  date: string;
  cat: unknown;
  n: unknown;
}

export type ByUser<T> = Record<string, T>;

/** The factory document: one JSON object holding every collection and setting of one factory. */
export interface FactoryDoc {
  next: number;
  customers: Customer[];
  suppliers: Supplier[];
  types: Item[];
  invoices: Invoice[];
  receipts: Receipt[];
  purchases: Purchase[];
  payouts: Payout[];
  cashbook: CashMovement[];
  categories?: Category[];
  quotes?: Quote[];
  rets?: Return[];
  mdisc?: MonthlyDiscount[];
  fixes?: SalesRecord[];
  xst?: StatementEntry[];
  employees?: Employee[];
  attendance?: Attendance[];
  advances?: Advance[];
  advplan?: AdvancePlan[];
  advded?: AdvanceDeduction[];
  vehicles?: Vehicle[];
  users?: LocalUser[];

  brand?: Brand;
  bk?: BackupSettings;
  whos?: string[];
  upr?: ByUser<boolean>;
  udis?: ByUser<boolean>;
  uopen?: ByUser<string[]>;
  utabs?: ByUser<string[]>;
  usz?: ByUser<string>;
  uth?: ByUser<string>;
  oth?: ByUser<string>;
  hth?: string[];
  cth?: CustomTheme[];
  fico?: number;
  ui?: Record<string, unknown>;
  ui2?: Record<string, unknown>;
  tick?: Record<string, unknown>;
  entry?: { img?: string; mute?: boolean; skip?: boolean };
  loginLogo?: string;
  loginBg?: string;
  loginBgM?: string;
  ornImg?: string;
  soc?: Record<string, string>;
  invSt?: Record<string, number>;
  stabs?: Record<string, boolean>;
  stn?: Record<string, string>;
  pp?: { on?: boolean };
  invtpl?: number;
  dash?: { hidden?: string[] };
  counts?: StockCount[];

  [key: string]: unknown;
}

/** The eight collections every loaded document has (filled with [] when absent). */
export const MAIN_COLLECTIONS = [
  'customers',
  'suppliers',
  'types',
  'invoices',
  'receipts',
  'purchases',
  'payouts',
  'cashbook',
] as const;

/** The backend row of `app_state`: the factory id, its document and the document's version. */
export interface AppStateRow {
  id: number;
  data: FactoryDoc;
  version: number;
}
