import { describe, expect, it } from 'vitest';
import { DEFAULT_END, SIZES, generateFactory, type GeneratedFactory } from './generate.mjs';
import { normalizeDoc } from '../web/src/data/document';
import { invoiceTotal, lineAmount } from '../web/src/sales/invoice';
import { customerBalance, supplierBalance } from '../web/src/parties/ledger';
import type { Invoice } from '../web/src/data/records';

const doc = generateFactory({ size: 'S', variant: 3 });
const near = (a: number, b: number) => Math.abs(a - b) < 1e-6;
const first = (faults: string[]) => faults.slice(0, 5);

/** Every record of every collection, in id order (the order they were created in). */
function byId(d: GeneratedFactory): { coll: string; rec: Record<string, unknown> & { id: number } }[] {
  const all: { coll: string; rec: Record<string, unknown> & { id: number } }[] = [];
  for (const [coll, v] of Object.entries(d)) {
    if (!Array.isArray(v) || coll === 'whos') continue;
    for (const rec of v) all.push({ coll, rec });
  }
  return all.sort((a, b) => a.rec.id - b.rec.id);
}

describe('synthetic factory', () => {
  it('gives the same text for the same variant, another for another variant', () => {
    const text = JSON.stringify(doc);
    expect(JSON.stringify(generateFactory({ size: 'S', variant: 3 }))).toBe(text);
    expect(JSON.stringify(generateFactory({ size: 'S', variant: 4 }))).not.toBe(text);
  });

  it('adds up: the sum of balances by customer and by supplier equals the sum by collection', () => {
    const sum = (xs: number[]) => xs.reduce((a, b) => a + b, 0);
    const byCustomer = sum(doc.customers.map((c) => customerBalance(doc, c)));
    const byCollection =
      sum(doc.customers.map((c) => c.opening ?? 0)) +
      sum(doc.invoices.map(invoiceTotal)) -
      sum(doc.invoices.map((i) => i.down ?? 0)) -
      sum(doc.receipts.map((r) => r.amount)) -
      sum(doc.cashbook.filter((m) => m.kind === 'in' && m.custId !== undefined).map((m) => m.amount ?? 0)) -
      sum(doc.mdisc.filter((d) => !d.void).map((d) => d.amount)) +
      sum(doc.xst.filter((x) => x.kind === 'customers').map((x) => x.debit - x.credit));
    expect(byCustomer).toBeGreaterThan(0);
    expect(byCustomer).toBeCloseTo(byCollection, 4);

    const bySupplier = sum(doc.suppliers.map((s) => supplierBalance(doc, s)));
    const suppByCollection =
      sum(doc.suppliers.map((s) => Number(s.opening ?? 0))) +
      sum(doc.purchases.map((p) => Number(p.amount) - Number(p.paid ?? 0))) -
      sum(doc.payouts.map((p) => p.amount ?? 0)) -
      sum(doc.cashbook.filter((m) => m.kind === 'out' && m.suppId !== undefined).map((m) => m.amount ?? 0)) +
      sum(doc.xst.filter((x) => x.kind === 'suppliers').map((x) => x.debit - x.credit));
    expect(bySupplier).toBeGreaterThan(0);
    expect(bySupplier).toBeCloseTo(suppByCollection, 4);
  });

  it('freezes in every invoice and purchase the balance of everything created before it', () => {
    const cust = new Map(doc.customers.map((c) => [c.id, c.opening ?? 0]));
    const opening = new Map(doc.customers.map((c) => [c.id, c.opening ?? 0]));
    const supp = new Map(doc.suppliers.map((s) => [s.id, Number(s.opening ?? 0)]));
    const custOf = new Map(doc.invoices.map((i) => [i.id, i.custId]));
    const bump = (m: Map<number, number>, id: unknown, x: number) => m.set(id as number, (m.get(id as number) ?? NaN) + x);
    const faults: string[] = [];
    let invoices = 0, purchases = 0;
    for (const { coll, rec } of byId(doc)) {
      const r = rec as Record<string, number> & { kind?: string; void?: boolean };
      if (coll === 'invoices') {
        const inv = rec as unknown as Invoice;
        invoices++;
        if (!near(inv.prev ?? NaN, cust.get(inv.custId) ?? NaN) || inv.op !== opening.get(inv.custId))
          faults.push(`invoice ${inv.id}: prev ${inv.prev} op ${inv.op}, history says ${cust.get(inv.custId)}`);
        bump(cust, inv.custId, invoiceTotal(inv) - (inv.down ?? 0));
      } else if (coll === 'receipts') bump(cust, custOf.get(r.invId), -r.amount);
      else if (coll === 'mdisc' && !r.void) bump(cust, r.custId, -r.amount);
      else if (coll === 'cashbook' && r.kind === 'in' && r.custId !== undefined) bump(cust, r.custId, -r.amount);
      else if (coll === 'cashbook' && r.kind === 'out' && r.suppId !== undefined) bump(supp, r.suppId, -r.amount);
      else if (coll === 'xst') bump(r.kind === 'customers' ? cust : supp, r.pid, r.debit - r.credit);
      else if (coll === 'payouts') bump(supp, r.suppId, -r.amount);
      else if (coll === 'purchases') {
        if ('prev' in r) {
          purchases++;
          if (!near(r.prev, supp.get(r.suppId) ?? NaN)) faults.push(`purchase ${r.id}: prev ${r.prev}, history says ${supp.get(r.suppId)}`);
        }
        bump(supp, r.suppId, r.amount - (r.paid ?? 0));
      }
    }
    expect(first(faults)).toEqual([]);
    expect([invoices, purchases]).toEqual([SIZES.S.invoices, expect.any(Number)]);
    expect(purchases).toBeGreaterThan(SIZES.S.purchases / 2);
  });

  const ids = (list: { id: number }[]) => new Set(list.map((r) => r.id));
  const checks: [string, (d: GeneratedFactory) => string[]][] = [
    ['ids are unique across the document and below next', (d) => {
      const seen = new Set<number>();
      const faults: string[] = [];
      for (const { coll, rec } of byId(d)) {
        if (!Number.isInteger(rec.id) || rec.id < 1 || rec.id >= d.next || seen.has(rec.id)) faults.push(`${coll} ${rec.id}`);
        seen.add(rec.id);
      }
      if (d.next !== Math.max(...seen) + 1) faults.push(`next ${d.next}`);
      return faults;
    }],
    ['every reference names an existing record', (d) => {
      const cust = ids(d.customers), supp = ids(d.suppliers), inv = ids(d.invoices), emp = ids(d.employees);
      const plans = ids(d.advplan), retIds = ids(d.rets);
      const faults: string[] = [];
      const want = (ok: boolean, what: string) => { if (!ok) faults.push(what); };
      for (const i of d.invoices) want(cust.has(i.custId), `invoice ${i.id}`);
      for (const r of d.receipts) want(inv.has(r.invId), `receipt ${r.id}`);
      for (const p of d.purchases) want(supp.has(p.suppId as number), `purchase ${p.id}`);
      for (const p of d.payouts) want(supp.has(p.suppId as number), `payout ${p.id}`);
      for (const m of d.mdisc) want(cust.has(m.custId), `mdisc ${m.id}`);
      for (const m of d.cashbook) {
        if (m.custId !== undefined) want(m.kind === 'in' && cust.has(m.custId), `cashbook ${m.id} custId`);
        if (m.suppId !== undefined) want(m.kind === 'out' && m.cat === 'مورد' && supp.has(m.suppId), `cashbook ${m.id} suppId`);
        if (m.empId !== undefined) want((m.cat === 'سلف' || m.cat === 'مرتبات') && emp.has(m.empId as number), `cashbook ${m.id} empId`);
        if (m.planId !== undefined) want(plans.has(m.planId as number) && m.id === (m.planId as number) + 1, `cashbook ${m.id} planId`);
      }
      for (const x of d.xst) {
        want((x.kind === 'customers' ? cust : supp).has(x.pid), `xst ${x.id}`);
        if (x.ret !== undefined) want(retIds.has(x.ret), `xst ${x.id} ret`);
      }
      for (const r of d.rets) want((r.kind === 'c' ? cust : supp).has(r.pid), `return ${r.id}`);
      for (const list of [d.attendance, d.advances, d.advplan, d.advded]) for (const a of list) want(emp.has(a.empId as number), `worker record ${a.id}`);
      for (const a of d.advded) want(plans.has(a.planId as number), `advded ${a.id}`);
      for (const c of d.customers) if (c.link !== undefined) want(d.suppliers.find((s) => s.id === c.link)?.link === c.id, `link ${c.id}`);
      return faults;
    }],
    ['dated records follow their ids and lie within the years asked for', (d) => {
      const faults: string[] = [];
      const from = `${Number(DEFAULT_END.slice(0, 4)) - SIZES.S.years}${DEFAULT_END.slice(4)}`;
      let last = '';
      for (const { coll, rec } of byId(d)) {
        if (coll === 'employees' || typeof rec.date !== 'string') continue;
        const date = rec.date;
        if (!/^\d{4}-\d{2}-\d{2}$/.test(date) || Number.isNaN(Date.parse(date)) || date <= from || date > DEFAULT_END || date < last)
          faults.push(`${coll} ${rec.id} ${date} after ${last}`);
        last = date;
      }
      return faults;
    }],
    ['invoice numbers run from 2001 in each series; lines follow their item\'s category', (d) => {
      const faults: string[] = [];
      const nos: Record<string, number> = { f: 2000, s: 2000, n: 2000 };
      const item = new Map(d.types.map((t) => [t.name, t]));
      const calc = new Map(d.categories.map((c) => [c.id, c.calc ?? 1]));
      for (const i of d.invoices) {
        const ser = i.ser ?? 'n';
        if (i.no !== ++nos[ser]) faults.push(`invoice ${i.id} no ${i.no}`);
        for (const ln of i.lines) {
          const t = item.get(ln.dens);
          const method = t?.cat === undefined ? 1 : calc.get(t.cat) ?? 1;
          const unit = method === 4 || (t?.unit !== undefined && t.unit !== 'متر مكعب');
          const shape = method === 2 || method === 3 ? `m${method}` : unit ? 'unit' : 'm3';
          const stored = ln.u !== undefined ? 'unit' : ln.m !== undefined ? `m${ln.m}` : 'm3';
          const dims = ln.u !== undefined ? ln.w + ln.l + ln.h === 0 : ln.m === 3 ? ln.h === 0 && ln.w > 0 : ln.w * ln.l * ln.h > 0;
          if (!t || shape !== stored || !dims || !(lineAmount(ln) > 0) || (ln.code !== undefined && ln.code !== String(t.code)))
            faults.push(`invoice ${i.id} line ${JSON.stringify(ln)}`);
        }
        if (i.cash && i.down !== invoiceTotal(i)) faults.push(`cash invoice ${i.id} down ${i.down}`);
        if (!((i.down ?? 0) > 0) && (i.who !== undefined || i.pm !== undefined)) faults.push(`invoice ${i.id} method without money`);
      }
      return faults;
    }],
    ['each return owns one credit entry of its total and stays within what the party took', (d) => {
      const faults: string[] = [];
      const taken = new Map<string, number>();
      for (const { coll, rec } of byId(d)) {
        if (coll === 'invoices') {
          const i = rec as unknown as Invoice;
          for (const ln of i.lines) taken.set(`c|${i.custId}|${ln.dens}`, (taken.get(`c|${i.custId}|${ln.dens}`) ?? 0) + ln.qty);
        } else if (coll === 'purchases') {
          for (const it of (rec.items ?? []) as { name: string; qty: number }[])
            taken.set(`s|${String(rec.suppId)}|${it.name}`, (taken.get(`s|${String(rec.suppId)}|${it.name}`) ?? 0) + it.qty);
        } else if (coll === 'rets') {
          const r = rec as unknown as GeneratedFactory['rets'][number];
          const total = r.items.reduce((n, it) => n + it.qty * it.price, 0);
          const own = d.xst.filter((x) => x.ret === r.id);
          const e = own[0];
          if (own.length !== 1 || !near(total, r.amount) || e.credit !== r.amount || e.debit !== 0 || e.pid !== r.pid || e.date !== r.date
            || e.kind !== (r.kind === 'c' ? 'customers' : 'suppliers') || e.text !== `${r.kind === 'c' ? 'مرتجع عميل' : 'مرتجع مورد'} رقم ${r.no}`)
            faults.push(`return ${r.id}`);
          for (const it of r.items) {
            const k = `${r.kind}|${r.pid}|${it.name}`;
            const left = (taken.get(k) ?? 0) - it.qty;
            if (left < -1e-9) faults.push(`return ${r.id} takes back ${it.qty} of ${it.name}`);
            taken.set(k, left);
          }
        }
      }
      const nos = (kind: string) => d.rets.filter((r) => r.kind === kind).map((r) => r.no);
      for (const kind of ['c', 's']) if (nos(kind).some((n, i) => n !== i + 1)) faults.push(`numbers of kind ${kind}`);
      return faults;
    }],
    ['monthly discounts are their share of the month\'s invoices, once per customer and month', (d) => {
      const faults: string[] = [];
      const seen = new Set<string>();
      for (const m of d.mdisc) {
        const base = d.invoices.filter((i) => i.custId === m.custId && i.date.startsWith(m.month))
          .reduce((n, i) => n + invoiceTotal(i) - (i.transport ?? 0), 0);
        const c = d.customers.find((x) => x.id === m.custId);
        const key = `${m.custId}|${m.month}`;
        if (seen.has(key) || m.base !== base || m.amount !== Math.round((base * m.pct) / 100) || c?.dtype !== 'month' || m.pct !== c.disc
          || m.month < (c.dsince ?? '') || m.month >= m.date.slice(0, 7))
          faults.push(`mdisc ${m.id}`);
        seen.add(key);
      }
      return faults;
    }],
    ['a worker has one attendance day per date and one salary per period', (d) => {
      const faults: string[] = [];
      const days = new Set<string>();
      for (const a of d.attendance) {
        const k = `${a.empId}|${a.date}`;
        if (days.has(k)) faults.push(`attendance ${a.id}`);
        days.add(k);
      }
      const pay = new Set<string>();
      for (const m of d.cashbook) {
        if (m.cat !== 'مرتبات') continue;
        const k = `${m.empId}|${String(m.sal)}`;
        if (pay.has(k) || !(Number(m.amount) > 0) || m.who !== undefined || m.pm !== undefined) faults.push(`salary ${m.id}`);
        pay.add(k);
      }
      return faults;
    }],
    ['holds every line shape, series, payment method and custodian, and receipts on most credit invoices', (d) => {
      const have = new Set<string>();
      for (const i of d.invoices) {
        have.add(`ser ${i.ser ?? 'n'}`);
        for (const ln of i.lines) have.add(ln.u !== undefined ? (ln.u === 'كيلو' ? 'kilo' : 'unit') : ln.m ? `width ${ln.m}` : 'm3');
      }
      for (const list of [d.invoices, d.receipts, d.cashbook]) for (const r of list) {
        if (r.who !== undefined) have.add(`who ${r.who}`);
        have.add(`pm ${r.pm ?? 'cash'}`);
      }
      const paid = new Set(d.receipts.map((r) => r.invId));
      const credit = d.invoices.filter((i) => !i.cash);
      if (credit.filter((i) => paid.has(i.id)).length > credit.length / 2) have.add('receipts on most credit invoices');
      const wanted = ['ser f', 'ser s', 'ser n', 'm3', 'width 2', 'width 3', 'unit', 'kilo', 'pm cash', 'pm voda', 'pm insta', 'pm cheque',
        ...(d.whos ?? []).slice(0, 4).map((w) => `who ${w}`), 'receipts on most credit invoices'];
      return wanted.filter((w) => !have.has(w));
    }],
  ];
  it.each(checks)('%s', (_, check) => {
    expect(first(check(doc))).toEqual([]);
  });

  it('loads unchanged: customer codes are already distinct', () => {
    expect(normalizeDoc(doc)).toBe(doc);
  });
});
