// Our own ZIP reader (stored and raw-deflate entries) and writer (stored entries only), enough
// for spreadsheet workbooks. Every offset and size is checked against the file before it is
// read, and inflating stops at a byte cap, so no file can make it read past the end or fill
// the memory.

/** The file is not a ZIP this reader can take (damaged, encrypted, another method). */
export class UnreadableFile extends Error {}
/** The browser has no raw-deflate decompression stream. */
export class NoInflate extends Error {}
/** The file, or what it inflates to, is above the import's limits. */
export class TooLarge extends Error {}

export interface ZipLimits {
  /** bytes one part may inflate to */
  partBytes: number;
  /** bytes all taken parts together may inflate to */
  totalBytes: number;
}

const u16 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const u32 = (b: Uint8Array, at: number) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;

const EOCD = 0x06054b50;
const CENTRAL = 0x02014b50;
const LOCAL = 0x04034b50;

export interface ZipEntry {
  name: string;
  method: number;
  /** the raw (maybe compressed) data, a view into the file */
  data: Uint8Array;
  size: number;
}

/** The entries of the central directory whose names `want` takes, with their data located. */
export function zipEntries(file: Uint8Array, want: (name: string) => boolean): ZipEntry[] {
  const n = file.length;
  let end = -1;
  for (let at = n - 22; at >= 0 && at >= n - 70_000; at--) {
    if (u32(file, at) === EOCD) {
      end = at;
      break;
    }
  }
  if (end < 0) throw new UnreadableFile('no end record');
  const count = u16(file, end + 10);
  let at = u32(file, end + 16);
  const names = new TextDecoder('utf-8');
  const out: ZipEntry[] = [];
  for (let i = 0; i < count; i++) {
    if (at + 46 > n || u32(file, at) !== CENTRAL) break;
    const flags = u16(file, at + 8);
    const method = u16(file, at + 10);
    const csize = u32(file, at + 20);
    const usize = u32(file, at + 24);
    const nameLen = u16(file, at + 28);
    const extraLen = u16(file, at + 30);
    const commentLen = u16(file, at + 32);
    const local = u32(file, at + 42);
    if (at + 46 + nameLen > n) throw new UnreadableFile('name outside the file');
    const name = names.decode(file.subarray(at + 46, at + 46 + nameLen));
    at += 46 + nameLen + extraLen + commentLen;
    if (!want(name)) continue;
    if (flags & 1) throw new UnreadableFile('encrypted');
    if (method !== 0 && method !== 8) throw new UnreadableFile('method ' + method);
    if (local + 30 > n || u32(file, local) !== LOCAL) throw new UnreadableFile('local header outside the file');
    const start = local + 30 + u16(file, local + 26) + u16(file, local + 28);
    if (start + csize > n) throw new UnreadableFile('data outside the file');
    out.push({ name, method, data: file.subarray(start, start + csize), size: usize });
  }
  return out;
}

/** Inflates raw deflate data, stopping (and failing) once more than `cap` bytes came out. */
export async function inflateRaw(data: Uint8Array, cap: number): Promise<Uint8Array> {
  if (typeof DecompressionStream !== 'function') throw new NoInflate('no DecompressionStream');
  let stream: DecompressionStream;
  try {
    stream = new DecompressionStream('deflate-raw');
  } catch {
    throw new NoInflate('no deflate-raw');
  }
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  // The write's own promise fails with the stream; the reader reports it.
  writer.write(data as Uint8Array<ArrayBuffer>).catch(() => {});
  writer.close().catch(() => {});
  const chunks: Uint8Array[] = [];
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > cap) {
        await reader.cancel().catch(() => {});
        throw new TooLarge('inflates beyond ' + cap);
      }
      chunks.push(value);
    }
  } catch (e) {
    if (e instanceof TooLarge) throw e;
    throw new UnreadableFile('damaged deflate data');
  }
  const out = new Uint8Array(total);
  let pos = 0;
  for (const c of chunks) {
    out.set(c, pos);
    pos += c.length;
  }
  return out;
}

/** The wanted parts' contents by name, within the limits. */
export async function readZip(file: Uint8Array, want: (name: string) => boolean, limits: ZipLimits): Promise<Map<string, Uint8Array>> {
  const parts = new Map<string, Uint8Array>();
  let total = 0;
  for (const e of zipEntries(file, want)) {
    const left = Math.min(limits.partBytes, limits.totalBytes - total);
    let data: Uint8Array;
    if (e.method === 0) {
      if (e.data.length > left) throw new TooLarge('stored part beyond the limit');
      data = e.data;
    } else data = await inflateRaw(e.data, left);
    total += data.length;
    parts.set(e.name, data);
  }
  return parts;
}

// ---- writing -------------------------------------------------------------------------------

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let i = 0; i < 256; i++) {
    let c = i;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[i] = c >>> 0;
  }
  return t;
})();

export function crc32(data: Uint8Array): number {
  let c = 0xffffffff;
  for (let i = 0; i < data.length; i++) c = CRC_TABLE[(c ^ data[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/** A ZIP of stored entries with UTF-8 names, dated 1 January 1980. */
export function writeZip(entries: readonly { name: string; data: Uint8Array }[]): Uint8Array {
  const enc = new TextEncoder();
  const files = entries.map((e) => ({ name: enc.encode(e.name), data: e.data, crc: crc32(e.data), offset: 0 }));
  const size = files.reduce((s, f) => s + 30 + f.name.length + f.data.length + 46 + f.name.length, 22);
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  let at = 0;
  const w16 = (...vs: number[]) => {
    for (const v of vs) {
      view.setUint16(at, v, true);
      at += 2;
    }
  };
  const w32 = (...vs: number[]) => {
    for (const v of vs) {
      view.setUint32(at, v >>> 0, true);
      at += 4;
    }
  };
  const bytes = (b: Uint8Array) => {
    out.set(b, at);
    at += b.length;
  };
  for (const f of files) {
    f.offset = at;
    // local header: version 20, UTF-8 names, stored, time 0, date 33
    w32(LOCAL);
    w16(20, 0x0800, 0, 0, 33);
    w32(f.crc, f.data.length, f.data.length);
    w16(f.name.length, 0);
    bytes(f.name);
    bytes(f.data);
  }
  const dir = at;
  for (const f of files) {
    w32(CENTRAL);
    w16(20, 20, 0x0800, 0, 0, 33);
    w32(f.crc, f.data.length, f.data.length);
    w16(f.name.length, 0, 0, 0, 0);
    w32(0, f.offset);
    bytes(f.name);
  }
  const dirSize = at - dir;
  w32(EOCD);
  w16(0, 0, files.length, files.length);
  w32(dirSize, dir);
  w16(0);
  return out;
}
