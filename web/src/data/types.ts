import type { Customer } from '../sales/records';

/** A record of any collection: every record carries its id from the document's `next` counter. */
export interface BaseRecord {
  id: number;
}

/** The factory document: one JSON object holding every collection and setting of one factory. */
export interface FactoryDoc {
  next: number;
  customers: Customer[];
  [key: string]: unknown;
}
