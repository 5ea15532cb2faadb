// The invoice tabs of the customers tab: one sub-screen per series f, s, n, each a fresh editor
// of its series, shown while the tab is switched on and labelled with its name. A new invoice
// saved in a tab turns the tab into that invoice's card under the panel of the next actions.
import { useState, type ComponentType } from 'react';
import type { ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { recordById } from '../parties/indexes';
import { factoryTemplate, isTabShown, tabName } from './invoice';
import { DeliveryEditor } from './DeliveryEditor';
import './DeliverySheet';
import { SavedInvoice } from './InvoiceCard';
import { InvoiceEditor } from './InvoiceEditor';
import type { Series } from '../data/records';
import type { SalesPerms } from '../ui/usePerms';

export interface InvoiceTabProps extends ScreenProps {
  perms: SalesPerms;
  /** switches the customers tab to the sub-screen of this key */
  go: (key: string) => void;
}

export interface InvoiceSubScreen {
  key: string;
  label: (doc: FactoryDoc) => string;
  shown: (doc: FactoryDoc) => boolean;
  Screen: ComponentType<InvoiceTabProps>;
}

const tabKey = (ser: Series) => 'inv-' + ser;

export function InvoiceTab({ doc, up, perms, go, series }: InvoiceTabProps & { series: Series }) {
  const [saved, setSaved] = useState<number>();
  // A saved invoice deleted from its own card leaves the tab to a fresh editor, not to nothing.
  if (saved !== undefined && recordById(doc.invoices, saved)) {
    return (
      <SavedInvoice
        doc={doc}
        up={up}
        perms={perms}
        invId={saved}
        onDone={() => setSaved(undefined)}
        onNew={() => {
          setSaved(undefined);
          // the new invoice is written on tab f; while that tab is hidden, here
          if (series !== 'f' && isTabShown(doc, 'f')) go(tabKey('f'));
        }}
      />
    );
  }
  // under the `velka` template the tabs write delivery notes
  if (factoryTemplate(doc) === 'velka') return <DeliveryEditor doc={doc} up={up} perms={perms} series={series} onSaved={setSaved} />;
  return <InvoiceEditor doc={doc} up={up} perms={perms} series={series} onSaved={setSaved} />;
}

// One component per series, so that moving from one tab to another mounts a new editor.
const tabs: Record<Series, ComponentType<InvoiceTabProps>> = {
  f: (p) => <InvoiceTab {...p} series="f" />,
  s: (p) => <InvoiceTab {...p} series="s" />,
  n: (p) => <InvoiceTab {...p} series="n" />,
};

export const INVOICE_SUB_SCREENS: readonly InvoiceSubScreen[] = (['f', 's', 'n'] as const).map((ser) => ({
  key: tabKey(ser),
  label: (doc: FactoryDoc) => tabName(doc, ser),
  shown: (doc: FactoryDoc) => isTabShown(doc, ser),
  Screen: tabs[ser],
}));
