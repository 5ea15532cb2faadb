// The statement of account as a document: header with logo, title, period and summary, the
// movement table and the bottom band, laid out at 718 px and scaled to its card on screen. It
// publishes `__qv99` for the output pipeline while it is on the page.
import { factoryDisplay, statementLogo } from '../data/brand';
import { memo, useCallback, useEffect, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState, type Ref } from 'react';
import { flushSync } from 'react-dom';
import { moneyText } from '../data/money';
import type { FactoryDoc } from '../data/types';
import { readPaperSetting } from '../output/dom';
import { install } from '../output/install';
import type { LedgerParty, Side } from '../parties/ledger';
import { statementDocName, statementTitleParts, type StatementLine, type StatementView } from './statement';
import { cardScale, COLUMN_TITLES, COLUMNS, fitStatement, GEOMETRY, type Measure, type StatementTexts } from './statementLayout';
import './statement.css';

export const BAND_NOTE = 'هذا الكشف حتى تاريخه. في حالة الاختلاف أو طلب مراجعة يرجى التواصل معنا';

/**
 * Rows drawn in the first frame; each later frame draws twice as many as the one before, up to
 * a cap. The browser lays out the whole table again whenever rows are added, so few large
 * chunks cost far less than many small ones, and the first frame stays short.
 */
const FIRST_ROWS = 60;
const MAX_CHUNK = 500;

const figure = (x: number): string => (x ? moneyText(x) : '');

/** The cells of a movement row as the table shows them. */
export function rowCells(l: StatementLine): string[] {
  return [l.date, l.desc, l.no, figure(l.debit), figure(l.credit), moneyText(l.balance)];
}

/** Text widths from a canvas in the document's own font; none where the browser has no canvas. */
function canvasMeasure(family: string): Measure | null {
  let ctx: CanvasRenderingContext2D | null = null;
  try {
    ctx = document.createElement('canvas').getContext('2d');
  } catch {
    ctx = null;
  }
  if (!ctx || typeof ctx.measureText !== 'function') return null;
  const c = ctx;
  const cache = new Map<string, number>();
  return (text, size, bold) => {
    // Widths grow in proportion to the size: measure once at 100 px and scale.
    const key = (bold ? 'b' : 'r') + text;
    let w = cache.get(key);
    if (w === undefined) {
      c.font = `${bold ? 700 : 400} 100px ${family}`;
      w = c.measureText(text).width;
      cache.set(key, w);
    }
    return (w * size) / 100;
  };
}

const MovementRow = memo(function MovementRow({ line, carry }: { line: StatementLine; carry: boolean }) {
  const [date, desc, no, debit, credit, balance] = rowCells(line);
  return (
    <tr className={carry ? 'qv-sx-carry' : undefined}>
      <td className="qv-sx-c-date">
        <span className="qv-sx-n">{date}</span>
      </td>
      <td>{desc}</td>
      <td className="qv-sx-c-no">
        <span className="qv-sx-n">{no}</span>
      </td>
      <td className="qv-sx-c-fig">
        <span className="qv-sx-n">{debit}</span>
      </td>
      <td className="qv-sx-c-fig">
        <span className="qv-sx-n">{credit}</span>
      </td>
      <td className="qv-sx-c-bal">
        <span className="qv-sx-n">{balance}</span>
      </td>
    </tr>
  );
});

/** Rows of one body section. Sections that are full never change, so the browser keeps their layout. */
const SECTION = 100;

function sections(lines: readonly StatementLine[], shown: number): [number, number][] {
  const out: [number, number][] = [];
  for (let from = 0; from < shown; from += SECTION) out.push([from, Math.min(shown, from + SECTION)]);
  // An empty statement still has its (empty) body.
  return out.length || lines.length ? out : [[0, 0]];
}

const Section = memo(function Section({ lines, from, to }: { lines: readonly StatementLine[]; from: number; to: number }) {
  const rows = [];
  for (let i = from; i < to; i++) rows.push(<MovementRow key={i} line={lines[i]} carry={!lines[i].entry} />);
  return <tbody>{rows}</tbody>;
});

/** How many rows are drawn: all of them a few frames after the statement changes. */
function useProgressiveRows(lines: readonly StatementLine[]): { shown: number; complete: () => void } {
  const [state, setState] = useState({ lines, shown: Math.min(lines.length, FIRST_ROWS) });
  const shown = state.lines === lines ? state.shown : Math.min(lines.length, FIRST_ROWS);
  if (state.lines !== lines) setState({ lines, shown });
  useEffect(() => {
    if (shown >= lines.length) return;
    const grow = () => {
      const chunk = Math.min(MAX_CHUNK, Math.max(FIRST_ROWS, shown));
      // Drawn inside this frame, so each chunk is laid out once.
      flushSync(() => setState((s) => (s.lines === lines ? { lines, shown: Math.min(lines.length, s.shown + chunk) } : s)));
    };
    const raf = typeof requestAnimationFrame === 'function' ? requestAnimationFrame(grow) : undefined;
    const t = raf === undefined ? setTimeout(grow, 16) : undefined;
    return () => {
      if (raf !== undefined) cancelAnimationFrame(raf);
      if (t !== undefined) clearTimeout(t);
    };
  }, [lines, shown]);
  const complete = useCallback(() => {
    flushSync(() => setState((s) => ({ lines: s.lines, shown: s.lines.length })));
  }, []);
  return { shown, complete };
}

/**
 * The lines that can hold the widest text of a column: the longest descriptions and numbers
 * and the largest figures. Only these are worded and measured for the table's size.
 */
export function widestLines(lines: readonly StatementLine[], keep = 40): StatementLine[] {
  const picked = new Set<StatementLine>();
  const digits = (x: number) => (x < 0 ? 1 : 0) + String(Math.round(Math.abs(x) * 100)).length;
  const keys: ((l: StatementLine) => number)[] = [(l) => l.desc.length, (l) => l.no.length, (l) => digits(l.debit), (l) => digits(l.credit), (l) => digits(l.balance)];
  for (const key of keys) {
    const ranked = lines.map((l) => [key(l), l] as const).sort((x, y) => y[0] - x[0]);
    for (let i = 0; i < Math.min(keep, ranked.length); i++) picked.add(ranked[i][1]);
  }
  return [...picked];
}

export interface StatementDocHandle {
  /** draws every row now: before the document is captured or printed */
  complete: () => void;
}

export interface StatementDocProps {
  doc: FactoryDoc;
  side: Side;
  party: LedgerParty & { name?: unknown; code?: number | string };
  view: StatementView;
}

interface Qv99 {
  width: () => number;
  paper: () => 'A4' | 'A5';
  paperScale: () => number;
  docName: () => string;
  fitCard: () => void;
  make: () => void;
  print: () => Promise<void>;
}

export function StatementDoc({ doc, side, party, view, handle }: StatementDocProps & { handle?: Ref<StatementDocHandle> }) {
  const wrapRef = useRef<HTMLDivElement>(null);
  const docRef = useRef<HTMLDivElement>(null);
  const [zoom, setZoom] = useState(1);
  const [family, setFamily] = useState('');
  const [generation, setGeneration] = useState(0);

  const merged = !!view.partner;
  const title = statementTitleParts(doc, side, party, merged);
  const logo = statementLogo(doc);
  const factory = factoryDisplay(doc).name;
  const balance = moneyText(view.balance);
  const summary: [string, string][] = [
    ['إجمالي المسحوبات', moneyText(view.debit)],
    ['إجمالي المدفوعات', moneyText(view.credit)],
    ['الرصيد الحالي', balance],
  ];
  const periodText = 'في الفترة ' + view.periodFrom + ' إلى ' + view.periodTo;

  const texts: StatementTexts = useMemo(
    () => ({
      title: title.head + title.name + title.tail,
      period: periodText,
      summary,
      rows: widestLines(view.lines).map(rowCells),
      band: ['الرصيد الحالي', balance, BAND_NOTE],
    }),
    // The texts follow the statement; the summary and band are figures of the same view.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [view, title.head, title.name, title.tail],
  );
  const fit = useMemo(() => {
    const m = family ? canvasMeasure(family) : null;
    return m ? fitStatement(texts, m) : null;
    // `generation` asks for a new layout (fonts arrived, make()).
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [texts, family, generation]);

  const { shown, complete } = useProgressiveRows(view.lines);
  useImperativeHandle(handle, () => ({ complete }), [complete]);
  const completeRef = useRef(complete);
  completeRef.current = complete;

  const fitCard = useCallback(() => {
    const w = wrapRef.current?.clientWidth ?? 0;
    setZoom(cardScale(w));
  }, []);

  useLayoutEffect(() => {
    const el = docRef.current;
    if (el) setFamily(getComputedStyle(el).fontFamily || 'sans-serif');
    fitCard();
  }, [fitCard]);

  useEffect(() => {
    const wrap = wrapRef.current;
    if (!wrap || typeof ResizeObserver !== 'function') return;
    const ro = new ResizeObserver(() => fitCard());
    ro.observe(wrap);
    return () => ro.disconnect();
  }, [fitCard]);

  useEffect(() => {
    // Widths measured before the fonts arrive are the fallback font's: lay out again.
    const fonts = (document as Document & { fonts?: FontFaceSet }).fonts;
    if (!fonts) return;
    let live = true;
    const again = () => live && setGeneration((g) => g + 1);
    void fonts.ready.then(again);
    fonts.addEventListener?.('loadingdone', again);
    return () => {
      live = false;
      fonts.removeEventListener?.('loadingdone', again);
    };
  }, []);

  useEffect(() => {
    install();
    const api: Qv99 = {
      width: () => GEOMETRY.width,
      paper: () => readPaperSetting().paper,
      paperScale: () => (readPaperSetting().paper === 'A5' ? 128 / 190 : 1),
      docName: () => {
        const el = docRef.current;
        return statementDocName(el?.querySelector('.qv-sx-title')?.textContent ?? '', el?.querySelector('.qv-sx-cust')?.textContent ?? '');
      },
      fitCard,
      make: () => {
        completeRef.current();
        setGeneration((g) => g + 1);
      },
      print: () => {
        completeRef.current();
        return install().rasterPrint();
      },
    };
    const w = window as Window & { __qv99?: Qv99 };
    w.__qv99 = api;
    return () => {
      if (w.__qv99 === api) delete w.__qv99;
    };
  }, [fitCard]);

  const px = (n: number | undefined) => (n === undefined ? undefined : n + 'px');
  return (
    <div className="qv-stwrap" ref={wrapRef}>
      <div className="qv-stcap qv-stx qv-stdoc" ref={docRef} dir="rtl" style={{ zoom }} data-lines={view.lines.length}>
        <div className={'qv-sx-head' + (fit?.stacked ? ' qv-sx-stacked' : '')}>
          <div className="qv-sx-logo">{logo ? <img src={logo} alt="" /> : <b>{factory}</b>}</div>
          <div className="qv-sx-info">
            <div className="qv-sx-title" style={{ fontSize: px(fit?.title) }}>
              {title.head}
              <span className="qv-sx-cust">{title.name}</span>
              {title.tail}
            </div>
            <div className="qv-sx-period" style={{ fontSize: px(fit?.period) }}>
              {'في الفترة '}
              <span className="qv-sx-n">{view.periodFrom}</span>
              {' إلى '}
              <span className="qv-sx-n">{view.periodTo}</span>
            </div>
            <div className="qv-sx-sum">
              {summary.map(([label, fig], i) => (
                <div className="qv-sx-cell" key={label}>
                  <div className="qv-sx-lbl" style={{ fontSize: px(fit?.labels[i]) }}>
                    {label}
                  </div>
                  <div className="qv-sx-fig" style={{ fontSize: px(fit?.figures[i]) }}>
                    <span className="qv-sx-n">{fig}</span>
                  </div>
                </div>
              ))}
            </div>
          </div>
        </div>
        <table className="qv-sx-table" style={{ fontSize: px(fit?.table) }}>
          <colgroup>
            {COLUMNS.map((p, i) => (
              <col key={i} style={{ width: p + '%' }} />
            ))}
          </colgroup>
          <thead>
            <tr>
              {COLUMN_TITLES.map((t) => (
                <th key={t}>{t}</th>
              ))}
            </tr>
          </thead>
          {sections(view.lines, shown).map(([from, to]) => (
            <Section key={from} lines={view.lines} from={from} to={to} />
          ))}
        </table>
        <div
          className={'qv-sx-band' + (fit?.bandWrap ? ' qv-sx-wrap' : '')}
          style={
            fit
              ? { fontSize: px(fit.band), lineHeight: px(fit.bandLineHeight), paddingTop: px(fit.bandPadding), paddingBottom: px(fit.bandPadding) }
              : undefined
          }
        >
          <b>الرصيد الحالي</b>
          <b className="qv-sx-n">{balance}</b>
          <span className="qv-sx-note">{BAND_NOTE}</span>
        </div>
      </div>
    </div>
  );
}
