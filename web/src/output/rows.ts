// A document whose long table is drawn as a window on screen hands the pipeline its rows on
// demand: the pipeline lays out and captures one page of rows at a time. The source hangs on the
// document element itself, so the add-on script's copy of the pipeline finds it too.

export interface RowSource {
  /** rows of the document's item table, in order */
  count: number;
  /** new row elements [from, to), as the table draws them */
  rows(from: number, to: number): HTMLTableRowElement[];
}

const KEY = '__qvRows';

type WithSource = HTMLElement & { [KEY]?: RowSource };

export function setRowSource(doc: HTMLElement, source: RowSource | null): void {
  if (source) (doc as WithSource)[KEY] = source;
  else delete (doc as WithSource)[KEY];
}

export function rowSource(doc: HTMLElement): RowSource | null {
  const s = (doc as WithSource)[KEY];
  return s && typeof s.rows === 'function' && s.count >= 0 ? s : null;
}
