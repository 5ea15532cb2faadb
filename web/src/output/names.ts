// File names and titles made from document texts. Pure; the texts are never markup here.

/** Characters that no file system accepts in a name, and line breaks and tabs. */
const FORBIDDEN_RUN = /[/\\:*?<>|"\r\n\t]+/g;

/** Normalises a name for a download: NFC, forbidden runs to "-", white space collapsed, trimmed. */
export function cleanFileName(name: string): string {
  return name.normalize('NFC').replace(FORBIDDEN_RUN, '-').replace(/\s+/g, ' ').trim();
}

/** File name (without extension) of an invoice sheet from its number and the party's name. */
export function invoiceFileName(no: string, name: string): string {
  const n = cleanFileName(no);
  const who = cleanFileName(name);
  if (n && who) return `فاتورة ${n} - ${who}`;
  if (n) return `Invoice-${n}`;
  if (who) return who;
  return 'فاتورة';
}

/**
 * File name (without extension) of a statement-type document: the statement's customer name,
 * else the document name its send bar gives (the payroll sheet), else "كشف حساب".
 */
export function statementFileName(customer: string, barName: string): string {
  return cleanFileName(customer) || cleanFileName(barName) || 'كشف حساب';
}

/** Latin base name for the snapshot export's files, from the send bar's document name. */
export function latinBase(docName: string): string {
  const base = docName
    .replace(/كشف[\s-]?حساب/g, 'Statement')
    .replace(/فاتورة/g, 'Invoice')
    .replace(/[^A-Za-z0-9._-]+/g, '-')
    .replace(/-+/g, '-')
    .replace(/^-|-$/g, '');
  return base || 'file';
}

/** Names of the snapshot export's image files: BASE.png, or BASE-1.png, BASE-2.png … */
export function snapshotImageNames(base: string, pages: number): string[] {
  if (pages === 1) return [`${base}.png`];
  return Array.from({ length: pages }, (_, i) => `${base}-${i + 1}.png`);
}

// Control characters are what this rule replaces.
// eslint-disable-next-line no-control-regex
const TITLE_FORBIDDEN = /[\\/:*?<>|"\u0000-\u001f]/g;

/**
 * Page title while a statement of account prints (browsers offer it as the PDF file name):
 * "كشف حساب - " and the name part of the statement's title.
 */
export function statementPrintTitle(title: string): string {
  const text = title.replace(/\s+/g, ' ').trim();
  const pieces = text.split(/\s-\s/);
  let name =
    pieces.length > 1 ? pieces.slice(1).join(' - ') : text.replace(/كشف\s*حساب/, '').replace(/[0-9]/g, '');
  name = name
    .replace(TITLE_FORBIDDEN, '-')
    .replace(/\s+/g, ' ')
    .trim()
    .replace(/[.\s]+$/, '')
    .slice(0, 90);
  return name ? `كشف حساب - ${name}` : 'كشف حساب';
}
