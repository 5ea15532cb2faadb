import type { Change } from '../data/screen';
import type { Note } from '../ui/MessageLine';

/** Hands a change to the store; a refusal is told under the control through `show`. */
export type Apply = (change: Change, show: (note: Note | null) => void) => boolean;
