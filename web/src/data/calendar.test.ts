// Calendar arithmetic in the factory's own zone, which keeps summer time.
process.env.TZ = 'Africa/Cairo';
import { describe, expect, it } from 'vitest';
import { todayText } from './document';
import { addDays, addMonths, dateRange, daysBetween, isDateText, monthEnd, weekStart, weekday } from './calendar';

describe('calendar on date text', () => {
  it('runs in Africa/Cairo with its summer-time changes', () => {
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe('Africa/Cairo');
    // 24 April 2026 starts at 01:00; 29 October 2026 has 25 hours
    expect(new Date(2026, 3, 24, 0, 30).getHours()).toBe(1);
    expect(new Date(2026, 9, 30).getTime() - new Date(2026, 9, 29).getTime()).toBe(25 * 3600_000);
    expect(todayText(new Date('2026-04-23T22:30:00Z'))).toBe('2026-04-24');
  });

  it.each([
    ['2026-04-23', 1, '2026-04-24'],
    ['2026-04-24', 1, '2026-04-25'],
    ['2026-10-29', 1, '2026-10-30'],
    ['2026-10-25', 9, '2026-11-03'],
    ['2028-02-28', 1, '2028-02-29'],
    ['2028-03-01', -1, '2028-02-29'],
    ['2026-12-31', 1, '2027-01-01'],
  ])('%s + %i days = %s', (d, n, want) => {
    expect(addDays(d, n)).toBe(want);
  });

  it.each([
    ['2026-10-25', '2026-11-03', 9],
    ['2027-04-25', '2027-05-03', 8],
    ['2026-04-20', '2026-04-27', 7],
    ['2026-03-10', '2026-03-01', -9],
  ])('days from %s to %s: %i', (a, b, want) => {
    expect(daysBetween(a, b)).toBe(want);
  });

  it('names weekdays and finds the Saturday of a week', () => {
    expect(weekday('2026-04-24')).toBe(5); // Friday
    expect(weekday('2026-04-25')).toBe(6); // Saturday
    expect(weekStart('2026-04-24')).toBe('2026-04-18');
    expect(weekStart('2026-04-25')).toBe('2026-04-25');
    expect(weekStart('2026-10-29')).toBe('2026-10-24');
  });

  it('steps months on year and month and knows month ends', () => {
    expect(addMonths('2026-03', -1)).toBe('2026-02');
    expect(addMonths('2026-01', -1)).toBe('2025-12');
    expect(addMonths('2026-12', 1)).toBe('2027-01');
    expect(monthEnd('2028-02-10')).toBe('2028-02-29');
    expect(monthEnd('2027-02-10')).toBe('2027-02-28');
    expect(monthEnd('2026-03-31')).toBe('2026-03-31');
  });

  it('reads only real dates and lists a bounded range', () => {
    expect(['2026-02-29', '2026-13-01', '26-03-01', '2026-3-1', ''].map(isDateText)).toEqual([false, false, false, false, false]);
    expect(isDateText('2028-02-29')).toBe(true);
    expect(dateRange('2026-10-25', '2026-11-03')).toHaveLength(10);
    expect(dateRange('2026-01-01', '2026-06-30', 93).at(-1)).toBe('2026-04-03');
    expect(dateRange('2026-03-02', '2026-03-01')).toEqual([]);
  });
});
