// An answer made inside the page from a string. A Response built from a string encodes it to
// UTF-8 at once and its text() decodes it again; for the factory's document (tens of millions
// of characters) that pair costs more than parsing it. This one keeps the string and hands it
// back as it is; bytes are made only for a reader that asks for bytes or the stream. It may also
// carry the value its text stands for, made on demand, so that json() need not parse the text.

const VALUE = Symbol.for('zelvar.jsonValue');

/** The value a TextResponse (made by any of the page's scripts) offers for json(), if any. */
export function jsonValueOf(res: Response): (() => unknown) | undefined {
  const value = (res as { [VALUE]?: unknown })[VALUE];
  return typeof value === 'function' ? (value as () => unknown) : undefined;
}

export class TextResponse extends Response {
  readonly #text: string;
  readonly #init: ResponseInit;
  #encoded: Response | null = null;
  readonly [VALUE]: (() => unknown) | undefined;

  /** `value`, when given, must answer what JSON.parse(text) would. */
  constructor(text: string, init: ResponseInit = {}, value?: () => unknown) {
    super(null, init);
    this.#text = text;
    this[VALUE] = value;
    this.#init = { status: init.status ?? 200, statusText: init.statusText ?? '', headers: new Headers(init.headers) };
  }

  #bytes(): Response {
    this.#encoded ??= new Response(this.#text, this.#init);
    return this.#encoded;
  }

  override get body(): ReadableStream<Uint8Array<ArrayBuffer>> | null {
    return this.#bytes().body;
  }

  override text(): Promise<string> {
    return Promise.resolve(this.#text);
  }

  override json(): Promise<unknown> {
    const value = this[VALUE];
    return this.text().then((t) => (value ? value() : (JSON.parse(t) as unknown)));
  }

  override arrayBuffer(): Promise<ArrayBuffer> {
    return this.#bytes().arrayBuffer();
  }

  override bytes(): Promise<Uint8Array<ArrayBuffer>> {
    return this.#bytes().arrayBuffer().then((b) => new Uint8Array(b));
  }

  override blob(): Promise<Blob> {
    return this.#bytes().blob();
  }

  override formData(): Promise<FormData> {
    return this.#bytes().formData();
  }

  override clone(): TextResponse {
    return new TextResponse(this.#text, this.#init, this[VALUE]);
  }
}
