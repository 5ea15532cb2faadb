// Every temporary home, profile and download of one run lives under one folder, removed at the
// end (set ZELVAR_KEEP_TMP=1 to keep it for a look).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

export default function setup(): () => void {
  const run = mkdtempSync(path.join(tmpdir(), 'zelvar-e2e-run-'));
  process.env.TMPDIR = run;
  return () => {
    if (!process.env.ZELVAR_KEEP_TMP) rmSync(run, { recursive: true, force: true });
  };
}
