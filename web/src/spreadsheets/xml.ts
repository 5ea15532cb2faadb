// A small strict XML reader for workbook parts: elements, attributes, text, comments,
// processing instructions and CDATA, with the five named entities and character references.
// The browser's DOMParser takes most of a second for a 10,000-row sheet and answers a damaged
// part with the rows before the damage; this reader streams, and a part that is not well formed,
// or that declares a document type (entity expansion), is unreadable as a whole.
import { UnreadableFile } from './zip';

export interface XmlHandler {
  /**
   * `name` is the local name ("c" for "x:c"); `attrs` reads the attributes (qualified names) only
   * for the elements that need them: a sheet has hundreds of thousands of tags.
   */
  open(name: string, attrs: () => Record<string, string>): void;
  close(name: string): void;
  text(text: string): void;
}

const bad = (why: string) => new UnreadableFile('XML: ' + why);

const NAMED: Record<string, string> = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };

function decode(s: string): string {
  if (s.indexOf('&') < 0) return s;
  return s.replace(/&([^;&]*);?/g, (m, body: string) => {
    if (!m.endsWith(';')) throw bad('bare &');
    if (body in NAMED) return NAMED[body];
    const code = body.startsWith('#x') ? parseInt(body.slice(2), 16) : body.startsWith('#') ? parseInt(body.slice(1), 10) : NaN;
    if (!Number.isFinite(code) || code < 1 || code > 0x10ffff) throw bad('entity ' + body);
    return String.fromCodePoint(code);
  });
}

const localName = (q: string) => {
  const i = q.indexOf(':');
  return i < 0 ? q : q.slice(i + 1);
};

const ATTR = /\s+([^\s=/>"']+)\s*=\s*(?:"([^"<]*)"|'([^'<]*)')/g;
const isSpace = (c: number) => c === 32 || c === 9 || c === 10 || c === 13;
/** Characters that end a tag or attribute name. */
const isNameEnd = (c: number) => isSpace(c) || c === 61 || c === 47 || c === 62 || c === 34 || c === 39 || c === 60 || Number.isNaN(c);

/**
 * Scans a start tag from its "<" in one linear pass (a regular expression with nested repeats
 * could take quadratic time on a hostile tag): its name, where its attributes lie, whether it
 * closes itself, and where it ends.
 */
function startTag(text: string, lt: number): { qname: string; attrs: string; self: boolean; end: number } {
  let i = lt + 1;
  while (!isNameEnd(text.charCodeAt(i))) i++;
  if (i === lt + 1) throw bad('tag name');
  const qname = text.slice(lt + 1, i);
  const from = i;
  for (;;) {
    const c = text.charCodeAt(i);
    if (isSpace(c)) {
      i++;
      continue;
    }
    if (c === 62) return { qname, attrs: text.slice(from, i), self: false, end: i + 1 };
    if (c === 47) {
      if (text.charCodeAt(i + 1) !== 62) throw bad('tag ' + qname);
      return { qname, attrs: text.slice(from, i), self: true, end: i + 2 };
    }
    // an attribute: name, "=", quoted value
    const nameAt = i;
    while (!isNameEnd(text.charCodeAt(i))) i++;
    if (i === nameAt || !isSpace(text.charCodeAt(nameAt - 1))) throw bad('attribute in ' + qname);
    while (isSpace(text.charCodeAt(i))) i++;
    if (text.charCodeAt(i) !== 61) throw bad('attribute in ' + qname);
    i++;
    while (isSpace(text.charCodeAt(i))) i++;
    const q = text.charCodeAt(i);
    if (q !== 34 && q !== 39) throw bad('attribute value in ' + qname);
    const close = text.indexOf(q === 34 ? '"' : "'", i + 1);
    if (close < 0) throw bad('open attribute value');
    i = close + 1;
  }
}

function attributes(source: string): Record<string, string> {
  const attrs: Record<string, string> = Object.create(null);
  if (!source) return attrs;
  ATTR.lastIndex = 0;
  for (let a = ATTR.exec(source); a; a = ATTR.exec(source)) {
    if (a[1] in attrs) throw bad('repeated attribute');
    attrs[a[1]] = decode(a[2] ?? a[3] ?? '');
  }
  return attrs;
}

/** Reads the whole text, calling the handler; throws UnreadableFile unless it is well formed. */
export function readXml(text: string, h: XmlHandler): void {
  const stack: string[] = [];
  let pos = 0;
  let roots = 0;
  const n = text.length;
  if (text.charCodeAt(0) === 0xfeff) pos = 1;
  while (pos < n) {
    const lt = text.indexOf('<', pos);
    const end = lt < 0 ? n : lt;
    if (end > pos) {
      const chunk = text.slice(pos, end);
      if (stack.length) h.text(decode(chunk));
      else if (chunk.trim()) throw bad('text outside the root');
    }
    if (lt < 0) break;
    const c1 = text.charCodeAt(lt + 1);
    if (c1 === 33 /* ! */ && text.startsWith('<!--', lt)) {
      const close = text.indexOf('-->', lt + 4);
      if (close < 0) throw bad('open comment');
      pos = close + 3;
    } else if (c1 === 33 && text.startsWith('<![CDATA[', lt)) {
      const close = text.indexOf(']]>', lt + 9);
      if (close < 0 || !stack.length) throw bad('CDATA');
      h.text(text.slice(lt + 9, close));
      pos = close + 3;
    } else if (c1 === 63 /* ? */) {
      const close = text.indexOf('?>', lt + 2);
      if (close < 0) throw bad('open instruction');
      pos = close + 2;
    } else if (c1 === 33) {
      throw bad('document type or declaration');
    } else if (text.charCodeAt(lt + 1) === 47 /* / */) {
      const close = text.indexOf('>', lt + 2);
      if (close < 0) throw bad('open end tag');
      const name = text.slice(lt + 2, close).trim();
      const top = stack.pop();
      if (top !== name) throw bad('end tag ' + name + ' for ' + top);
      h.close(localName(name));
      pos = close + 1;
    } else {
      const tag = startTag(text, lt);
      if (!stack.length && roots++) throw bad('second root');
      const local = localName(tag.qname);
      h.open(local, () => attributes(tag.attrs));
      if (tag.self) h.close(local);
      else stack.push(tag.qname);
      pos = tag.end;
    }
  }
  if (stack.length || roots !== 1) throw bad('unclosed or no root');
}
