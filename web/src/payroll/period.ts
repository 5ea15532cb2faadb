// The pay period: a week (Saturday to Friday), a month, or chosen days.
import { addDays, addMonths, dateRange, isDateText, monthEnd, monthStart, weekStart } from '../data/calendar';

export type PeriodKind = 'week' | 'month' | 'custom';

export interface Period {
  kind: PeriodKind;
  anchor: string;
  from: string;
  to: string;
}

/** Days listed for a period at most; a longer chosen period keeps its last date. */
export const MAX_PERIOD_DAYS = 93;

export interface PeriodDays {
  from: string;
  to: string;
  days: string[];
}

/** First and last day of a period and the days it lists. */
export function periodDays(p: Period, today: string): PeriodDays {
  const anchor = isDateText(p.anchor) ? p.anchor : today;
  let from: string;
  let to: string;
  if (p.kind === 'week') {
    from = weekStart(anchor);
    to = addDays(from, 6);
  } else if (p.kind === 'month') {
    from = monthStart(anchor);
    to = monthEnd(anchor);
  } else {
    from = isDateText(p.from) ? p.from : today;
    to = isDateText(p.to) ? p.to : from;
    if (to < from) to = from;
  }
  return { from, to, days: dateRange(from, to, MAX_PERIOD_DAYS) };
}

/** The period a user sees on entering the tab. */
export function initialPeriod(today: string): Period {
  return { kind: 'month', anchor: today, from: today, to: today };
}

/** A month period on the month `n` months from the period's anchor month. */
export function stepMonth(p: Period, n: number, today: string): Period {
  const anchor = isDateText(p.anchor) ? p.anchor : today;
  return monthPeriod(addMonths(anchor.slice(0, 7), n));
}

/** The month period of YYYY-MM. */
export function monthPeriod(month: string): Period {
  const first = month + '-01';
  return { kind: 'month', anchor: first, from: first, to: first };
}

/** A chip pressed: custom starts from the days the current kind shows. */
export function chooseKind(p: Period, kind: PeriodKind, today: string): Period {
  if (kind === p.kind) return p;
  if (kind === 'custom') {
    const { from, to } = periodDays(p, today);
    return { ...p, kind, from, to };
  }
  return { ...p, kind };
}

const MONTH_NAME = new Intl.DateTimeFormat('ar-EG', { month: 'long', year: 'numeric', timeZone: 'UTC' });
const MONTH_SHORT = new Intl.DateTimeFormat('ar-EG', { month: 'long', year: '2-digit', timeZone: 'UTC' });

function monthDate(month: string): Date {
  return new Date(Date.UTC(Number(month.slice(0, 4)), Number(month.slice(5, 7)) - 1, 1));
}

/** "مارس ٢٠٢٦" */
export function monthName(month: string): string {
  return MONTH_NAME.format(monthDate(month));
}

/** "مارس ٢٦" */
export function monthTabName(month: string): string {
  return MONTH_SHORT.format(monthDate(month));
}

/** The period as the pay slip names it: the month's name, else first day " → " last day. */
export function periodLabel(p: Period, days: PeriodDays): string {
  return p.kind === 'month' ? monthName(days.from.slice(0, 7)) : days.from + ' → ' + days.to;
}
