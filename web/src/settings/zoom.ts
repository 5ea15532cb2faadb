// The window-size rule: the zoom of #root from the page's width and the user's size code, on
// start, on resize (once per frame), on orientation change and on the `qv-size` event.
import { settleZoom, sizeCode, zoomFor } from './appearance';
import { currentSize } from './fontApply';

let scaledBoxes: boolean | null = null;

/**
 * Whether the engine reports boxes under CSS zoom in zoomed pixels, as the standard (and
 * Chromium, WebView2's engine) does. WebKitGTK 2.50 reports them unzoomed while drawing them
 * zoomed: its hit testing, WebDriver and every measurement of ours (windowed rows, fits)
 * would disagree with the screen, so there the page keeps zoom 1.
 */
export function zoomScalesBoxes(): boolean {
  if (scaledBoxes !== null) return scaledBoxes;
  const outer = document.createElement('div');
  outer.style.cssText = 'position:absolute;left:0;top:0;visibility:hidden;zoom:2';
  const inner = document.createElement('div');
  inner.style.cssText = 'width:100px;height:1px';
  outer.appendChild(inner);
  document.body.appendChild(outer);
  scaledBoxes = inner.getBoundingClientRect().width > 150;
  outer.remove();
  return scaledBoxes;
}

function apply(): void {
  const root = document.getElementById('root');
  if (!root || !document.body) return;
  if (!zoomScalesBoxes()) {
    if (root.style.getPropertyValue('zoom') !== '1') root.style.setProperty('zoom', '1');
    return;
  }
  const w = document.documentElement.clientWidth || window.innerWidth || 480;
  const z = zoomFor(w, sizeCode(document.documentElement.dataset.qvSize));
  const set = (v: number) => {
    const text = String(Math.round(v * 1000) / 1000);
    if (root.style.getPropertyValue('zoom') !== text) root.style.setProperty('zoom', text);
  };
  set(z);
  if (z > 1) {
    const el = document.documentElement;
    set(
      settleZoom(z, (v) => {
        set(v);
        return el.scrollWidth > el.clientWidth + 1;
      }),
    );
  }
}

let started = false;

export function startZoomRule(): void {
  if (started) return;
  started = true;
  let queued = false;
  const soon = () => {
    if (queued) return;
    queued = true;
    requestAnimationFrame(() => {
      queued = false;
      apply();
    });
  };
  window.addEventListener('resize', soon);
  window.addEventListener('orientationchange', soon);
  window.addEventListener('qv-size', apply);
  // A choice in the fonts card applies at once for the owner.
  window.addEventListener('qv-owner-size', () => {
    if (document.documentElement.dataset.qvOwner !== '1') return;
    document.documentElement.dataset.qvSize = currentSize();
    apply();
  });
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', apply, { once: true });
  else apply();
}
