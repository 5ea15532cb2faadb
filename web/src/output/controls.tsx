// The controls screens place beside a document: print button, send bar, PDF button and the
// form document's print button. The document's kind (its marker classes) decides what runs.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { ProgressBar } from '../ui/ProgressBar';
import { isExportDoc, isStatement } from './dom';
import type { FormValues } from './formdoc';
import { install } from './install';
import { latinBase } from './names';
import type { PageProgress } from './pager';

/** What a long print or export shows while its pages are made. */
export const PAGES_LABEL = 'تجهيز الصفحات';

/** Progress of a long output and its cancel; `start` gives the signal and the progress callback. */
function useOutputProgress() {
  const [progress, setProgress] = useState<PageProgress | null>(null);
  const abort = useRef<AbortController | null>(null);
  useEffect(() => () => abort.current?.abort(), []);
  const start = () => {
    abort.current?.abort();
    const c = new AbortController();
    abort.current = c;
    return {
      signal: c.signal,
      onProgress: (p: PageProgress) => {
        if (!c.signal.aborted) setProgress(p);
      },
    };
  };
  const end = () => {
    abort.current = null;
    setProgress(null);
  };
  const bar =
    progress && progress.total > 1 ? (
      <ProgressBar label={PAGES_LABEL} done={progress.done} total={progress.total} onCancel={() => abort.current?.abort()} />
    ) : null;
  return { start, end, bar };
}

type GetDoc = () => HTMLElement | null;

export function PrintButton({ getDoc, multi = false, label = '🖨 طباعة' }: { getDoc: GetDoc; multi?: boolean; label?: string }) {
  const { start, end, bar } = useOutputProgress();
  const running = useRef(false);
  const press = () => {
    const doc = getDoc();
    if (!doc) return;
    const out = install();
    if (!isStatement(doc)) {
      out.printDocument(doc, multi);
      return;
    }
    // A second press while the pages are made changes nothing.
    if (running.current) return;
    running.current = true;
    void Promise.resolve(out.rasterPrint(start())).finally(() => {
      running.current = false;
      end();
    });
  };
  return (
    <>
      <button type="button" className="qv-btn no-print" onClick={press}>
        {label}
      </button>
      {bar}
    </>
  );
}

/** One busy flag per bar; a ref as well as state, so a second press before the repaint is ignored. */
function useBusy() {
  const [busy, setBusy] = useState<string | null>(null);
  const ref = useRef(false);
  const run = async (which: string, job: () => Promise<void>) => {
    if (ref.current) return;
    ref.current = true;
    setBusy(which);
    try {
      await job();
    } finally {
      ref.current = false;
      setBusy(null);
    }
  };
  return { busy, run };
}

export interface SendBarProps {
  getDoc: GetDoc;
  /** the document name ("فاتورة-12", "كشف-حساب-…", "Salary-…") */
  docName: string;
  /** the phone of the party the document addresses */
  phone?: string;
  before?: ReactNode;
  after?: ReactNode;
  below?: ReactNode;
}

export function SendBar({ getDoc, docName, phone, before, after, below }: SendBarProps) {
  const { busy, run } = useBusy();
  const [note, setNote] = useState('');
  const { start, end, bar } = useOutputProgress();
  const send = (format: 'png' | 'pdf') =>
    run(format, async () => {
      const doc = getDoc();
      if (!doc) return;
      setNote('');
      const out = install();
      try {
        if (isExportDoc(doc)) await out.exportDocument(doc, format, { docName, phone: phone ?? '', ...start() });
        else setNote(await out.snapshot(doc, latinBase(docName), format, { title: docName }));
      } finally {
        end();
      }
    });
  return (
    <div className="qv-sendwrap no-print">
      <div className="qv-sendbar no-print" data-doc-name={docName} data-phone={phone ?? ''}>
        {before}
        <button type="button" className="qv-btn" disabled={busy !== null} onClick={() => void send('png')}>
          {busy === 'png' ? '...' : 'إرسال صورة'}
        </button>
        <button type="button" className="qv-btn" disabled={busy !== null} onClick={() => void send('pdf')}>
          {busy === 'pdf' ? '...' : 'إرسال PDF'}
        </button>
        {after}
      </div>
      {bar}
      {below}
      <div className="qv-note">{note}</div>
    </div>
  );
}

/** A single PDF button (the item report): snapshot PDF under a fixed Latin name. */
export function PdfButton({ getDoc, base = 'Item-Report' }: { getDoc: GetDoc; base?: string }) {
  const { busy, run } = useBusy();
  const [note, setNote] = useState('');
  const press = () =>
    run('pdf', async () => {
      const doc = getDoc();
      if (!doc) return;
      setNote('');
      setNote(await install().snapshot(doc, base, 'pdf', { title: base, pdfButton: true }));
    });
  return (
    <span className="qv-pdfbtn no-print">
      <button type="button" className="qv-btn" disabled={busy !== null} onClick={() => void press()}>
        {busy ? '...' : 'PDF'}
      </button>
      <div className="qv-note">{note}</div>
    </span>
  );
}

/**
 * The form document's print button, placed after the form's save button. While the form is
 * open, a print from the browser's menu prints the same document.
 */
export function FormPrintButton({ values }: { values: () => FormValues | null }) {
  const latest = useRef(values);
  useEffect(() => {
    latest.current = values;
  });
  useEffect(() => install().registerForm(() => latest.current()), []);
  const press = () => {
    const v = latest.current();
    if (v) install().printForm(v);
  };
  return (
    <button type="button" className="qv-btn no-print" onClick={press}>
      🖨 طباعة
    </button>
  );
}
