// `qv-uicss`: the section sizes of the document as rules scoped to each section.
import type { FactoryDoc } from '../data/types';
import { sectionCss } from './sections';

let last = '';
export function applySectionSizes(doc: FactoryDoc): void {
  const css = sectionCss(doc.ui2);
  if (css === last) return;
  last = css;
  let el = document.getElementById('qv-uicss');
  if (!css) return el?.remove();
  if (!el) {
    el = document.createElement('style');
    el.id = 'qv-uicss';
    document.head.appendChild(el);
  }
  el.textContent = css;
}
