// Document hooks that put the factory's look on the page: the palette's variables and body
// classes, and the invoice template's root attribute the sheet rules key on.
import type { FactoryDoc } from '../data/types';
import { templateOf } from '../output/templates';
import { PALETTE_CLASSES, paletteOf } from './palette';

export function applyPalette(doc: FactoryDoc, root: HTMLElement = document.documentElement, body: HTMLElement = document.body): void {
  if (!body.classList.contains('qv-f12')) {
    root.style.removeProperty('--qv-ac');
    root.style.removeProperty('--qv-bg');
    return;
  }
  const p = paletteOf(doc.fico);
  root.style.setProperty('--qv-ac', p.colour);
  root.style.setProperty('--qv-bg', p.light);
  body.classList.remove('qv-mono');
  for (const [no, cls] of Object.entries(PALETTE_CLASSES)) body.classList.toggle(cls, Number(no) === p.no);
}

export function applyInvoiceTemplate(doc: FactoryDoc, root: HTMLElement = document.documentElement): void {
  const t = templateOf(doc);
  if (t === null) root.removeAttribute('data-invtpl');
  else if (root.getAttribute('data-invtpl') !== String(t)) root.setAttribute('data-invtpl', String(t));
}
