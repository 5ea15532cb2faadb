// The invoice tabs of the customers tab: one sub-screen per series f, s, n, each a fresh editor
// of its series, shown while the tab is switched on and labelled with its name.
import type { ComponentType } from 'react';
import type { ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { isTabShown, tabName } from './invoice';
import { InvoiceEditor } from './InvoiceEditor';
import type { Series } from './records';
import type { SalesPerms } from './usePerms';

type TabProps = ScreenProps & { perms: SalesPerms };

export interface InvoiceSubScreen {
  key: string;
  label: (doc: FactoryDoc) => string;
  shown: (doc: FactoryDoc) => boolean;
  Screen: ComponentType<TabProps>;
}

// One component per series, so that moving from one tab to another mounts a new editor.
const editors: Record<Series, ComponentType<TabProps>> = {
  f: (p) => <InvoiceEditor {...p} series="f" />,
  s: (p) => <InvoiceEditor {...p} series="s" />,
  n: (p) => <InvoiceEditor {...p} series="n" />,
};

export const INVOICE_SUB_SCREENS: readonly InvoiceSubScreen[] = (['f', 's', 'n'] as const).map((ser) => ({
  key: 'inv-' + ser,
  label: (doc: FactoryDoc) => tabName(doc, ser),
  shown: (doc: FactoryDoc) => isTabShown(doc, ser),
  Screen: editors[ser],
}));
