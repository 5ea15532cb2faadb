// The body of a document write, made once with the document's own text beside it. The local
// backend, another of the page's scripts, meets the very same string in its fetch and stores that
// text as it is, instead of parsing the body and writing the document out again. Only the write
// in flight is held; a body it does not know goes the long way.

interface Made {
  body: string;
  dataText: string;
}

const SLOT = Symbol.for('zelvar.stateBody');
const shared = globalThis as { [SLOT]?: Made | null };

/** JSON.stringify({ data, version }), remembered with the text of `data` while it is an object. */
export function stateBody(data: unknown, version: number): string {
  const dataText = JSON.stringify(data) as string | undefined;
  if (typeof dataText !== 'string' || !dataText.startsWith('{')) return JSON.stringify({ data, version });
  const body = '{"data":' + dataText + ',"version":' + JSON.stringify(version) + '}';
  shared[SLOT] = { body, dataText };
  return body;
}

/** The document's text when `body` is the write this page made; null for any other body. */
export function madeDataText(body: string): string | null {
  const made = shared[SLOT];
  return made && made.body === body ? made.dataText : null;
}

/** Lets go of a body once its write has been answered. */
export function forgetBody(body: string): void {
  if (shared[SLOT]?.body === body) shared[SLOT] = null;
}
