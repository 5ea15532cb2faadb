// The five looks of the invoice sheet, chosen once for the factory (`invtpl`). Pure: which look
// applies and how the letterhead words the number band. The sheet components draw the parts.
import type { FactoryDoc } from '../data/types';

export type TemplateNo = 1 | 2 | 3 | 4 | 5;

export const TEMPLATES: readonly { no: TemplateNo; name: string }[] = [
  { no: 1, name: 'كلاسيك ذهبي' },
  { no: 2, name: 'شريط جانبي' },
  { no: 3, name: 'مؤسسي' },
  { no: 4, name: 'داكن' },
  { no: 5, name: 'بسيط' },
];

/** The stored choice, or null while none was made (the theme's own look). */
export function templateOf(doc: Pick<FactoryDoc, 'invtpl'> | null | undefined): TemplateNo | null {
  const n = Number(doc?.invtpl);
  return n === 1 || n === 2 || n === 3 || n === 4 || n === 5 ? n : null;
}

/** Templates 2 to 5 rebuild the head into a letterhead with words and signatures. */
export function hasLetterhead(t: TemplateNo | null): t is 2 | 3 | 4 | 5 {
  return t !== null && t >= 2;
}

/** The template button the card marks: the choice, else 1. */
export function markedTemplate(doc: Pick<FactoryDoc, 'invtpl'> | null | undefined): TemplateNo {
  return templateOf(doc) ?? 1;
}

/** The change that stores a choice. */
export function chooseTemplate(no: TemplateNo) {
  return <D extends Pick<FactoryDoc, 'invtpl'>>(doc: D): D => (doc.invtpl === no ? doc : { ...doc, invtpl: no });
}

/**
 * The number band's first cell in a letterhead: "رقم الفاتورة" with the bare number. A sales
 * statement keeps its own "بيان بيع رقم".
 */
export function letterheadNumberCell(cell: { label: string; value: string }): { label: string; value: string } {
  if (cell.label === 'بيان بيع رقم') return cell;
  return { label: 'رقم الفاتورة', value: cell.value.replace(/^\s*رقم\s*/, '') };
}
