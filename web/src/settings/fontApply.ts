// Puts the device's font, size and weights on the page; loads a font's package before it is
// stored, so a failed load never leaves a choice that does not apply.
import { fontCss, fontSheets, FONT_KEY, readFont, readSize, readWeights, SIZE_KEY, weightCss, WEIGHTS_KEY, type FontChoice } from './fonts';
import type { SizeCode } from './appearance';

const read = (k: string): string | null => {
  try {
    return localStorage.getItem(k);
  } catch {
    return null;
  }
};
const write = (k: string, v: string | null) => {
  try {
    if (v === null) localStorage.removeItem(k);
    else localStorage.setItem(k, v);
  } catch {
    // the choice applies on this page only
  }
};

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

const loaded = new Map<string, Promise<boolean>>();

/** Loads a font's two sheets and its Arabic face; answers whether it can be used. */
export function loadFont(f: FontChoice): Promise<boolean> {
  if (!f.pkg) return Promise.resolve(true);
  let p = loaded.get(f.key);
  if (!p) {
    p = Promise.all(
      fontSheets(f).map(
        (href) =>
          new Promise<boolean>((resolve) => {
            const link = document.createElement('link');
            link.rel = 'stylesheet';
            link.href = href;
            link.dataset.qvFont = f.key;
            link.onload = () => resolve(true);
            link.onerror = () => {
              link.remove();
              resolve(false);
            };
            document.head.appendChild(link);
          }),
      ),
    ).then(async (ok) => {
      if (!ok.every(Boolean)) return false;
      try {
        const faces = await document.fonts.load(`16px '${f.key}'`, 'فا');
        return faces.length > 0;
      } catch {
        return false;
      }
    });
    p.then((ok) => {
      if (!ok) loaded.delete(f.key);
    });
    loaded.set(f.key, p);
  }
  return p;
}

export const currentFont = (): FontChoice => readFont(read(FONT_KEY));
export const currentSize = (): SizeCode => readSize(read(SIZE_KEY));
export const currentWeights = (): Record<string, number> => readWeights(read(WEIGHTS_KEY));

/** Loads, then stores and applies; a font that fails to load changes nothing. */
export async function chooseFont(f: FontChoice): Promise<boolean> {
  if (!(await loadFont(f))) return false;
  write(FONT_KEY, f.key || null);
  setStyle('qv-fontcss', fontCss(f));
  return true;
}

export function chooseSize(z: SizeCode): void {
  write(SIZE_KEY, z === 'm' ? null : z);
  window.dispatchEvent(new Event('qv-owner-size'));
}

export function chooseWeight(part: string, weight: number | null): void {
  const w = currentWeights();
  if (weight === null) delete w[part];
  else w[part] = weight;
  write(WEIGHTS_KEY, Object.keys(w).length ? JSON.stringify(w) : null);
  setStyle('qv-wtcss', weightCss(w));
}

/** The reset of the entry-screen sub-tab: the three keys and both rules go, the size is medium. */
export function resetFonts(): void {
  write(FONT_KEY, null);
  write(WEIGHTS_KEY, null);
  write(SIZE_KEY, null);
  setStyle('qv-fontcss', '');
  setStyle('qv-wtcss', '');
  window.dispatchEvent(new Event('qv-owner-size'));
}

/** At start: the stored weights at once, the stored font once its package has loaded. */
export function applyFontSettings(): void {
  setStyle('qv-wtcss', weightCss(currentWeights()));
  const f = currentFont();
  if (f.key) void loadFont(f).then((ok) => ok && setStyle('qv-fontcss', fontCss(f)));
}
