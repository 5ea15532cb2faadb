// The interface language: Arabic as the screens are written, or English laid over the rendered
// page. Only node values and three attributes change; no node is replaced and no markup parsed.
import { hasArabic, translateText } from './translate';

export const LANG_KEY = 'qv-lang';
const ATTRS = ['placeholder', 'title', 'aria-label'] as const;

export type Language = 'ar' | 'en';

/** Only a stored "en" is English; anything else, or a storage that cannot be read, is Arabic. */
export function storedLanguage(): Language {
  try {
    return localStorage.getItem(LANG_KEY) === 'en' ? 'en' : 'ar';
  } catch {
    return 'ar';
  }
}

let current: Language = 'ar';
export const currentLanguage = (): Language => current;

/** Text node → (Arabic it had, English shown); forgotten with the node. */
const pairs = new WeakMap<Text, { ar: string; en: string }>();
let busy = false;
let observer: MutationObserver | null = null;
let arabicTitle = '';
let button: HTMLButtonElement | null = null;

const skipped = (el: Element): boolean => {
  const tag = el.tagName;
  return tag === 'SCRIPT' || tag === 'STYLE' || tag === 'TEXTAREA' || (el as HTMLElement).isContentEditable === true;
};

function translateNode(node: Text): void {
  const pair = pairs.get(node);
  const text = node.nodeValue ?? '';
  if (pair && text === pair.en) return;
  if (!hasArabic(text) && !/[\u0660-\u0669]/.test(text)) return;
  const en = translateText(text);
  pairs.set(node, { ar: text, en });
  if (en !== text) node.nodeValue = en;
}

function restoreNode(node: Text): void {
  const pair = pairs.get(node);
  if (!pair) return;
  // A text the screen changed while English was on stays as the screen set it.
  if (node.nodeValue === pair.en) node.nodeValue = pair.ar;
  pairs.delete(node);
}

function translateAttrs(el: Element): void {
  for (const a of ATTRS) {
    const v = el.getAttribute(a);
    if (v === null) continue;
    const kept = el.getAttribute('data-ar-' + a);
    if (kept !== null && v === translateText(kept)) continue;
    if (!hasArabic(v)) continue;
    const en = translateText(v);
    if (en === v) continue;
    el.setAttribute('data-ar-' + a, v);
    el.setAttribute(a, en);
  }
  // An option without a value keeps its Arabic text as its value, so what a screen reads stays.
  if (el.tagName === 'OPTION' && !el.hasAttribute('value') && hasArabic(el.textContent ?? '')) el.setAttribute('value', el.textContent ?? '');
}

function restoreAttrs(el: Element): void {
  for (const a of ATTRS) {
    const kept = el.getAttribute('data-ar-' + a);
    if (kept === null) continue;
    // Only while the attribute still shows our translation; a value the screen set stays.
    if (el.getAttribute(a) === translateText(kept)) el.setAttribute(a, kept);
    el.removeAttribute('data-ar-' + a);
  }
}

function walk(root: Node, english: boolean): void {
  if (root.nodeType === Node.TEXT_NODE) {
    const parent = root.parentElement;
    if (parent && skipped(parent)) return;
    if (english) translateNode(root as Text);
    else restoreNode(root as Text);
    return;
  }
  if (root.nodeType !== Node.ELEMENT_NODE && root.nodeType !== Node.DOCUMENT_FRAGMENT_NODE) return;
  const el = root as Element;
  if (root.nodeType === Node.ELEMENT_NODE) {
    if (skipped(el)) return;
    if (english) translateAttrs(el);
    else restoreAttrs(el);
  }
  for (let c = root.firstChild; c; c = c.nextSibling) walk(c, english);
}

function setDirection(lang: Language): void {
  const dir = lang === 'en' ? 'ltr' : 'rtl';
  const root = document.documentElement;
  if (root.lang !== lang) root.lang = lang;
  if (root.dir !== dir) root.dir = dir;
  for (const m of Array.from(document.querySelectorAll('main.app-shell'))) {
    if (m.getAttribute('lang') !== lang) m.setAttribute('lang', lang);
    if (m.getAttribute('dir') !== dir) m.setAttribute('dir', dir);
  }
  document.body.classList.toggle('qv-en', lang === 'en');
}

function relabel(): void {
  if (!button) return;
  button.textContent = current === 'en' ? 'عربي' : 'English';
  button.title = current === 'en' ? 'Language' : 'اللغة';
}

/** A pass of ours: the records it causes are taken and dropped, never walked again. */
function pass(fn: () => void): void {
  if (busy) return;
  busy = true;
  try {
    fn();
  } finally {
    observer?.takeRecords();
    busy = false;
  }
}

function onMutations(records: MutationRecord[]): void {
  if (busy) return;
  pass(() => {
    setDirection(current);
    const english = current === 'en';
    for (const r of records) {
      if (r.type === 'characterData') walk(r.target, english);
      else if (r.type === 'attributes') {
        const el = r.target as Element;
        if (r.attributeName && r.attributeName.startsWith('data-ar-')) continue;
        if (english) translateAttrs(el);
      } else for (const n of Array.from(r.addedNodes)) walk(n, english);
    }
  });
}

export function setLanguage(lang: Language): void {
  current = lang;
  try {
    localStorage.setItem(LANG_KEY, lang);
  } catch {
    // the switch still holds for this page
  }
  pass(() => {
    setDirection(lang);
    walk(document.body, lang === 'en');
    const title = lang === 'en' ? translateText(arabicTitle) : arabicTitle;
    if (document.title !== title) document.title = title;
    relabel();
  });
}

/** Where the button sits while the top bar shows it a place; else at the end of the body. */
function placeButton(): void {
  if (!button) return;
  const slot = document.querySelector('.qv-lslot');
  if (slot && button.parentElement !== slot) {
    slot.appendChild(button);
    button.classList.add('qv-inrow');
  } else if (!slot && button.parentElement !== document.body) {
    document.body.appendChild(button);
    button.classList.remove('qv-inrow');
  }
}

function wrapDialogs(): void {
  const w = window as Window & { __qvDialogsWrapped?: boolean };
  if (w.__qvDialogsWrapped) return;
  w.__qvDialogsWrapped = true;
  const alert0 = w.alert.bind(w);
  const confirm0 = w.confirm.bind(w);
  const prompt0 = w.prompt.bind(w);
  const t = (m: unknown) => (current === 'en' ? translateText(String(m ?? '')) : m);
  w.alert = (m?: unknown) => alert0(t(m) as string);
  w.confirm = (m?: string) => confirm0(t(m) as string);
  // the default value (the text to copy) is never translated
  w.prompt = (m?: string, d?: string) => prompt0(t(m) as string, d);
}

/** After the application is mounted: the button, the dialogs, the observer, and English if chosen. */
export function startLanguage(): void {
  if (observer) return;
  current = storedLanguage();
  arabicTitle = document.title;
  // The main screen sets the title later: keep the latest Arabic one.
  const titleWatch = new MutationObserver(() => {
    if (busy) return;
    const t = document.title;
    if (!hasArabic(t)) return;
    arabicTitle = t;
    const en = translateText(t);
    // Only a real change is written, and its own record is dropped: else the title loops.
    if (current === 'en' && en !== t) {
      document.title = en;
      titleWatch.takeRecords();
    }
  });
  titleWatch.observe(document.head, { childList: true, characterData: true, subtree: true });
  button = document.createElement('button');
  button.type = 'button';
  button.id = 'qv-langbtn';
  button.className = 'no-print';
  button.addEventListener('click', () => setLanguage(current === 'en' ? 'ar' : 'en'));
  document.body.appendChild(button);
  relabel();
  wrapDialogs();
  observer = new MutationObserver((records) => {
    onMutations(records);
    placeButton();
  });
  observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: [...ATTRS] });
  placeButton();
  pass(() => {
    setDirection(current);
    if (current === 'en') {
      walk(document.body, true);
      const title = translateText(arabicTitle);
      if (document.title !== title) document.title = title;
    }
  });
}
