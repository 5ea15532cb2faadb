// What each kind of sheet adds to the factory: per row added, skipped as present, or refused
// with its reason. Only ever adds; existing records are never changed.
import { nextCustomerCode, takeIds } from '../data/document';
import { moneyText } from '../data/money';
import type { FactoryDoc } from '../data/types';
import type { Category, Item } from '../data/records';
import { codeAllocator, UNITS } from '../sales/items';
import { EXPENSE_CATEGORIES } from '../treasury/movements';
import { normalizeHeader, type ImportKind, type ParsedItem } from './headers';
import { cellDate, cellNumber, cellPhone, nameKey } from './values';

export interface RowNote {
  row: number;
  name: string;
  reason: string;
}

export interface KindResult {
  kind: ImportKind;
  /** the records to add, ids taken */
  add: Record<string, unknown>[];
  skipped: RowNote[];
  refused: RowNote[];
  changed: RowNote[];
  summary: string;
}

export const COLLECTION: Readonly<Record<ImportKind, 'customers' | 'suppliers' | 'types' | 'cashbook' | 'xst'>> = {
  customers: 'customers',
  suppliers: 'suppliers',
  types: 'types',
  cash: 'cashbook',
  stmt: 'xst',
};

const norm = (words: readonly string[]) => new Set(words.map(normalizeHeader));
const RECEIPT_WORDS = norm(['قبض', 'وارد', 'ايراد', 'داخل', 'دخل', 'قبض من عميل', 'مقبوضات', 'in', 'receipt', 'income', '+']);
const PAYMENT_WORDS = norm(['صرف', 'منصرف', 'مصروف', 'خارج', 'خرج', 'سداد', 'مدفوعات', 'out', 'expense', 'payment', '-']);
const CUSTOMER_WORDS = norm(['عميل', 'عملاء', 'customer', 'c']);
const SUPPLIER_WORDS = norm(['مورد', 'موردين', 'supplier', 's']);
const TOTAL_WORDS = ['الاجمالي', 'اجمالي', 'المجموع', 'الرصيد', 'رصيد', 'total', 'balance'].map(normalizeHeader);

const list = <T>(x: readonly T[] | undefined): readonly T[] => (Array.isArray(x) ? x : []);
const note = (row: number, name: string, reason: string): RowNote => ({ row, name, reason });

/** Party ids by compared name; a name held twice is ambiguous. */
function partyIndex(parties: readonly { id: number; name?: unknown }[]): Map<string, number[]> {
  const m = new Map<string, number[]>();
  for (const p of parties) {
    if (!p) continue;
    const k = nameKey(p.name);
    const ids = m.get(k);
    if (ids) ids.push(p.id);
    else m.set(k, [p.id]);
  }
  return m;
}

const doubled = (name: string) => '«' + name + '» مكرر، صححه في البرنامج الأول';

function appended(doc: FactoryDoc, kind: ImportKind, add: Record<string, unknown>[], next: number): FactoryDoc {
  const key = COLLECTION[kind];
  return add.length ? { ...doc, [key]: [...list(doc[key] as unknown[]), ...add], next } : doc;
}

function parties(doc: FactoryDoc, kind: 'customers' | 'suppliers', items: readonly ParsedItem[]) {
  const names = new Set(list(doc[kind] as { name?: unknown }[]).map((p) => nameKey(p?.name)));
  let code = kind === 'customers' ? nextCustomerCode(doc) : 0;
  let next = takeIds(doc, 0).next;
  const r: KindResult = { kind, add: [], skipped: [], refused: [], changed: [], summary: '' };
  for (const { row, f } of items) {
    const name = f.name.trim();
    if (!name) {
      r.refused.push(note(row, '', 'الاسم فاضي'));
      continue;
    }
    if (names.has(nameKey(name))) {
      r.skipped.push(note(row, name, 'موجود بالفعل'));
      continue;
    }
    const bal = cellNumber(f.bal);
    if (bal === undefined) {
      r.refused.push(note(row, name, 'الرصيد مش رقم صحيح'));
      continue;
    }
    const rec: Record<string, unknown> = { id: next++, name, phone: cellPhone(f.phone) };
    if (bal !== 0) rec.opening = bal;
    if (kind === 'customers') rec.code = code++;
    names.add(nameKey(name));
    r.add.push(rec);
  }
  return { doc: appended(doc, kind, r.add, next), result: r };
}

function itemsKind(doc: FactoryDoc, items: readonly ParsedItem[]) {
  const names = new Set(list(doc.types).map((i) => nameKey(i?.name)));
  const cats = new Map<string, Category>();
  for (const c of list(doc.categories)) if (c && !cats.has(nameKey(c.name))) cats.set(nameKey(c.name), c);
  const codes = codeAllocator(doc);
  let next = takeIds(doc, 0).next;
  const r: KindResult = { kind: 'types', add: [], skipped: [], refused: [], changed: [], summary: '' };
  for (const { row, f } of items) {
    const name = f.name.trim();
    if (!name) {
      r.refused.push(note(row, '', 'الاسم فاضي'));
      continue;
    }
    if (names.has(nameKey(name))) {
      r.skipped.push(note(row, name, 'موجود بالفعل'));
      continue;
    }
    const cat = f.cat ? cats.get(nameKey(f.cat)) : undefined;
    if (f.cat && !cat) {
      r.refused.push(note(row, name, 'القسم «' + f.cat + '» مش موجود في الأقسام'));
      continue;
    }
    if (f.unit && !UNITS.includes(f.unit.trim())) {
      r.refused.push(note(row, name, 'الوحدة «' + f.unit + '» مش من وحدات البرنامج'));
      continue;
    }
    const price = cellNumber(f.price);
    if (price === undefined || price < 0) {
      r.refused.push(note(row, name, 'سعر البيع مش رقم صحيح'));
      continue;
    }
    const buy = cellNumber(f.buy);
    if (buy === undefined || buy < 0) {
      r.refused.push(note(row, name, 'سعر الشراء مش رقم صحيح'));
      continue;
    }
    const qty = cellNumber(f.qty);
    if (qty === undefined) {
      r.refused.push(note(row, name, 'الكمية مش رقم صحيح'));
      continue;
    }
    let given: number | undefined;
    if (f.code) {
      const n = cellNumber(f.code);
      if (n === undefined || !Number.isInteger(n) || n < 1) {
        r.refused.push(note(row, name, 'الكود لازم يكون رقم صحيح'));
        continue;
      }
      given = n;
    }
    const catId = cat?.id;
    let code: number;
    if (given !== undefined && !codes.isTaken(given)) code = given;
    else {
      code = codes.next(catId);
      if (given !== undefined) r.changed.push(note(row, name, 'الكود ' + given + ' مستخدم، اتاخد الكود ' + code));
    }
    codes.take(code, catId);
    const id = next++;
    const item: Item & Record<string, unknown> = { id, name, price, code, tiers: [null, null, null, null, null] };
    if (f.unit) item.unit = f.unit.trim();
    if (catId !== undefined) item.cat = catId;
    if (buy !== 0) item.buy = buy;
    if (qty !== 0) {
      item.qty = qty;
      item.qid = id;
    }
    names.add(nameKey(name));
    r.add.push(item);
  }
  return { doc: appended(doc, 'types', r.add, next), result: r };
}

/** Counts of existing records by key; a row matching one uses it up. */
function counter(keys: Iterable<string>) {
  const m = new Map<string, number>();
  for (const k of keys) m.set(k, (m.get(k) ?? 0) + 1);
  return (k: string) => {
    const n = m.get(k) ?? 0;
    if (n > 0) m.set(k, n - 1);
    return n > 0;
  };
}

const cashKey = (c: { date?: unknown; kind?: unknown; amount?: unknown; custId?: unknown; suppId?: unknown; from?: unknown; note?: unknown }) =>
  [c.date ?? '', c.kind ?? '', Number(c.amount), c.custId ?? '', c.suppId ?? '', nameKey(c.from), nameKey(c.note)].join('\u0001');

function lookup(index: Map<string, number[]>, name: string): number | 'doubled' | undefined {
  const ids = index.get(nameKey(name));
  return !ids ? undefined : ids.length > 1 ? 'doubled' : ids[0];
}

function cashKind(doc: FactoryDoc, items: readonly ParsedItem[], date1904: boolean) {
  const customers = partyIndex(list(doc.customers));
  const suppliers = partyIndex(list(doc.suppliers));
  const seen = counter(list(doc.cashbook).filter(Boolean).map(cashKey));
  let next = takeIds(doc, 0).next;
  let totalIn = 0, totalOut = 0;
  const r: KindResult = { kind: 'cash', add: [], skipped: [], refused: [], changed: [], summary: '' };
  for (const { row, f } of items) {
    const shown = f.cust || f.supp || f.note;
    const refuse = (reason: string, name = shown) => r.refused.push(note(row, name, reason));
    const date = cellDate(f.date, date1904);
    if (!date) {
      refuse('التاريخ مش مفهوم (اكتبه 2026-11-30)');
      continue;
    }
    let kind: 'in' | 'out' | undefined;
    let amount = 0;
    if (f.in || f.out) {
      const a = cellNumber(f.in), b = cellNumber(f.out);
      if (a === undefined || b === undefined) {
        refuse('المبلغ مش رقم صحيح');
        continue;
      }
      if (a !== 0 && b !== 0) {
        refuse('فيه مبلغ وارد ومنصرف في نفس الصف');
        continue;
      }
      if (a !== 0 || b !== 0) {
        kind = a !== 0 ? 'in' : 'out';
        amount = a !== 0 ? a : b;
      }
    }
    if (!kind && f.amount) {
      const n = cellNumber(f.amount);
      if (n === undefined) {
        refuse('المبلغ مش رقم صحيح');
        continue;
      }
      const type = normalizeHeader(f.kind);
      if (f.kind && RECEIPT_WORDS.has(type)) kind = 'in';
      else if (f.kind && PAYMENT_WORDS.has(type)) kind = 'out';
      else if (!f.kind && n < 0) kind = 'out';
      else if (f.kind) {
        refuse('النوع «' + f.kind + '» مش مفهوم (قبض أو صرف)');
        continue;
      } else {
        refuse('مفيش نوع (قبض أو صرف)');
        continue;
      }
      amount = n;
    }
    amount = Math.abs(amount);
    if (!kind || !(amount > 0)) {
      refuse('المبلغ لازم يكون أكبر من صفر');
      continue;
    }
    let text = f.note.trim();
    const rec: Record<string, unknown> = { id: 0, date, kind, amount, note: text };
    if (kind === 'in') {
      if (f.supp) {
        refuse('القبض بيكون من عميل، مش من مورد');
        continue;
      }
      if (f.cust) {
        const id = lookup(customers, f.cust);
        if (id === 'doubled') {
          refuse(doubled(f.cust), f.cust);
          continue;
        }
        if (id === undefined) {
          refuse('العميل «' + f.cust + '» مش موجود، استورد العملاء الأول', f.cust);
          continue;
        }
        rec.custId = id;
      } else rec.from = f.from.trim() || text || 'استيراد من إكسيل';
    } else {
      let cat: string | undefined = EXPENSE_CATEGORIES.find((c) => normalizeHeader(c) === normalizeHeader(f.cat));
      if (f.supp) {
        const id = lookup(suppliers, f.supp);
        if (id === 'doubled') {
          refuse(doubled(f.supp), f.supp);
          continue;
        }
        if (id === undefined) {
          refuse('المورد «' + f.supp + '» مش موجود، استورد الموردين الأول', f.supp);
          continue;
        }
        rec.suppId = id;
        cat = 'مورد';
      } else if (cat === 'مورد') {
        refuse('التصنيف مورد لكن اسم المورد فاضي');
        continue;
      }
      if (!cat) {
        cat = 'أخرى';
        if (f.cat) {
          text = f.cat + (text ? ' - ' + text : '');
          rec.note = text;
        }
      }
      rec.cat = cat;
    }
    if (seen(cashKey(rec))) {
      r.skipped.push(note(row, shown, 'موجود بالفعل في الخزنة'));
      continue;
    }
    rec.id = next++;
    if (kind === 'in') totalIn += amount;
    else totalOut += amount;
    r.add.push(rec);
  }
  r.summary = 'وارد ' + moneyText(totalIn) + ' · منصرف ' + moneyText(totalOut);
  return { doc: appended(doc, 'cash', r.add, next), result: r };
}

const stmtKey = (x: { kind?: unknown; pid?: unknown; date?: unknown; text?: unknown; debit?: unknown; credit?: unknown }) =>
  [x.kind ?? '', x.pid ?? '', x.date ?? '', nameKey(x.text), Number(x.debit), Number(x.credit)].join('\u0001');

function stmtKind(doc: FactoryDoc, items: readonly ParsedItem[], date1904: boolean) {
  const customers = partyIndex(list(doc.customers));
  const suppliers = partyIndex(list(doc.suppliers));
  const seen = counter(list(doc.xst).filter(Boolean).map(stmtKey));
  let next = takeIds(doc, 0).next;
  let debits = 0, credits = 0;
  const accounts = new Set<string>();
  const r: KindResult = { kind: 'stmt', add: [], skipped: [], refused: [], changed: [], summary: '' };
  for (const { row, f } of items) {
    const party = f.party.trim();
    const refuse = (reason: string) => r.refused.push(note(row, party, reason));
    const date = cellDate(f.date, date1904);
    if (!f.date && [normalizeHeader(party), normalizeHeader(f.text)].some((t) => TOTAL_WORDS.some((w) => t.startsWith(w)))) continue;
    if (!party) {
      refuse('الاسم فاضي');
      continue;
    }
    if (!date) {
      refuse('التاريخ مش مفهوم (اكتبه 2026-11-30)');
      continue;
    }
    const debit = cellNumber(f.debit), credit = cellNumber(f.credit);
    if (debit === undefined || credit === undefined || debit < 0 || credit < 0) {
      refuse('مدين أو دائن مش رقم صحيح');
      continue;
    }
    if (debit === 0 && credit === 0) {
      refuse('مدين ودائن الاتنين صفر');
      continue;
    }
    if (debit !== 0 && credit !== 0) {
      refuse('مدين ودائن الاتنين في نفس الصف، اكتبهم في صفين');
      continue;
    }
    const type = normalizeHeader(f.ptype);
    let side: 'customers' | 'suppliers' | undefined;
    if (f.ptype && CUSTOMER_WORDS.has(type)) side = 'customers';
    else if (f.ptype && SUPPLIER_WORDS.has(type)) side = 'suppliers';
    else if (f.ptype) {
      refuse('النوع «' + f.ptype + '» مش مفهوم (عميل أو مورد)');
      continue;
    }
    const asCustomer = lookup(customers, party), asSupplier = lookup(suppliers, party);
    if (!side) {
      if (asCustomer !== undefined && asSupplier !== undefined) {
        refuse('الاسم موجود عميل ومورد، اكتب النوع (عميل أو مورد)');
        continue;
      }
      side = asCustomer !== undefined ? 'customers' : asSupplier !== undefined ? 'suppliers' : undefined;
    }
    const pid = side === 'customers' ? asCustomer : side === 'suppliers' ? asSupplier : undefined;
    if (pid === 'doubled') {
      refuse(doubled(party));
      continue;
    }
    if (pid === undefined || !side) {
      refuse('«' + party + '» مش موجود ' + (side === 'customers' ? 'في العملاء' : side === 'suppliers' ? 'في الموردين' : 'في العملاء ولا الموردين') + '، استوردهم الأول');
      continue;
    }
    const entry: Record<string, unknown> = { id: 0, kind: side, pid, date, text: f.text.trim() || (debit !== 0 ? 'مدين' : 'دائن'), debit, credit };
    if (seen(stmtKey(entry))) {
      r.skipped.push(note(row, party, 'موجود بالفعل في كشف الحساب'));
      continue;
    }
    entry.id = next++;
    debits += debit;
    credits += credit;
    accounts.add(side + pid);
    r.add.push(entry);
  }
  r.summary = accounts.size + ' حساب · مدين ' + moneyText(debits) + ' · دائن ' + moneyText(credits);
  return { doc: appended(doc, 'stmt', r.add, next), result: r };
}

/** One kind's rows over the document: the records it adds (appended, `next` raised) and the row notes. */
export function importKind(doc: FactoryDoc, kind: ImportKind, items: readonly ParsedItem[], date1904 = false): { doc: FactoryDoc; result: KindResult } {
  switch (kind) {
    case 'customers':
    case 'suppliers':
      return parties(doc, kind, items);
    case 'types':
      return itemsKind(doc, items);
    case 'cash':
      return cashKind(doc, items, date1904);
    case 'stmt':
      return stmtKind(doc, items, date1904);
  }
}
