// The layers behind every page: the factory's ornament picture and the product's watermark. Both
// take no pointer events, lie behind the content and are never printed or captured.
import { safePicture } from '../data/brand';
import type { FactoryDoc } from '../data/types';
import { hex, mix, parseHex, luminance, type Rgb } from './appearance';

function setStyle(id: string, css: string): void {
  let el = document.getElementById(id);
  if (!css) {
    el?.remove();
    return;
  }
  if (!el) {
    el = document.createElement('style');
    el.id = id;
    document.head.appendChild(el);
  }
  if (el.textContent !== css) el.textContent = css;
}

/** `qv-ornall`: while a picture is set, themes drop their own backgrounds and a layer repeats it. */
export function ornamentCss(img: unknown): string {
  const src = safePicture(img);
  if (!src) return '';
  return [
    'html[data-fath] body, html[data-fath] .qv-main { background-image: none !important; }',
    '.qv-s-card::before, .qv-s-card::after { background-image: none !important; }',
    `body::before { content: ""; position: fixed; inset: 0; z-index: -1; pointer-events: none; background: url("${src}") repeat top center / 200px auto; opacity: .35; }`,
    '@media print { body::before { display: none !important; } }',
  ].join('\n');
}

export function applyOrnament(doc: FactoryDoc): void {
  setStyle('qv-ornall', ornamentCss(doc.ornImg));
}

/** The mark's colour from the page's background: 70 % towards white on dark, 60 % towards black on light. */
export function watermarkColour(background: string): string {
  const m = /rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(background);
  const c: Rgb | null = m ? [Number(m[1]), Number(m[2]), Number(m[3])] : parseHex(background);
  if (!c) return '#d8cdb9';
  return luminance(c) < 128 ? hex(mix(c, [255, 255, 255], 0.7)) : hex(mix(c, [0, 0, 0], 0.6));
}

function tile(colour: string): string {
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="150" height="150"><text x="75" y="80" text-anchor="middle" font-family="Noto Sans Arabic, sans-serif" font-size="22" fill="${colour}" transform="rotate(-30 75 75)">الزلفار</text></svg>`;
  return 'url("data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg) + '")';
}

let started = false;

export function startWatermark(): void {
  if (started || typeof MutationObserver === 'undefined') return;
  started = true;
  const layer = document.createElement('div');
  layer.id = 'qv-watermark';
  layer.className = 'no-print';
  layer.setAttribute('aria-hidden', 'true');
  layer.style.cssText = 'position:fixed;inset:0;z-index:-2;pointer-events:none;opacity:.08;background-repeat:repeat;background-size:150px 150px;';
  let last = '';
  const paint = () => {
    const colour = watermarkColour(getComputedStyle(document.body).backgroundColor);
    if (colour === last) return;
    last = colour;
    layer.style.backgroundImage = tile(colour);
  };
  const attach = () => {
    document.body.appendChild(layer);
    paint();
    let queued = false;
    const again = () => {
      if (queued) return;
      queued = true;
      requestAnimationFrame(() => {
        queued = false;
        paint();
      });
    };
    const obs = new MutationObserver(again);
    // Only root, body and head: a keystroke in a screen never wakes it.
    obs.observe(document.documentElement, { attributes: true, attributeFilter: ['class', 'style', 'data-fath'] });
    obs.observe(document.body, { attributes: true, attributeFilter: ['class', 'style'] });
    obs.observe(document.head, { childList: true, characterData: true, subtree: true });
  };
  if (document.body) attach();
  else document.addEventListener('DOMContentLoaded', attach, { once: true });
}
