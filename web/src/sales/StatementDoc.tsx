// The statement of account as a document: header with logo, title, period and summary, the
// movement table and the bottom band, laid out at 718 px and scaled to its card on screen. It
// publishes `__qv99` for the output pipeline while it is on the page.
import { factoryDisplay, statementLogo } from '../data/brand';
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { moneyText } from '../data/money';
import type { FactoryDoc } from '../data/types';
import { readPaperSetting } from '../output/dom';
import { install } from '../output/install';
import { setRowSource } from '../output/rows';
import { useMeasuredRowWindow } from '../ui/useRowWindow';
import type { LedgerParty, Side } from '../parties/ledger';
import { statementDocName, statementTitleParts, type StatementLine, type StatementView } from './statement';
import { cardScale, COLUMN_TITLES, COLUMNS, fitStatement, GEOMETRY, type Measure, type StatementTexts } from './statementLayout';
import './statement.css';

export const BAND_NOTE = 'هذا الكشف حتى تاريخه. في حالة الاختلاف أو طلب مراجعة يرجى التواصل معنا';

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

/** Classes of a movement row: carried-balance rows stand out, every other row is shaded. */
export function rowClass(l: StatementLine, index: number): string {
  return [index % 2 ? 'qv-sx-alt' : '', l.entry ? '' : 'qv-sx-carry'].filter(Boolean).join(' ');
}

/** Which cells hold figures or codes (drawn left to right), by column. */
const CELL_CLASS = ['qv-sx-c-date', '', 'qv-sx-c-no', 'qv-sx-c-fig', 'qv-sx-c-fig', 'qv-sx-c-bal'];
const NUMERIC = [true, false, true, true, true, true];

export const MovementRow = memo(function MovementRow({ line, index }: { line: StatementLine; index: number }) {
  const cells = rowCells(line);
  return (
    <tr className={rowClass(line, index) || undefined} data-row={index}>
      {cells.map((text, c) => (
        <td key={c} className={CELL_CLASS[c] || undefined}>
          {NUMERIC[c] ? <span className="qv-sx-n">{text}</span> : text}
        </td>
      ))}
    </tr>
  );
});

/** The same row as a plain element, for the output pipeline's pages. */
export function movementRowElement(line: StatementLine, index: number): HTMLTableRowElement {
  const tr = document.createElement('tr');
  const cls = rowClass(line, index);
  if (cls) tr.className = cls;
  tr.setAttribute('data-row', String(index));
  rowCells(line).forEach((text, c) => {
    const td = document.createElement('td');
    if (CELL_CLASS[c]) td.className = CELL_CLASS[c];
    if (NUMERIC[c]) {
      const span = document.createElement('span');
      span.className = 'qv-sx-n';
      span.textContent = text;
      td.appendChild(span);
    } else td.textContent = text;
    tr.appendChild(td);
  });
  return tr;
}

/** A spacer standing in for the rows not drawn. */
function Gap({ height }: { height: number }) {
  if (!(height > 0)) return null;
  return (
    <tr className="qv-sx-gap" aria-hidden="true">
      <td colSpan={COLUMNS.length} style={{ height: height + 'px' }} />
    </tr>
  );
}

/**
 * The lines that can hold the widest text of a column: the longest descriptions and numbers
 * and the largest figures. Only these are worded and measured for the table's size.
 */
export function widestLines(lines: readonly StatementLine[], keep = 40): StatementLine[] {
  const picked = new Set<StatementLine>();
  const digits = (x: number) => (x < 0 ? 1 : 0) + String(Math.round(Math.abs(x) * 100)).length;
  const keys: ((l: StatementLine) => number)[] = [(l) => l.desc.length, (l) => l.no.length, (l) => digits(l.debit), (l) => digits(l.credit), (l) => digits(l.balance)];
  const n = lines.length;
  for (const key of keys) {
    if (n <= keep) {
      for (const l of lines) picked.add(l);
      break;
    }
    // The keep-th largest value, then every line above it and the first lines at it: the same
    // lines a stable sort from the largest would put first, without sorting the lines.
    const values = Float64Array.from(lines, key);
    const cut = values.slice().sort()[n - keep];
    let room = keep;
    for (let i = 0; i < n; i++) {
      if (values[i] > cut) {
        picked.add(lines[i]);
        room--;
      }
    }
    for (let i = 0; i < n && room > 0; i++) {
      if (values[i] === cut) {
        picked.add(lines[i]);
        room--;
      }
    }
  }
  return [...picked];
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
  print: () => Promise<boolean>;
}

export function StatementDoc({ doc, side, party, view }: StatementDocProps) {
  const wrapRef = useRef<HTMLDivElement>(null);
  const docRef = useRef<HTMLDivElement>(null);
  const bodyRef = useRef<HTMLTableSectionElement>(null);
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

  // Only the rows near the view are drawn; print and export take every row from the source.
  const lines = view.lines;
  const win = useMeasuredRowWindow(lines.length, bodyRef, fit?.table);
  useLayoutEffect(() => {
    const el = docRef.current;
    if (!el) return;
    setRowSource(el, { count: lines.length, rows: (from, to) => lines.slice(from, to).map((l, i) => movementRowElement(l, from + i)) });
  }, [lines]);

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
      make: () => setGeneration((g) => g + 1),
      print: () => install().rasterPrint(),
    };
    const w = window as Window & { __qv99?: Qv99 };
    w.__qv99 = api;
    return () => {
      if (w.__qv99 === api) delete w.__qv99;
    };
  }, [fitCard]);

  const rows = [];
  for (let i = win.first; i < win.last; i++) rows.push(<MovementRow key={i} line={lines[i]} index={i} />);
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
                <th key={t} data-col={t}>
                {t}
              </th>
              ))}
            </tr>
          </thead>
          <tbody ref={bodyRef}>
            <Gap height={win.above} />
            {rows}
            <Gap height={win.below} />
          </tbody>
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
