import { describe, expect, it } from 'vitest';
import { cleanFileName, invoiceFileName, latinBase, snapshotImageNames, statementFileName, statementPrintTitle } from './names';
import { chatAddress, waNumber } from './phone';

describe('file names', () => {
  it.each([
    ['12', 'مخزن الشرق', 'فاتورة 12 - مخزن الشرق'],
    ['12', '', 'Invoice-12'],
    ['', 'مخزن الشرق', 'مخزن الشرق'],
    ['', '', 'فاتورة'],
    ['7', 'a/b\\c:d*e?f"g<h>i|j', 'فاتورة 7 - a-b-c-d-e-f-g-h-i-j'],
    ['7', 'سطر\r\n\tثاني', 'فاتورة 7 - سطر-ثاني'],
    ['7', '  شركة   النور  ', 'فاتورة 7 - شركة النور'],
    ['7', '???', 'فاتورة 7 - -'],
  ])('invoice %s of %s is named %s', (no, name, want) => {
    expect(invoiceFileName(no, name)).toBe(want);
  });

  it('normalises names to NFC and never percent-encodes them', () => {
    const decomposed = 'Cafe\u0301 أحمد%20';
    expect(cleanFileName(decomposed)).toBe('Caf\u00e9 أحمد%20');
  });

  it.each([
    ['مخزن الشرق', 'كشف-حساب-مخزن الشرق', 'مخزن الشرق'],
    ['', 'كشف-مرتبات-2026-03-01', 'كشف-مرتبات-2026-03-01'],
    ['  ', '', 'كشف حساب'],
  ])('statement name %j, bar name %j gives %s', (customer, bar, want) => {
    expect(statementFileName(customer, bar)).toBe(want);
  });

  it.each([
    ['كشف-حساب-مخزن الشرق', 'Statement'],
    ['كشف حساب Ali 2', 'Statement-Ali-2'],
    ['كشفحساب', 'Statement'],
    ['فاتورة-15', 'Invoice-15'],
    ['Salary-12-2026-03-01', 'Salary-12-2026-03-01'],
    ['--a__b..c--', 'a__b..c'],
    ['مرتبات', 'file'],
    ['', 'file'],
  ])('Latin base of %j is %s', (name, want) => {
    expect(latinBase(name)).toBe(want);
  });

  it('numbers snapshot images only when there are several', () => {
    expect(snapshotImageNames('Item-Report', 1)).toEqual(['Item-Report.png']);
    expect(snapshotImageNames('Salary-3', 3)).toEqual(['Salary-3-1.png', 'Salary-3-2.png', 'Salary-3-3.png']);
  });

  it.each([
    ['كشف حساب 12 - مخزن الشرق', 'كشف حساب - مخزن الشرق'],
    ['كشف حساب 12 - مخزن - الشرق', 'كشف حساب - مخزن - الشرق'],
    ['كشف  حساب\n 34 مخزن الغرب', 'كشف حساب - مخزن الغرب'],
    ['كشف حساب 5 - a/b:c... ', 'كشف حساب - a-b-c'],
    ['كشف حساب 9', 'كشف حساب'],
    [`كشف حساب 1 - ${'ن'.repeat(120)}`, `كشف حساب - ${'ن'.repeat(90)}`],
  ])('print title of %j is %j', (title, want) => {
    expect(statementPrintTitle(title)).toBe(want);
  });
});

describe('WhatsApp number', () => {
  it.each([
    ['0020 10 1234 5678', '201012345678'],
    ['01012345678', '201012345678'],
    ['+20 101 234 5678', '201012345678'],
    ['1012345678', '201012345678'],
    ['٠١٠١٢٣٤٥٦٧٨', '201012345678'],
    ['۰۱۰۱۲۳۴۵۶۷۸', '201012345678'],
    ['00966501234567', '966501234567'],
    ['966501234567', '966501234567'],
    ['', ''],
    ['لا يوجد', ''],
  ])('%j is sent as %j', (raw, want) => {
    expect(waNumber(raw)).toBe(want);
  });

  it('builds the chat address, bare without a number', () => {
    expect(chatAddress('201012345678')).toBe('https://wa.me/201012345678');
    expect(chatAddress('')).toBe('https://wa.me/');
  });
});
