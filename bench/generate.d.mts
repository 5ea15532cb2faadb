// Types of the synthetic factory generator (generate.mjs runs without a build step).
import type { FactoryDoc } from '../web/src/data/types';

export type Size = 'S' | 'M' | 'L' | 'XL';

export interface SizePlan {
  years: number;
  customers: number;
  suppliers: number;
  items: number;
  invoices: number;
  cashbook: number;
  purchases: number;
  workers: number;
}

/** The generated document: every collection is present. */
export type GeneratedFactory = FactoryDoc &
  Required<Pick<FactoryDoc, 'categories' | 'rets' | 'xst' | 'mdisc' | 'employees' | 'attendance' | 'advances' | 'advplan' | 'advded'>>;

export const SIZES: Record<Size, SizePlan>;
export const DEFAULT_END: string;

export function generateFactory(options?: {
  size?: Size;
  variant?: number;
  end?: string;
  backupDue?: boolean;
  /** the current month as the payroll shows it mid-month: a plan deducted this month, an advance, a half day, a salary paid by hand */
  payrollMonth?: boolean;
  /** many more returns, sales statements, stocktakings on most items and a full stocktaking log */
  stockAndQuotes?: boolean;
}): GeneratedFactory;
export function collectionSizes(doc: Record<string, unknown>): Record<string, number>;
export function importSheets(doc: Record<string, unknown>, rows?: number): { name: string; rows: string[][] }[];
