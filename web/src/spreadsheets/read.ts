// A picked file as sheets: a workbook when it starts with "PK", otherwise comma-separated text.
import { decodeText, parseCsv } from './csv';
import { readXlsx, type ReadLimits, type Sheet } from './xlsx';
import { TooLarge } from './zip';

export { NoInflate, TooLarge, UnreadableFile } from './zip';
export type { Sheet } from './xlsx';

export interface FileLimits extends ReadLimits {
  /** bytes of the picked file */
  fileBytes: number;
}

/** What the import takes at most; a larger file is refused as a whole. */
export const IMPORT_LIMITS: FileLimits = {
  fileBytes: 20 * 1024 * 1024,
  partBytes: 64 * 1024 * 1024,
  totalBytes: 128 * 1024 * 1024,
  cells: 2_000_000,
  rows: 100_000,
};

/** The file's sheets, blank ones dropped (a CSV is one sheet named after the file). */
export async function readSpreadsheet(bytes: Uint8Array, fileName: string, limits: FileLimits = IMPORT_LIMITS): Promise<Sheet[]> {
  if (bytes.length > limits.fileBytes) throw new TooLarge('file');
  if (bytes[0] === 0x50 && bytes[1] === 0x4b) return readXlsx(bytes, limits);
  let rows: string[][];
  try {
    rows = parseCsv(decodeText(bytes), undefined, limits.cells);
  } catch (e) {
    if (e instanceof RangeError) throw new TooLarge('cells');
    throw e;
  }
  if (rows.length > limits.rows) throw new TooLarge('rows');
  const name = fileName.replace(/\.[^.]*$/, '');
  return rows.some((r) => r.some((c) => c.trim() !== '')) ? [{ name, rows }] : [];
}
