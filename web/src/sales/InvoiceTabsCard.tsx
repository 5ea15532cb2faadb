// The owner's settings card of the invoice tabs: shown, name and first number of f, s and n.
import { useState } from 'react';
import { codeDigits } from '../data/document';
import type { Change, ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { badNote, MessageLine, type Note } from '../ui/MessageLine';
import { DEFAULT_TAB_NAMES, isTabShown, SERIES } from './invoice';
import { setTabFirst, setTabName, setTabShown } from './invoiceTabs';
import type { Series } from '../data/records';
import './sales.css';

const NOTE =
  'الاسم الفاضي = الاسم العادي، ورقم أول فاتورة فاضي = الترقيم العادي. الرقم بيتستخدم للفاتورة الجاية بس لو أكبر من آخر رقم في نفس التاب. الإخفاء وتغيير الاسم والرقم ما بيغيروش أي فاتورة قديمة.';

/** An input written when it loses focus or on Enter; between those it keeps what is typed. */
function CommitInput(props: { stored: string; placeholder: string; label: string; filter?: (t: string) => string; onCommit: (text: string) => void; className?: string }) {
  const [draft, setDraft] = useState<string | null>(null);
  const commit = () => {
    if (draft !== null) props.onCommit(draft);
    setDraft(null);
  };
  return (
    <input
      aria-label={props.label}
      className={props.className}
      placeholder={props.placeholder}
      value={draft ?? props.stored}
      onChange={(e) => setDraft(props.filter ? props.filter(e.target.value) : e.target.value)}
      onBlur={commit}
      onKeyDown={(e) => {
        if (e.key === 'Enter' && !e.nativeEvent.isComposing) commit();
      }}
    />
  );
}

function TabRow({ doc, ser, apply }: { doc: FactoryDoc; ser: Series; apply: (c: Change) => void }) {
  const first = doc.invSt?.[ser];
  return (
    <div className="qv-s-row" data-series={ser}>
      <label>
        <input type="checkbox" checked={isTabShown(doc, ser)} onChange={(e) => apply(setTabShown(ser, e.target.checked))} />
        إظهار
      </label>
      <CommitInput label={'اسم ' + DEFAULT_TAB_NAMES[ser]} stored={String(doc.stn?.[ser] ?? '')} placeholder={DEFAULT_TAB_NAMES[ser]} onCommit={(t) => apply(setTabName(ser, t))} />
      <CommitInput
        label={'أول رقم ' + DEFAULT_TAB_NAMES[ser]}
        className="qv-s-num"
        stored={first ? String(first) : ''}
        placeholder="أول رقم"
        filter={codeDigits}
        onCommit={(t) => apply(setTabFirst(ser, t))}
      />
    </div>
  );
}

export function InvoiceTabsCard({ doc, up }: ScreenProps) {
  const [note, setNote] = useState<Note | null>(null);
  const apply = (change: Change) => {
    // An unchanged value writes nothing.
    if (change(doc) === doc) return;
    const r = up(change);
    setNote(r.ok ? null : badNote(r.msg));
  };
  return (
    <section className="qv-s-card qv-inv-tabs-card">
      <h3>تابات الفواتير في العملاء: إظهار، اسم، ورقم أول فاتورة</h3>
      {SERIES.map((ser) => (
        <TabRow key={ser} doc={doc} ser={ser} apply={apply} />
      ))}
      <p className="qv-s-note">{NOTE}</p>
      <MessageLine note={note} />
    </section>
  );
}
