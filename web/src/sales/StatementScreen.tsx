// "كشف حساب العميل": choose a customer (or, from the suppliers tab, a supplier), a period and
// the merge with the linked partner; the statement document with its output actions below.
import { useMemo, useRef, useState, type ComponentType } from 'react';
import { codeDigits, partyCode, todayText } from '../data/document';
import type { ScreenProps } from '../data/screen';
import { PrintButton, SendBar } from '../output/controls';
import { recordById } from '../parties/indexes';
import { linkedPartner, type Side } from '../parties/ledger';
import { partnerWord, recordByCode, selectorLabel, sideRecords, sideWord, statementView } from './statement';
import { StatementDoc } from './StatementDoc';

/**
 * Places other screens fill: the customer's monthly discounts under the statement (with
 * their undo), shown for customers only.
 */
export const STATEMENT_SLOTS: {
  monthlyDiscounts?: ComponentType<ScreenProps & { custId: number }>;
} = {};

const NO_PHONE = 'لا يوجد رقم موبايل، اختر الشخص بنفسك في واتساب.';

export function StatementScreen({ doc, up, side = 'customers' }: ScreenProps & { side?: Side }) {
  const [id, setId] = useState('');
  const [code, setCode] = useState('');
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const [merge, setMerge] = useState(true);
  const docRef = useRef<HTMLDivElement>(null);
  const today = todayText(new Date());

  const records = sideRecords(doc, side);
  const party = id ? recordById(records, Number(id)) : undefined;
  const partner = party ? linkedPartner(doc, side, party) : undefined;
  const view = useMemo(
    () => (party ? statementView(doc, side, party, { merge: merge && !!partner, from, to, today }) : undefined),
    [doc, side, party, partner, merge, from, to, today],
  );

  const choose = (next: string) => {
    setId(next);
    setMerge(true);
    const r = next ? recordById(records, Number(next)) : undefined;
    setCode(r ? String(partyCode(doc, side, r)) : '');
  };
  const typeCode = (typed: string) => {
    const digits = codeDigits(typed);
    setCode(digits);
    const r = recordByCode(doc, side, digits);
    if (r) {
      setId(String(r.id));
      setMerge(true);
    }
  };

  const name = String(party?.name ?? '');
  const phone = String((party as { phone?: unknown } | undefined)?.phone ?? '').trim();
  const Discounts = STATEMENT_SLOTS.monthlyDiscounts;
  // The document on screen draws only the rows in view; the pipeline takes the rest from it.
  const getDoc = () => docRef.current?.querySelector<HTMLElement>('.qv-stcap.qv-stx') ?? null;

  return (
    <div className="qv-s-card qv-card qv-st-screen">
      <div className="qv-s-row no-print">
        {side === 'customers' && (
          <input
            className="qv-s-code"
            inputMode="numeric"
            placeholder="كود العميل"
            aria-label="كود العميل"
            value={code}
            onChange={(e) => typeCode(e.target.value)}
          />
        )}
        <select className="qv-st-pick" aria-label={'اختر ' + sideWord(side)} value={party ? String(party.id) : ''} onChange={(e) => choose(e.target.value)}>
          <option value="">{'اختر ' + sideWord(side) + '...'}</option>
          {records.map((r) => (
            <option key={r.id} value={String(r.id)}>
              {selectorLabel(doc, side, r)}
            </option>
          ))}
        </select>
        <label>
          من
          <input type="date" value={from} onChange={(e) => setFrom(e.target.value)} />
        </label>
        <label>
          إلى
          <input type="date" value={to} onChange={(e) => setTo(e.target.value)} />
        </label>
        {partner && (
          <label>
            <input type="checkbox" checked={merge} onChange={(e) => setMerge(e.target.checked)} />
            {' دمج حساب ' + partnerWord(side) + ' «' + String((partner as { name?: unknown }).name ?? '') + '» في الكشف (الصافي)'}
          </label>
        )}
      </div>
      {party && view && (
        <>
          <div ref={docRef}>
            <StatementDoc doc={doc} side={side} party={party} view={view} />
          </div>
          {side === 'customers' && Discounts && <Discounts doc={doc} up={up} custId={Number(party.id)} />}
          <SendBar
            getDoc={getDoc}
            docName={'كشف-حساب-' + name}
            phone={phone}
            after={<PrintButton getDoc={getDoc} />}
            below={phone ? undefined : <div className="qv-s-red no-print">{NO_PHONE}</div>}
          />
        </>
      )}
    </div>
  );
}
