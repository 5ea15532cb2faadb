// The notice at the bottom of the window after a document was sent. Text only, never markup.

let hideTimer: ReturnType<typeof setTimeout> | undefined;

function toastEl(): HTMLElement {
  let el = document.getElementById('qv-wa-toast');
  if (!el) {
    el = document.createElement('div');
    el.id = 'qv-wa-toast';
    el.setAttribute('dir', 'rtl');
    el.setAttribute('role', 'status');
    el.style.cssText = [
      'position:fixed',
      'left:50%',
      'bottom:24px',
      'transform:translateX(-50%)',
      'max-width:min(92vw,560px)',
      'box-sizing:border-box',
      'padding:12px 16px',
      'background:#111827',
      'color:#fff',
      'font-size:15px',
      'font-weight:600',
      'line-height:1.5',
      'border-radius:14px',
      'box-shadow:0 8px 24px rgba(0,0,0,.25)',
      'z-index:2147483647',
      'display:none',
    ].join(';');
    document.body.appendChild(el);
  }
  return el;
}

export type ToastPart = string | { link: string; href: string } | { button: string; onClick: () => void };

/** Shows the notice: texts as text, optional links and buttons, for the given seconds. */
export function showToast(parts: ToastPart[], seconds: number): HTMLElement {
  const el = toastEl();
  el.replaceChildren();
  for (const p of parts) {
    if (typeof p === 'string') {
      el.appendChild(document.createTextNode(p));
    } else if ('button' in p) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = p.button;
      b.style.cssText =
        'margin-inline-start:10px;padding:2px 10px;border:1px solid #93c5fd;border-radius:8px;background:transparent;color:#93c5fd;font:inherit;cursor:pointer';
      b.addEventListener('click', p.onClick);
      el.appendChild(b);
    } else {
      const a = document.createElement('a');
      a.href = p.href;
      a.target = '_blank';
      a.rel = 'noopener noreferrer';
      a.textContent = p.link;
      a.style.cssText = 'color:#93c5fd;text-decoration:underline;margin-inline-start:6px';
      el.appendChild(a);
    }
  }
  el.style.display = 'block';
  if (hideTimer) clearTimeout(hideTimer);
  hideTimer = setTimeout(() => {
    el.style.display = 'none';
  }, seconds * 1000);
  return el;
}
