// A screen's button that leads to another tab ("روح لتبويب الأصناف"): the main screen listens.
type Listener = (tab: string) => void;
const listeners = new Set<Listener>();

/** Asks the main screen to show the tab of this name (ignored when the user does not have it). */
export function openTab(tab: string): void {
  for (const l of listeners) l(tab);
}

/** The main screen's subscription; answers the unsubscribe. */
export function onOpenTab(l: Listener): () => void {
  listeners.add(l);
  return () => listeners.delete(l);
}
