// Test files: ZIPs whose entries are deflated (as Excel writes them) or carry given raw bytes.
import { deflateRawSync } from 'node:zlib';
import { crc32 } from './zip';

export interface TestEntry {
  name: string;
  /** the entry's content; deflated unless `raw` is given */
  data?: Uint8Array;
  /** compressed bytes taken as they are (method 8) */
  raw?: Uint8Array;
}

function fields(layout: [number, 2 | 4][]): Buffer {
  const b = Buffer.alloc(layout.reduce((n, [, w]) => n + w, 0));
  let at = 0;
  for (const [v, w] of layout) {
    if (w === 2) b.writeUInt16LE(v, at);
    else b.writeUInt32LE(v >>> 0, at);
    at += w;
  }
  return b;
}

export function deflatedZip(entries: readonly TestEntry[]): Uint8Array {
  const body: Buffer[] = [];
  const dir: Buffer[] = [];
  let offset = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name);
    const plain = e.data ?? new Uint8Array(0);
    const data = e.raw ? Buffer.from(e.raw) : deflateRawSync(plain);
    const crc = e.raw ? 0 : crc32(plain);
    body.push(fields([[0x04034b50, 4], [20, 2], [0x0800, 2], [8, 2], [0, 2], [0, 2], [crc, 4], [data.length, 4], [plain.length, 4], [name.length, 2], [0, 2]]), name, data);
    dir.push(
      fields([[0x02014b50, 4], [20, 2], [20, 2], [0x0800, 2], [8, 2], [0, 2], [0, 2], [crc, 4], [data.length, 4], [plain.length, 4], [name.length, 2], [0, 2], [0, 2], [0, 2], [0, 2], [0, 4], [offset, 4]]),
      name,
    );
    offset += 30 + name.length + data.length;
  }
  const d = Buffer.concat(dir);
  const end = fields([[0x06054b50, 4], [0, 2], [0, 2], [entries.length, 2], [entries.length, 2], [d.length, 4], [offset, 4], [0, 2]]);
  return new Uint8Array(Buffer.concat([...body, d, end]));
}
