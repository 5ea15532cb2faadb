// Unsaved editor drafts, one per editor kind, held in page memory only: they survive switching
// tabs and are gone with a reload. They never enter the document.
export type DraftKind = 'sale' | 'quote' | 'purchase';

const drafts = new Map<DraftKind, unknown>();

export function getDraft<T>(kind: DraftKind): T | undefined {
  return drafts.get(kind) as T | undefined;
}

export function putDraft<T>(kind: DraftKind, draft: T): void {
  drafts.set(kind, draft);
}

export function discardDraft(kind: DraftKind): void {
  drafts.delete(kind);
}

/** Every kind at once (tests and a reload); an editor clears only its own kind. */
export function discardAllDrafts(): void {
  drafts.clear();
}
