// The parts the invoice templates add to a sheet (letterhead, amount in words, signatures, side
// strip) and the tab's closing line. The sheet components place them in their order.
import { useSyncExternalStore, type ReactNode } from 'react';
import { factoryDisplay } from '../data/brand';
import type { Series } from '../data/records';
import type { FactoryDoc } from '../data/types';
import { footerStore } from './footer';
import { amountInWords } from './words';

/** Start block: the number band; centre: name and sub line; end: the logo, or nothing. */
export function Letterhead({ doc, band, logo }: { doc: FactoryDoc; band: ReactNode; logo: string }) {
  const { name, sub } = factoryDisplay(doc);
  return (
    <div className="qv-lh">
      <div className="qv-lh-start">{band}</div>
      <div className="qv-lh-mid">
        <div className="qv-lh-name">{name}</div>
        {sub && <div className="qv-lh-sub">{sub}</div>}
      </div>
      <div className="qv-lh-end">{logo && <img className="qv-caplogo" src={logo} alt="" />}</div>
    </div>
  );
}

export function SheetWords({ figure }: { figure: string }) {
  const words = amountInWords(figure);
  if (!words) return null;
  return <div className="qv-words">{'المبلغ كتابة: ' + words + '.'}</div>;
}

export function SignatureRow() {
  return (
    <div className="qv-sigrow">
      <div>المدير</div>
      <div>المحاسب</div>
      <div>توقيع المستلم</div>
    </div>
  );
}

/** Shown by template 2 only: the name written down the edge, the logo turned white at its foot. */
export function SideStrip({ doc, logo }: { doc: FactoryDoc; logo: string }) {
  return (
    <div className="qv-strip" aria-hidden="true">
      <div className="qv-strip-name">{factoryDisplay(doc).name}</div>
      {logo && <img className="qv-strip-logo" src={logo} alt="" />}
    </div>
  );
}

const TEXT_ALIGN = { right: 'right', center: 'center', left: 'left' } as const;

/** The invoice tab's closing line under its sheets; nothing while the tab has none. */
export function SheetFooter({ tab }: { tab: Series }) {
  const store = footerStore();
  const settings = useSyncExternalStore(store.subscribe, store.get, store.get);
  const line = settings[tab];
  if (!line.text) return null;
  return (
    <div
      className="qv-invfoot"
      data-tab={tab}
      style={{ fontFamily: line.font, fontSize: line.size + 'px', textAlign: TEXT_ALIGN[line.align], whiteSpace: 'pre-line', margin: '2mm 0', lineHeight: 1.5 }}
    >
      {line.text}
    </div>
  );
}
