// Keeps the window-size zoom on #root: when anything removes it, the size rule applies it again.

export function watchRootZoom(root: HTMLElement): MutationObserver {
  let queued = false;
  const obs = new MutationObserver(() => {
    if (root.style.getPropertyValue('zoom') !== '' || queued) return;
    queued = true;
    setTimeout(() => {
      queued = false;
      window.dispatchEvent(new Event('qv-size'));
    }, 0);
  });
  obs.observe(root, { attributes: true, attributeFilter: ['style'] });
  return obs;
}

let attached = false;

/** Attaches as soon as #root exists: at once, on load, else every 200 ms up to 40 times. */
export function installZoomGuard(): void {
  const tryAttach = (): boolean => {
    if (attached) return true;
    const root = document.getElementById('root');
    if (!root) return false;
    attached = true;
    watchRootZoom(root);
    return true;
  };
  if (tryAttach()) return;
  const onLoad = () => {
    if (tryAttach()) return;
    let tries = 0;
    const timer = setInterval(() => {
      if (tryAttach() || ++tries >= 40) clearInterval(timer);
    }, 200);
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', onLoad, { once: true });
  else onLoad();
}
