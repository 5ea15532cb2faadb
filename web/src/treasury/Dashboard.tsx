// The owner's performance summary: the panel over the page and its tab, and the card switches of
// the settings. Figures from `dashboardFigures`; texts in the interface language.
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import type { FrameProps } from '../app/tabs';
import { todayText } from '../data/document';
import type { ScreenProps } from '../data/screen';
import { useStore } from '../ui/useStore';
import { arrangement, CARD_IDS, dashboardFigures, dashDeviceKey, hiddenOf, setHidden, type CardId, type Dashboard } from './dashboard';
import { cardTitle, countFigure, moneyFigure, text } from './dashboardTexts';
import { getOpenings } from './openingStore';
import './dashboard.css';

function readLocal(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}
function writeLocal(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // the document keeps the list
  }
}

const isEnglish = () => readLocal('qv-lang') === 'en' || document.body.classList.contains('qv-en');

/** The interface language, looked at again every 700 ms while shown. */
function useEnglish(): boolean {
  const [en, setEn] = useState(isEnglish);
  useEffect(() => {
    const t = setInterval(() => setEn(isEnglish()), 700);
    return () => clearInterval(t);
  }, []);
  return en;
}

/** The document the panel draws: the store's, taken again 700 ms after it changed. */
function useSettledDoc<T>(doc: T): T {
  const [shown, setShown] = useState(doc);
  useEffect(() => {
    if (doc === shown) return;
    const t = setTimeout(() => setShown(doc), 700);
    return () => clearTimeout(t);
  }, [doc, shown]);
  return shown;
}

const Money = ({ x, en }: { x: number; en: boolean }) => (
  <bdi dir="ltr" className="qv-db-money">
    {moneyFigure(x, en)}
  </bdi>
);

function Card({ id, en, children, tone }: { id: CardId; en: boolean; children: ReactNode; tone?: string }) {
  return (
    <section className={'qv-db-card' + (tone ? ' qv-db-' + tone : '')} data-card={id}>
      <h4>{cardTitle(id, en)}</h4>
      {children}
    </section>
  );
}

function Figure({ id, en, value, sub, tone }: { id: CardId; en: boolean; value: ReactNode; sub: string; tone: string }) {
  return (
    <Card id={id} en={en} tone={tone}>
      <div className="qv-db-value">{value}</div>
      <div className="qv-db-sub">{sub}</div>
    </Card>
  );
}

function TopTable({ id, rows, en, partyKey, empty }: { id: CardId; rows: Dashboard['top']; en: boolean; partyKey: 'customer' | 'supplier'; empty: 'noInvoices' | 'noPurchases' }) {
  return (
    <Card id={id} en={en}>
      {rows.length ? (
        <table className="qv-db-table">
          <thead>
            <tr>
              <th>{text('no', en)}</th>
              <th>{text(partyKey, en)}</th>
              <th>{text('date', en)}</th>
              <th>{text('total', en)}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((r, i) => (
              <tr key={i}>
                <td>
                  <bdi>{r.no}</bdi>
                </td>
                <td>{r.party}</td>
                <td>
                  <bdi dir="ltr">{r.date}</bdi>
                </td>
                <td>
                  <Money x={r.total} en={en} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : (
        <p className="qv-db-empty">{text(empty, en)}</p>
      )}
    </Card>
  );
}

const RING = ['#b3261e', '#1f5a5e', '#b08a4e', '#4b6b3a', '#7a4b6b', '#3a5b7a'];

function ByType({ d, en }: { d: Dashboard; en: boolean }) {
  const items = d.byType.filter((x) => x.value > 0.005);
  const total = items.reduce((s, x) => s + x.value, 0);
  const six = items.slice(0, 6);
  let at = 0;
  const stops = six.map((x, i) => {
    const from = (at / total) * 100;
    at += x.value;
    return `${RING[i]} ${from}% ${(at / total) * 100}%`;
  });
  return (
    <Card id="byType" en={en}>
      {six.length ? (
        <div className="qv-db-ring-row">
          <div className="qv-db-ring" style={{ background: `conic-gradient(${stops.join(', ')}, #e8e2d8 0)` }} />
          <ul className="qv-db-legend">
            {six.map((x, i) => (
              <li key={x.name}>
                <span className="qv-db-dot" style={{ background: RING[i] }} />
                <span>{x.name}</span> <Money x={x.value} en={en} />
              </li>
            ))}
          </ul>
        </div>
      ) : (
        <p className="qv-db-empty">{text('noSales', en)}</p>
      )}
    </Card>
  );
}

function Months({ d, en }: { d: Dashboard; en: boolean }) {
  const max = Math.max(1, ...d.months.flatMap((m) => [m.sales, m.purchases]));
  return (
    <Card id="months" en={en}>
      <div className="qv-db-bars">
        {d.months.map((m) => (
          <div className="qv-db-month" key={m.month}>
            <div className="qv-db-pair">
              <span className="qv-db-bar qv-db-bar-s" style={{ height: Math.max(0, (m.sales / max) * 100) + '%' }} title={moneyFigure(m.sales, en)} />
              <span className="qv-db-bar qv-db-bar-p" style={{ height: Math.max(0, (m.purchases / max) * 100) + '%' }} title={moneyFigure(m.purchases, en)} />
            </div>
            <span className="qv-db-mlabel">{m.label}</span>
          </div>
        ))}
      </div>
      <div className="qv-db-key">
        <span>
          <span className="qv-db-dot" style={{ background: '#1f5a5e' }} /> {text('netSales', en)}
        </span>
        <span>
          <span className="qv-db-dot" style={{ background: '#c96a5a' }} /> {text('purchases', en)}
        </span>
      </div>
    </Card>
  );
}

function Small({ label, value, sub }: { label: string; value: ReactNode; sub?: string }) {
  return (
    <div className="qv-db-small">
      <span>{label}</span>
      <b>{value}</b>
      {sub && <small>{sub}</small>}
    </div>
  );
}

function Aging({ d, en }: { d: Dashboard; en: boolean }) {
  const a = d.aging;
  const biggest = Math.max(0, ...a.buckets);
  const labels = [text('b0', en), text('b1', en), text('b2', en), text('b3', en)];
  return (
    <Card id="aging" en={en}>
      <div className="qv-db-smalls">
        <Small label={text('outstanding', en)} value={<Money x={a.total} en={en} />} sub={text('unpaid', en)} />
        <Small label={text('count', en)} value={countFigure(a.count)} />
      </div>
      {a.count ? (
        a.buckets.map((v, i) => (
          <div className="qv-db-bucket" key={i}>
            <span>{labels[i]}</span>
            <span className="qv-db-track">
              <span style={{ width: (biggest > 0 ? (v / biggest) * 100 : 0) + '%' }} />
            </span>
            <Money x={v} en={en} />
          </div>
        ))
      ) : (
        <p className="qv-db-empty">{text('noUnpaid', en)}</p>
      )}
      {a.undated.count > 0 && (
        <p className="qv-db-note">
          {text('noDate', en) + countFigure(a.undated.count) + ' · '}
          <Money x={a.undated.amount} en={en} />
        </p>
      )}
      {Math.abs(d.customerDebt - a.total) > 1 && (
        <p className="qv-db-note">
          {text('allDebt', en)}
          <Money x={d.customerDebt} en={en} />
        </p>
      )}
    </Card>
  );
}

function CardOf({ id, d, en }: { id: CardId; d: Dashboard; en: boolean }) {
  switch (id) {
    case 'sales':
      return <Figure id={id} en={en} tone="green" value={<Money x={d.sales} en={en} />} sub={text('month', en) + Number(d.month.slice(5, 7))} />;
    case 'profit':
      return d.missingPrices ? (
        <Figure id={id} en={en} tone="amber" value={text('na', en)} sub={text('noBuy', en) + d.missingPrices + text('items', en)} />
      ) : (
        <Figure id={id} en={en} tone={d.profit >= 0 ? 'green' : 'red'} value={<Money x={d.profit} en={en} />} sub={text('afterCost', en)} />
      );
    case 'cash':
      return <Figure id={id} en={en} tone="plain" value={<Money x={d.cash} en={en} />} sub={text('recorded', en)} />;
    case 'invValue':
      return <Figure id={id} en={en} tone="plain" value={<Money x={d.invValue} en={en} />} sub={text('atCost', en)} />;
    case 'purchases':
      return <Figure id={id} en={en} tone="red" value={<Money x={d.purchases} en={en} />} sub={text('fromSuppliers', en)} />;
    case 'expenses':
      return <Figure id={id} en={en} tone="amber" value={<Money x={d.expenses} en={en} />} sub={text('monthExpenses', en)} />;
    case 'top':
      return <TopTable id={id} rows={d.top} en={en} partyKey="customer" empty="noInvoices" />;
    case 'topPur':
      return <TopTable id={id} rows={d.topPur} en={en} partyKey="supplier" empty="noPurchases" />;
    case 'byType':
      return <ByType d={d} en={en} />;
    case 'months':
      return <Months d={d} en={en} />;
    case 'aging':
      return <Aging d={d} en={en} />;
    case 'today':
      return (
        <Card id={id} en={en}>
          <div className="qv-db-smalls">
            <Small label={text('todayCollection', en)} value={<Money x={d.todayCollection} en={en} />} />
            <Small label={text('stocked', en)} value={countFigure(d.stocked.length)} />
          </div>
          {d.stocked.length ? (
            <ul className="qv-db-list">
              {d.stocked.slice(0, 5).map((s) => (
                <li key={s.name}>
                  <span>{s.name}</span>
                  <bdi dir="ltr">{countFigure(s.qty) + (s.unit ? ' ' : '')}</bdi>
                  {s.unit}
                </li>
              ))}
            </ul>
          ) : (
            <p className="qv-db-empty">{text('noStock', en)}</p>
          )}
        </Card>
      );
    case 'salesmen':
      return (
        <Card id={id} en={en}>
          {d.salesmen.length ? (
            <ul className="qv-db-list">
              {d.salesmen.map((s) => (
                <li key={s.name}>
                  <span>{s.name}</span> <Money x={s.total} en={en} />
                </li>
              ))}
            </ul>
          ) : (
            <p className="qv-db-empty">{text('noSalesAt', en)}</p>
          )}
        </Card>
      );
    case 'debts':
      return (
        <Card id={id} en={en}>
          <div className="qv-db-smalls">
            <Small label={text('customerDebt', en)} value={<Money x={d.customerDebt} en={en} />} />
            <Small label={text('supplierDebt', en)} value={<Money x={d.supplierDebt} en={en} />} />
          </div>
        </Card>
      );
  }
}

/** The panel; `doc` null shows the red card with its retry. */
export function DashboardPanel({ doc, fid, onRetry }: { doc: ScreenProps['doc'] | null; fid: number; onRetry: () => void }) {
  const en = useEnglish();
  const settled = useSettledDoc(doc);
  const hidden = settled ? hiddenOf(settled, readLocal(dashDeviceKey(fid))) : [];
  const today = todayText(new Date());
  const d = useMemo(() => (settled ? dashboardFigures(settled, today, getOpenings()) : null), [settled, today]);
  if (!d) {
    return (
      <div className="qv-db" dir={en ? 'ltr' : 'rtl'}>
        <section className="qv-db-card qv-db-failed">
          <h4>{text('readFailed', en)}</h4>
          <p>{text('readFailedNote', en)}</p>
          <button type="button" className="qv-btn" onClick={onRetry}>
            {text('retry', en)}
          </button>
        </section>
      </div>
    );
  }
  return (
    <div className="qv-db" dir={en ? 'ltr' : 'rtl'}>
      <div className="qv-db-head">
        <h3>{text('head', en)}</h3>
        <span className="qv-db-badge">{text('preview', en) + ' · ' + text('factoryData', en)}</span>
      </div>
      {arrangement(hidden).map((row, i) => (
        <div key={i} className={'qv-db-row qv-db-row-' + row.kind + (row.cards.length === 1 ? ' qv-db-alone' : '')}>
          {row.cards.map((id) => (
            <CardOf key={id} id={id} d={d} en={en} />
          ))}
        </div>
      ))}
    </div>
  );
}

/** The main screen's panel tab: the owner's summary, over the page while it is shown. */
export function DashboardOverlay({ doc }: FrameProps) {
  const st = useStore();
  return <DashboardPanel doc={doc} fid={st.fid} onRetry={() => void 0} />;
}

/** "بطاقات لوحة التحكم": a switch per card; a change writes the list and this device's copy. */
export function DashboardCardsScreen({ doc, up }: ScreenProps) {
  const st = useStore();
  const en = useEnglish();
  const key = dashDeviceKey(st.fid);
  const hidden = hiddenOf(doc, readLocal(key));
  if (st.role !== 'owner') return null;
  const toggle = (id: CardId, on: boolean) => {
    const next = on ? hidden.filter((h) => h !== id) : [...hidden, id];
    writeLocal(key, JSON.stringify(CARD_IDS.filter((c) => next.includes(c))));
    up(setHidden(next));
  };
  return (
    <div className="qv-s-screen">
      <section className="qv-s-card qv-db-switches">
        <h3>{text('cardsTitle', en)}</h3>
        <p className="qv-s-note">{text('cardsNote', en)}</p>
        <div className="qv-db-switch-grid">
          {CARD_IDS.map((id) => (
            <label key={id} className="qv-switch" data-card={id}>
              <input type="checkbox" checked={!hidden.includes(id)} onChange={(e) => toggle(id, e.target.checked)} />
              {cardTitle(id, en)}
            </label>
          ))}
        </div>
      </section>
    </div>
  );
}
