// The body of a document write, made once with the document's own text beside it. The local
// backend, another of the page's scripts, meets the very same string in its fetch and stores that
// text as it is, instead of parsing the body and writing the document out again. Only the write
// in flight is held; a body it does not know goes the long way.
//
// The document's text is made from what changed since the last write: a change builds new arrays
// only for the collections it touches and new objects only for the records it touches, so the
// text of an untouched collection, and of an untouched record inside a touched one, is taken
// from the last text as it is. Only the last text is kept (the texts of its collections are
// slices of it, and a record's place in its collection is two numbers), and the result is always
// exactly what JSON.stringify gives.

interface Made {
  body: string;
  dataText: string;
}

const SLOT = Symbol.for('zelvar.stateBody');
const shared = globalThis as { [SLOT]?: Made | null };

/** The text of one top-level value of the last document written, as a slice of its text. */
interface Known {
  value: unknown;
  text: string;
  /** for a collection: where each element's text ends inside `text` (its start is the end before + 1) */
  ends?: Uint32Array;
  /** element → its index, made when a changed collection first looks for its untouched records */
  index?: Map<unknown, number>;
}

let known = new Map<string, Known>();

const isObject = (v: unknown): v is object => v !== null && typeof v === 'object';
const hasToJson = (v: unknown): boolean => isObject(v) && typeof (v as { toJSON?: unknown }).toJSON === 'function';

/** An element of an array as JSON.stringify writes it: what JSON cannot hold becomes null. */
function elementText(v: unknown): string {
  const t = JSON.stringify(v) as string | undefined;
  return t === undefined ? 'null' : t;
}

/** How long the first, uncached text may run before it lets the page breathe. */
const SLICE_MS = 8;

type Pause = (() => Promise<void>) | null;

function makePause(): Pause {
  if (typeof MessageChannel !== 'function') return null;
  // A message, not a timer: timers of a hidden window are held back for a second or more.
  const ch = new MessageChannel();
  let wake: (() => void) | null = null;
  ch.port1.onmessage = () => {
    const w = wake;
    wake = null;
    w?.();
  };
  return () =>
    new Promise<void>((resolve) => {
      wake = resolve;
      ch.port2.postMessage(0);
    });
}

interface Built {
  text: string;
  ends: Uint32Array;
}

/**
 * The text of a collection that is not the one last written: untouched elements are cut from the
 * last text, the others written anew.
 */
function* collectionText(arr: readonly unknown[], old: Known | undefined): Generator<void, Built> {
  const oldEnds = old && Array.isArray(old.value) ? old.ends : undefined;
  let index: Map<unknown, number> | undefined;
  if (old && oldEnds) {
    if (!old.index) {
      const m = new Map<unknown, number>();
      (old.value as unknown[]).forEach((e, i) => {
        if (isObject(e)) m.set(e, i);
      });
      old.index = m;
    }
    index = old.index;
  }
  const pieces: string[] = new Array<string>(arr.length);
  const ends = new Uint32Array(arr.length);
  let at = 1; // after "["
  for (let i = 0; i < arr.length; i++) {
    const e = arr[i];
    let t: string | undefined;
    const j = index && isObject(e) ? index.get(e) : undefined;
    if (j !== undefined && old && oldEnds) {
      const start = j === 0 ? 1 : oldEnds[j - 1] + 1;
      t = old.text.slice(start, oldEnds[j]);
    } else {
      t = elementText(e);
      if ((i & 255) === 255) yield;
    }
    pieces[i] = t;
    at += t.length;
    ends[i] = at;
    at += 1; // the comma after it
  }
  return { text: '[' + pieces.join(',') + ']', ends };
}

const now = (): number => (typeof performance !== 'undefined' ? performance.now() : Date.now());

/** Writes the text; yields now and then, where a caller that can wait may let the page run. */
function* build(data: unknown): Generator<void, string | undefined> {
  if (!isObject(data) || Array.isArray(data) || hasToJson(data)) return JSON.stringify(data) as string | undefined;
  const doc = data as Record<string, unknown>;
  const keys = Object.keys(doc);
  const parts: string[] = [];
  const next: { key: string; value: unknown; ends?: Uint32Array; start: number; length: number }[] = [];
  let at = 1; // after "{"
  for (const key of keys) {
    const value = doc[key];
    const old = known.get(key);
    let text: string | undefined;
    let ends: Uint32Array | undefined;
    if (old && old.value === value) {
      text = old.text;
      ends = old.ends;
    } else if (Array.isArray(value) && !hasToJson(value) && !value.some(hasToJson)) {
      const built = yield* collectionText(value, old);
      text = built.text;
      ends = built.ends;
    } else {
      text = JSON.stringify(value) as string | undefined;
      yield;
    }
    if (text === undefined) continue; // JSON leaves such a member out
    const head = (parts.length ? ',' : '') + JSON.stringify(key) + ':';
    parts.push(head, text);
    at += head.length;
    next.push({ key, value, ends, start: at, length: text.length });
    at += text.length;
  }
  const out = '{' + parts.join('') + '}';
  // Keep slices of the new text only, so the last text and its pieces can go.
  const fresh = new Map<string, Known>();
  for (const n of next) fresh.set(n.key, { value: n.value, text: out.slice(n.start, n.start + n.length), ends: n.ends });
  known = fresh;
  return out;
}

/**
 * JSON.stringify(data) for a document (a plain object), made from the last written text where
 * nothing changed. Anything else, or a value with its own toJSON, is written by JSON.stringify.
 */
export function documentTextNow(data: unknown): string | undefined {
  const run = build(data);
  for (;;) {
    const step = run.next();
    if (step.done) return step.value;
  }
}

/**
 * The same text, made without holding the page for long: when much has to be written anew (the
 * first write after a start), the work is cut into slices of a few milliseconds.
 */
export async function documentText(data: unknown, pause: Pause = makePause()): Promise<string | undefined> {
  const run = build(data);
  let since = now();
  for (;;) {
    const step = run.next();
    if (step.done) return step.value;
    if (pause && now() - since >= SLICE_MS) {
      await pause();
      since = now();
    }
  }
}

/** Forgets every text: the next document is written whole. */
export function forgetTexts(): void {
  known = new Map();
}

function bodyOf(data: unknown, version: number, dataText: string | undefined): string {
  if (typeof dataText !== 'string' || !dataText.startsWith('{')) return JSON.stringify({ data, version });
  const body = '{"data":' + dataText + ',"version":' + JSON.stringify(version) + '}';
  shared[SLOT] = { body, dataText };
  return body;
}

/** JSON.stringify({ data, version }), remembered with the text of `data` while it is an object. */
export function stateBody(data: unknown, version: number): string {
  return bodyOf(data, version, documentTextNow(data));
}

/** The same body, made in slices when much of the document is new to it. */
export async function stateBodySoon(data: unknown, version: number): Promise<string> {
  return bodyOf(data, version, await documentText(data));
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
