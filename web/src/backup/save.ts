// Writing the document out as a backup file, and recording it once the file is known written.
import type { Up } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { SAVE_FAILED, saveFile, type SaveOutcome } from '../output/save';
import { backupFileName, backupText, markBackedUp } from './files';

export async function saveDocument(doc: FactoryDoc, name: string): Promise<SaveOutcome> {
  let file: Blob;
  try {
    file = new Blob([backupText(doc)], { type: 'application/json' });
  } catch (e) {
    // A document too large for one text in this browser: no file, said as such.
    return { ok: false, error: e instanceof Error ? e.message : String(e) };
  }
  return saveFile(file, name);
}

export type BackupResult = { ok: true; name: string } | { ok: false; msg: string };

/** Downloads a dated backup and only then sets `bk.last`: a file that was not written is no backup. */
export async function backupNow(doc: FactoryDoc, up: Up, now = new Date()): Promise<BackupResult> {
  const saved = await saveDocument(doc, backupFileName(now));
  if (!saved.ok) return { ok: false, msg: SAVE_FAILED };
  const r = up((d) => markBackedUp(d, now));
  return r.ok ? { ok: true, name: saved.name } : { ok: false, msg: r.msg };
}
