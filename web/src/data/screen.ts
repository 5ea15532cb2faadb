import type { FactoryDoc } from './types';

/** A change: a pure function from the whole document to the new whole document. */
export type Change = (doc: FactoryDoc) => FactoryDoc;

/** What `up` answers: the refusal message, when the change was dropped. */
export type UpResult = { ok: true } | { ok: false; msg: string };

/** The store's update operation. `skipStamps` is for automatic corrections. */
export type Up = (change: Change, skipStamps?: boolean) => UpResult;

/** What every screen receives. Screens never call the backend. */
export interface ScreenProps {
  doc: FactoryDoc;
  up: Up;
}
