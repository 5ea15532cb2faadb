// Printing the customer-return and sales-statement forms as a document built from the form's
// values, labelled in the chosen language.

import { todayText } from '../data/document';
import { ensureStyle, readPaperSetting } from './dom';
import { factoryHead, formDocModel, langOf, type FactoryHead, type FormDocModel, type FormValues } from './formdoc';
import { rasterResume, rasterSuspend } from './raster';

const ROOT = 'qv-docroot';

export const FORM_CSS = `
#${ROOT} { display: none; }
@media print {
  body.qv-doc-on > :not(#${ROOT}) { display: none !important; }
  body.qv-doc-on #${ROOT} { display: block !important; width: 190mm; margin: 0 auto; color: #000; background: #fff;
    font-size: 11px; line-height: 1.35; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  html.qv-doc-a5 body.qv-doc-on #${ROOT} { width: 132mm; page: sheet; }
  #${ROOT} .qv-doc-head { display: flex; justify-content: space-between; align-items: flex-start; gap: 6mm; margin-bottom: 3mm; }
  #${ROOT} .qv-doc-title { font-size: 15px; font-weight: 700; }
  #${ROOT} .qv-doc-logo { text-align: center; }
  #${ROOT} .qv-doc-logo img { display: block; max-height: 15mm; max-width: 58mm; margin: 0 auto; object-fit: contain; }
  #${ROOT} .qv-doc-fname { font-size: 9px; }
  #${ROOT} .qv-doc-fname.qv-doc-bold { font-weight: 700; font-size: 13px; }
  #${ROOT} .qv-doc-meta { font-size: 11px; padding-bottom: 2mm; margin-bottom: 3mm; border-bottom: 1px solid #ccc; display: flex; flex-wrap: wrap; gap: 2mm 8mm; }
  #${ROOT} table { width: 100%; table-layout: fixed; border-collapse: collapse; }
  #${ROOT} th, #${ROOT} td { border: 1px solid #999; padding: 1.2mm 1.5mm; font-size: 10px; text-align: right; vertical-align: top; overflow-wrap: anywhere; }
  #${ROOT} th { background: #eee; font-size: 9px; }
  #${ROOT} .qv-doc-note { margin-top: 3mm; }
  #${ROOT} .qv-doc-total { width: 70mm; margin: 3mm auto 0 0; border-top: 1px solid #000; padding-top: 1.5mm;
    font-size: 12px; font-weight: 700; display: flex; justify-content: space-between; gap: 4mm; }
  html.qv-doc-a5 #${ROOT} .qv-doc-title { font-size: 11.5px; }
  html.qv-doc-a5 #${ROOT} .qv-doc-logo img { max-height: 11mm; max-width: 42mm; }
  html.qv-doc-a5 #${ROOT} .qv-doc-meta { font-size: 8.5px; }
  html.qv-doc-a5 #${ROOT} td { font-size: 7.5px; }
  html.qv-doc-a5 #${ROOT} th { font-size: 7px; }
  html.qv-doc-a5 #${ROOT} .qv-doc-total { width: 55mm; font-size: 10px; }
}`;

/** Forms that are open now; the newest answers a print started from the browser's menu. */
const openForms: (() => FormValues | null)[] = [];

export function registerForm(values: () => FormValues | null): () => void {
  openForms.push(values);
  return () => {
    const i = openForms.lastIndexOf(values);
    if (i >= 0) openForms.splice(i, 1);
  };
}

function storedLang(): string | null {
  try {
    return localStorage.getItem('qv-lang');
  } catch {
    return null;
  }
}

function currentFactory(): FactoryHead {
  try {
    const read = (window as unknown as { QV_DATA?: () => unknown }).QV_DATA;
    return factoryHead(read?.() as Parameters<typeof factoryHead>[0]);
  } catch {
    return factoryHead(null);
  }
}

function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

/** Renders the model with text nodes only. */
export function renderFormDoc(root: HTMLElement, m: FormDocModel, dir: 'rtl' | 'ltr'): void {
  root.replaceChildren();
  root.setAttribute('dir', dir);
  const head = el('div', 'qv-doc-head');
  head.appendChild(el('div', 'qv-doc-title', m.title));
  const logo = el('div', 'qv-doc-logo');
  if (m.factory.logo) {
    const img = el('img');
    img.src = m.factory.logo;
    img.alt = '';
    logo.appendChild(img);
    logo.appendChild(el('div', 'qv-doc-fname', m.factory.name));
  } else {
    logo.appendChild(el('div', 'qv-doc-fname qv-doc-bold', m.factory.name));
  }
  head.appendChild(logo);
  root.appendChild(head);

  const meta = el('div', 'qv-doc-meta');
  for (const p of m.meta) {
    const pair = el('span');
    pair.appendChild(el('b', undefined, `${p.label}: `));
    const v = el('span', undefined, p.value);
    if (p.ltr) v.setAttribute('dir', 'ltr');
    pair.appendChild(v);
    meta.appendChild(pair);
  }
  root.appendChild(meta);

  const table = el('table');
  const tr = el('tr');
  for (const c of m.columns) tr.appendChild(el('th', undefined, c));
  table.appendChild(el('thead')).appendChild(tr);
  const tbody = table.appendChild(el('tbody'));
  for (const row of m.rows) {
    const r = el('tr');
    for (const c of row) r.appendChild(el('td', undefined, c));
    tbody.appendChild(r);
  }
  root.appendChild(table);

  if (m.note) {
    const note = el('div', 'qv-doc-note');
    note.appendChild(el('b', undefined, `${m.note.label}: `));
    note.appendChild(document.createTextNode(m.note.value));
    root.appendChild(note);
  }
  for (const t of m.totals) {
    const line = el('div', 'qv-doc-total');
    line.appendChild(el('span', undefined, t.label));
    line.appendChild(el('span', undefined, t.value));
    root.appendChild(line);
  }
}

let printing = false;

function restore(): void {
  if (!printing) return;
  printing = false;
  document.getElementById(ROOT)?.replaceChildren();
  for (const e of [document.documentElement, document.body]) e.classList.remove('qv-doc-on', 'qv-doc-a5');
  ensureStyle('qv-docpage', '');
  rasterResume();
}

/** Builds the document into the root and sets the print classes. The date is today's, now. */
function prepare(values: FormValues): void {
  ensureStyle('qv-doc-style', FORM_CSS);
  let root = document.getElementById(ROOT);
  if (!root) {
    root = document.createElement('div');
    root.id = ROOT;
    document.body.appendChild(root);
  }
  const lang = langOf(storedLang());
  renderFormDoc(root, formDocModel(values, currentFactory(), lang, todayText(new Date())), lang === 'en' ? 'ltr' : 'rtl');
  const a5 = readPaperSetting().paper === 'A5';
  ensureStyle(
    'qv-docpage',
    a5 ? '@page { size: A5 portrait; margin: 8mm; } @page sheet { size: A5 portrait; margin: 8mm; }' : '@page { size: A4 portrait; margin: 10mm; }',
  );
  for (const e of [document.documentElement, document.body]) {
    e.classList.add('qv-doc-on');
    e.classList.toggle('qv-doc-a5', a5);
  }
  if (!printing) rasterSuspend();
  printing = true;
}

/** The form's print button. */
export function printForm(values: FormValues): void {
  try {
    prepare(values);
    window.print();
  } catch {
    restore();
  }
}

function onBeforePrint(): void {
  if (printing || document.body.classList.contains('qv-p1')) return;
  const values = openForms[openForms.length - 1]?.();
  if (!values) return;
  try {
    prepare(values);
  } catch {
    restore();
  }
}

let installed = false;

export function installFormPrint(): void {
  if (installed) return;
  installed = true;
  ensureStyle('qv-doc-style', FORM_CSS);
  window.addEventListener('beforeprint', onBeforePrint);
  window.addEventListener('afterprint', restore);
}
