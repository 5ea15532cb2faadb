// Renders a screen over a document held in memory, with an `up` that applies changes the way
// the store does (and can refuse them), so component tests see the screen react to its edits.
import { act, type ComponentType } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import type { Change, ScreenProps, UpResult } from '../data/screen';
import type { FactoryDoc } from '../data/types';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Mounted {
  container: HTMLElement;
  doc: () => FactoryDoc;
  /** makes `up` refuse every change with this message (undefined accepts again) */
  refuse: (msg: string | undefined) => void;
  unmount: () => void;
}

export function mount<P extends object>(Screen: ComponentType<ScreenProps & P>, start: FactoryDoc, extra: P): Mounted {
  const container = document.createElement('div');
  document.body.appendChild(container);
  const root: Root = createRoot(container);
  let doc = start;
  let refusal: string | undefined;
  const up = (change: Change): UpResult => {
    if (refusal !== undefined) return { ok: false, msg: refusal };
    doc = change(doc);
    render();
    return { ok: true };
  };
  const render = () => root.render(<Screen doc={doc} up={up} {...extra} />);
  act(render);
  return {
    container,
    doc: () => doc,
    refuse: (msg) => (refusal = msg),
    unmount: () => {
      act(() => root.unmount());
      container.remove();
    },
  };
}

/** The buttons whose text is exactly `text`. */
export function buttons(root: ParentNode, text: string): HTMLButtonElement[] {
  return [...root.querySelectorAll('button')].filter((b) => b.textContent === text);
}

export function button(root: ParentNode, text: string): HTMLButtonElement {
  const found = buttons(root, text);
  if (found.length !== 1) throw new Error(`expected one button "${text}", found ${found.length}`);
  return found[0];
}

export function click(el: HTMLElement): void {
  act(() => el.click());
}

/** Types into a controlled input the way a user does: focus, then a change event. */
export function type(input: HTMLInputElement | HTMLSelectElement, value: string): void {
  act(() => {
    input.focus();
    const proto = input instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value')?.set?.call(input, value);
    input.dispatchEvent(new Event(input instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}

export function blur(input: HTMLElement): void {
  act(() => input.blur());
}
