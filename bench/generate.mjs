#!/usr/bin/env node
// The synthetic factory: years of a foam factory's registers, invoices, payments, treasury and
// payroll, built day by day from one small random stream so that the same variant always gives
// the same document. It is the reference document of `./dev bench` and of the balance tests.
//
//   node bench/generate.mjs S|M|L [--variant N] [--end YYYY-MM-DD] [--out state.json] [--backup-due]
//
// Every record is created in date order and takes its id from the one counter `next`, so ids
// grow with time; stored figures that the program freezes at save time (`prev`, `op` of an
// invoice, `prev` of a purchase) are the balances of everything created before the record.

import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

/**
 * @typedef {'S'|'M'|'L'|'XL'} Size
 * @typedef {{ years: number, customers: number, suppliers: number, items: number, invoices: number,
 *   cashbook: number, purchases: number, workers: number }} SizePlan
 * @typedef {Record<string, unknown> & { id: number }} Rec
 */

/** @type {Record<Size, SizePlan>} */
export const SIZES = {
  // one year of a small shop
  S: { years: 1, customers: 200, suppliers: 25, items: 80, invoices: 1500, cashbook: 1500, purchases: 150, workers: 10 },
  // two years of a busy factory
  M: { years: 2, customers: 1500, suppliers: 120, items: 240, invoices: 16000, cashbook: 10000, purchases: 1200, workers: 40 },
  // five years of a busy factory
  L: { years: 5, customers: 3000, suppliers: 300, items: 400, invoices: 40000, cashbook: 25000, purchases: 3000, workers: 80 },
  // ten years of a busy factory
  XL: { years: 10, customers: 6000, suppliers: 600, items: 600, invoices: 100000, cashbook: 60000, purchases: 7500, workers: 150 },
};

/** A fixed last day, so that a variant gives the same text on every machine and every day. */
export const DEFAULT_END = '2026-12-15';

// ---------------------------------------------------------------------------------------------
// Random stream (sfc32): small, fast, and the same on every engine.

/** @param {number} n */
function makeRandom(n) {
  let a = 0x9e3779b9 | 0, b = 0x243f6a88 | 0, c = 0xb7e15162 | 0, d = n | 0;
  const next = () => {
    a |= 0; b |= 0; c |= 0; d |= 0;
    const t = (((a + b) | 0) + d) | 0;
    d = (d + 1) | 0;
    a = b ^ (b >>> 9);
    b = (c + (c << 3)) | 0;
    c = (c << 21) | (c >>> 11);
    c = (c + t) | 0;
    return (t >>> 0) / 4294967296;
  };
  for (let i = 0; i < 20; i++) next();
  return next;
}

// ---------------------------------------------------------------------------------------------
// Calendar days as whole numbers (days since 1970-01-01, UTC arithmetic: no zone can shift them).

/** @param {string} text */
function dayNumber(text) {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(text)) throw new Error(`not a date: ${text}`);
  const ms = Date.parse(text + 'T00:00:00Z');
  if (!Number.isFinite(ms)) throw new Error(`not a date: ${text}`);
  return Math.round(ms / 86400000);
}
/** @param {number} n */
function dayText(n) {
  return new Date(n * 86400000).toISOString().slice(0, 10);
}
/** @param {number} n 0 = Sunday … 5 = Friday */
const weekday = (n) => (n + 4) % 7;
/** @param {number} n */
const monthOf = (n) => dayText(n).slice(0, 7);

const MONTH_NAMES = ['يناير', 'فبراير', 'مارس', 'أبريل', 'مايو', 'يونيو', 'يوليو', 'أغسطس', 'سبتمبر', 'أكتوبر', 'نوفمبر', 'ديسمبر'];
/** @param {string} s */
const arabicDigits = (s) => s.replace(/[0-9]/g, (ch) => String.fromCharCode(0x0660 + Number(ch)));
/** The payroll's label of a month period, as the ar-EG locale writes it ("يناير ٢٠٢٦"). @param {string} month */
const monthLabel = (month) => `${MONTH_NAMES[Number(month.slice(5, 7)) - 1]} ${arabicDigits(month.slice(0, 4))}`;

// ---------------------------------------------------------------------------------------------
// Money rules of invoices: line amounts and totals in whole pounds, halves up.

/** @param {number} x @param {number} places */
const roundTo = (x, places) => Math.round(x * 10 ** places) / 10 ** places;

/** @param {{ qty: number, w: number, l: number, h: number, price: number, disc: number, u?: string, m?: number }} ln */
function lineAmount(ln) {
  const unit = ln.u !== undefined;
  const measure = unit ? 0 : ln.m ? ln.w / 100 : (ln.w * ln.l * ln.h) / 1000000;
  const unitPrice = (unit ? 1 : measure) * ln.price * (1 - ln.disc / 100);
  return unitPrice * ln.qty;
}

/** @param {{ lines: Parameters<typeof lineAmount>[0][], disc?: number, vat?: boolean, transport?: number }} inv */
function invoiceTotal(inv) {
  let sub = 0;
  for (const ln of inv.lines) sub += Math.round(lineAmount(ln));
  const after = sub * (1 - (inv.disc ?? 0) / 100);
  const tax = inv.vat ? 0.14 * after : 0;
  return Math.round(after + tax + (inv.transport ?? 0));
}

// ---------------------------------------------------------------------------------------------
// Word lists.

const FIRST = ['محمد', 'أحمد', 'محمود', 'مصطفى', 'علي', 'حسن', 'حسين', 'إبراهيم', 'خالد', 'عمرو', 'طارق', 'ياسر', 'وليد', 'هشام',
  'شريف', 'أشرف', 'عادل', 'سامي', 'مجدي', 'جمال', 'صلاح', 'عصام', 'هاني', 'رامي', 'كريم', 'تامر', 'أيمن', 'سعيد', 'عبد الله',
  'عبد الرحمن', 'عبد العزيز', 'يوسف', 'إسلام', 'حازم', 'فتحي', 'رضا', 'ناصر', 'عماد', 'شعبان', 'رمضان', 'سيد', 'عاطف', 'منير',
  'نبيل', 'فؤاد', 'ماجد', 'بهاء', 'حمدي', 'زكريا', 'جرجس', 'مينا', 'بيشوي', 'فادي', 'ميلاد', 'عزت'];
const FEMALE = ['فاطمة', 'منى', 'هدى', 'سعاد', 'نادية', 'أمل', 'مروة', 'ريهام', 'سماح', 'إيمان', 'نجلاء', 'ماري'];
const FAMILY = ['عبد الحميد', 'السيد', 'الشافعي', 'النجار', 'الحداد', 'المصري', 'عبد الرازق', 'منصور', 'سليمان', 'عبد الفتاح', 'الجمال',
  'الشربيني', 'البنا', 'عبد المنعم', 'رزق', 'الدسوقي', 'حجازي', 'عثمان', 'فرج', 'شحاتة', 'زيدان', 'بدوي', 'الطحان', 'عوض',
  'غنيم', 'القاضي', 'مرسي', 'سالم', 'جاد', 'حنا', 'عبد الملاك', 'إسكندر', 'البحيري', 'الصعيدي', 'الفيومي', 'عطية', 'خليل'];
const SHOP_PREFIX = ['معرض', 'مفروشات', 'محل', 'شركة', 'مؤسسة', 'ورشة', 'أثاث', 'مصنع'];
const SHOP_SUFFIX = ['للموبيليا', 'للمفروشات', 'للأثاث', 'للتنجيد', 'وشركاه', 'للمراتب', 'للأثاث المنزلي', 'إخوان'];
const PLACES = ['المنصورة', 'طنطا', 'شبرا', 'المحلة', 'الزقازيق', 'بنها', 'دمياط', 'فيصل', 'المطرية', 'حلوان', 'أسيوط', 'المنيا'];
const SUPP_PREFIX = ['شركة', 'مؤسسة', 'مكتب', 'مصنع'];
const SUPP_TRADE = ['للكيماويات', 'للتجارة والتوريدات', 'للأقمشة', 'للبلاستيك والتغليف', 'للخامات', 'للنقل', 'للسوست والإكسسوار'];
const TITLES = ['عامل قص', 'فني تقطيع', 'سائق', 'محاسب', 'أمين مخزن', 'عامل تعبئة', 'مشرف إنتاج', 'فني صيانة', 'عامل تنجيد', 'مندوب مبيعات'];
const CUSTODIANS = ['سامح', 'ناجي', 'رامي', 'هاني', 'أخرى'];
const INVOICE_NOTES = ['تسليم بالمصنع', 'تسليم للعميل', 'مقاسات خاصة', 'تقطيع حسب الطلب', 'على حساب الشهر', 'عاجل', 'تغليف نايلون'];

/**
 * The eight categories: name, calculation method (absent = m³), first code, and how its items
 * are named, measured and priced.
 */
const CATEGORIES = [
  { name: 'الاسفنج والفوم', start: 100, kind: 'm3', bases: ['فوم', 'اسفنج', 'فوم مضغوط', 'اسفنج ريبوند', 'فوم طبي'] },
  { name: 'المراتب', calc: 4, start: 200, kind: 'piece', bases: ['مرتبة طبية', 'مرتبة سوست', 'مرتبة فوم', 'مرتبة أطفال', 'مرتبة فندقية', 'مرتبة ريبوند'] },
  { name: 'الشاسيهات', calc: 2, start: 300, kind: 'width', bases: ['شاسيه فوم', 'شاسيه اسفنج', 'شاسيه ضغط عالي', 'شاسيه كنب'] },
  { name: 'الخامات', calc: 4, start: 400, kind: 'raw', bases: ['بولي أول', 'تي دي آي', 'سيليكون', 'أمين', 'قصدير', 'كلوريد ميثيلين', 'صبغة ألوان', 'غراء رش'] },
  { name: 'رولات بالعرض', calc: 3, start: 500, kind: 'width', bases: ['رول فوم', 'رول اسفنج', 'رول فوم لاصق', 'رول بطانة'] },
  { name: 'المخدات والخداديات', calc: 4, start: 600, kind: 'piece', bases: ['مخدة فايبر', 'مخدة فوم', 'مخدة طبية', 'خدادية كنب', 'مخدة قطن'] },
  { name: 'فوم الأنتريه', start: 700, kind: 'm3', bases: ['فوم أنتريه', 'فوم كنب', 'فوم كراسي', 'سوفت فوم'] },
  { name: 'الاكسسوارات', calc: 4, start: 800, kind: 'extra', bases: ['قماش تنجيد', 'سوستة', 'لاصق فوم', 'كيس تغليف', 'شريط لحام', 'خيط تنجيد', 'ستان'] },
];

const DENSITIES = [16, 18, 20, 22, 25, 28, 30, 32, 35, 40];
const COLOURS = ['أبيض', 'أصفر', 'رمادي', 'أزرق', 'وردي', 'أخضر'];
const BED_SIZES = [[90, 190], [100, 200], [120, 200], [140, 200], [160, 200], [180, 200]];

// ---------------------------------------------------------------------------------------------

/**
 * Builds the factory document.
 * @param {{ size?: Size, variant?: number, end?: string, backupDue?: boolean, payrollMonth?: boolean, stockAndQuotes?: boolean }} [options]
 *   size: S, M or L; variant: any integer (the same one gives the same document);
 *   end: the last day with movements, YYYY-MM-DD; backupDue: never backed up.
 *   payrollMonth: the current month with a plan deducted in it, an advance, a half day and a hand-paid salary.
 *   stockAndQuotes: many more returns, sales statements, stocktakings on most items and a full
 *   stocktaking log.
 */
export function generateFactory(options = {}) {
  const size = options.size ?? 'S';
  const plan = SIZES[size];
  if (!plan) throw new Error(`unknown size ${size} (S, M or L)`);
  const variant = options.variant ?? 1;
  const endDay = dayNumber(options.end ?? DEFAULT_END);
  const endText = dayText(endDay);
  const startDay = dayNumber(`${Number(endText.slice(0, 4)) - plan.years}${endText.slice(4)}`) + 1;

  const rnd = makeRandom(Math.imul(variant | 0, 0x2c1b3c6d) ^ size.charCodeAt(0));
  /** @param {number} lo @param {number} hi */
  const int = (lo, hi) => lo + Math.floor(rnd() * (hi - lo + 1));
  /** @template T @param {readonly T[]} arr @returns {T} */
  const pick = (arr) => arr[Math.floor(rnd() * arr.length)];
  /** @param {number} p */
  const chance = (p) => rnd() < p;
  /** A round amount between lo and hi, in steps of `step`. @param {number} lo @param {number} hi @param {number} step */
  const amountIn = (lo, hi, step) => Math.max(step, Math.round((lo + rnd() * (hi - lo)) / step) * step);
  /** Rounds a share of money to a step a cashier would count, never to 0. @param {number} x @param {number} step */
  const countable = (x, step) => Math.max(step, Math.round(x / step) * step);

  let next = 1;
  const newId = () => next++;

  /** @type {Rec[]} */ const categories = [];
  /** @type {Rec[]} */ const types = [];
  /** @type {Rec[]} */ const customers = [];
  /** @type {Rec[]} */ const suppliers = [];
  /** @type {Rec[]} */ const employees = [];
  /** @type {Rec[]} */ const invoices = [];
  /** @type {Rec[]} */ const receipts = [];
  /** @type {Rec[]} */ const cashbook = [];
  /** @type {Rec[]} */ const purchases = [];
  /** @type {Rec[]} */ const payouts = [];
  /** @type {Rec[]} */ const rets = [];
  /** @type {Rec[]} */ const xst = [];
  /** @type {Rec[]} */ const mdisc = [];
  /** @type {Rec[]} */ const attendance = [];
  /** @type {Rec[]} */ const advances = [];
  /** @type {Rec[]} */ const advplan = [];
  /** @type {Rec[]} */ const advded = [];

  /**
   * Payment-method fields a cashier would pick; `needWho` for the treasury forms, which require a
   * custodian. @param {number} day @param {boolean} needWho @param {number} [cashShare]
   */
  const method = (day, needWho, cashShare = 0.55) => {
    /** @type {{ who?: string, pm?: string, chq?: string, due?: string }} */
    const f = {};
    if (needWho || chance(0.85)) f.who = pick(CUSTODIANS.slice(0, 4));
    const r = (rnd() - cashShare) / (1 - cashShare);
    if (r < 0) return f;
    if (r < 0.45) f.pm = 'voda';
    else if (r < 0.78) f.pm = 'insta';
    else {
      f.pm = 'cheque';
      if (chance(0.8)) f.chq = String(int(100000, 999999));
      if (chance(0.7)) f.due = dayText(day + int(15, 90));
    }
    return f;
  };

  // --- categories and items ------------------------------------------------------------------
  const perCat = Math.ceil(plan.items / CATEGORIES.length);
  /** @type {{ cat: typeof CATEGORIES[number], items: Rec[] }[]} */
  const itemsByCat = [];
  const usedNames = new Set();
  for (const c of CATEGORIES) {
    /** @type {Rec} */
    const cat = { id: newId(), name: c.name };
    if (c.calc) cat.calc = c.calc;
    cat.start = c.start;
    categories.push(cat);
    const list = [];
    for (let k = 0; k < perCat && types.length < plan.items; k++) {
      let name = '';
      /** @type {number} */ let price;
      /** @type {string | undefined} */ let unit;
      for (let tries = 0; ; tries++) {
        const base = pick(c.bases);
        if (c.kind === 'm3') {
          const dens = pick(DENSITIES);
          name = `${base} كثافة ${dens}` + (chance(0.6) ? ` ${pick(COLOURS)}` : '');
          price = Math.round((dens * (170 + rnd() * 90)) / 50) * 50;
        } else if (c.kind === 'piece') {
          const [w, l] = pick(BED_SIZES);
          name = base.startsWith('مرتبة') ? `${base} ${w}×${l}` : `${base} ${pick(['50×70', '40×60', '60×60', 'صغيرة', 'كبيرة'])}`;
          price = base.startsWith('مرتبة') ? Math.round((w * l * (0.12 + rnd() * 0.25)) / 50) * 50 : amountIn(40, 450, 5);
          if (chance(0.2)) unit = base.startsWith('مرتبة') ? 'قطعة' : 'طقم';
        } else if (c.kind === 'width') {
          const t = pick([2, 3, 4, 5, 8, 10, 15, 20, 25]);
          name = `${base} سمك ${t} سم` + (chance(0.4) ? ` ${pick(COLOURS)}` : '');
          price = amountIn(t * 8, t * 20 + 40, 5);
        } else if (c.kind === 'raw') {
          name = `${base} ${pick(['درجة أولى', 'مستورد', 'محلي', 'ألماني', 'صيني', 'تركي'])}`;
          price = amountIn(35, 260, 5);
          unit = pick(['كيلو', 'كيلو', 'كيلو', 'لتر', 'شوال']);
        } else {
          name = `${base} ${pick(COLOURS)}` + (chance(0.5) ? ` ${pick(['عريض', 'رفيع', 'مقاس كبير', 'مقاس صغير'])}` : '');
          unit = pick(['متر', 'لفة', 'قطعة', 'كرتونة', 'دستة']);
          price = unit === 'متر' ? amountIn(15, 120, 5) : amountIn(5, 400, 5);
        }
        if (tries > 20) name += ` ${types.length + 1}`;
        if (!usedNames.has(name)) break;
      }
      usedNames.add(name);
      const tiers = [price * 0.88, price * 0.94, null, price * 0.97, price * 1.06].map((t, i) =>
        i === 2 || t === null || chance(0.15) ? null : price >= 100 ? Math.round(t / 5) * 5 : roundTo(t, 1));
      /** @type {Rec} */
      const item = { id: newId(), name, code: c.start + k, price, tiers };
      if (!(c.kind === 'piece' && chance(0.1))) item.buy = roundTo(price * (0.55 + rnd() * 0.25), price >= 100 ? 0 : 1);
      if (unit) item.unit = unit;
      item.cat = cat.id;
      types.push(item);
      list.push(item);
    }
    itemsByCat.push({ cat: c, items: list });
  }
  /** @param {Rec} item @param {number} tier */
  const tierPrice = (item, tier) => {
    const tiers = /** @type {(number|null)[]} */ (item.tiers);
    const p = /** @type {number} */ (item.price);
    const base = p > 0 ? p : tiers.find((t) => t !== null && t > 0) ?? 0;
    if (tier === 3) return base;
    const t = tiers[tier - 1];
    return t !== null && t > 0 ? t : base;
  };

  // --- parties -------------------------------------------------------------------------------
  const personName = () =>
    chance(0.06) ? `${pick(FEMALE)} ${pick(FIRST)} ${pick(FAMILY)}` : `${pick(FIRST)} ${pick(FIRST)} ${pick(FAMILY)}`;
  const phone = () => '01' + pick(['0', '1', '2', '5']) + String(int(0, 99999999)).padStart(8, '0');

  /**
   * Per-customer habits kept beside the record: Zipf rank, how it pays, what it buys.
   * @type {{ rec: Rec, style: 'rcpt'|'acct', cash: number, cats: number[], archDay: number, lines: number }[]}
   */
  const custInfo = [];
  for (let i = 0; i < plan.customers; i++) {
    const shop = chance(0.45);
    const name = shop
      ? `${pick(SHOP_PREFIX)} ${chance(0.5) ? pick(FIRST) : pick(FAMILY)} ${pick(SHOP_SUFFIX)}` + (chance(0.3) ? ` - ${pick(PLACES)}` : '')
      : personName();
    /** @type {Rec} */
    const c = { id: newId(), name, phone: chance(0.92) ? phone() : '', code: i + 1 };
    const r = rnd();
    c.tier = r < 0.4 ? 4 : r < 0.55 ? 1 : r < 0.7 ? 2 : r < 0.8 ? 3 : 5;
    if (chance(0.3)) c.opening = chance(0.06) ? -amountIn(100, 3000, 50) : amountIn(500, 60000, 50);
    custInfo.push({ rec: c, style: chance(0.8) ? 'rcpt' : 'acct', cash: 0, cats: [], archDay: Infinity, lines: 1 });
    customers.push(c);
  }
  // Zipf over a shuffled order: a few big customers own most invoices, spread through the list.
  const order = custInfo.map((_, i) => i);
  for (let i = order.length - 1; i > 0; i--) {
    const j = Math.floor(rnd() * (i + 1));
    [order[i], order[j]] = [order[j], order[i]];
  }
  const custCum = [];
  let acc = 0;
  for (let rank = 0; rank < order.length; rank++) {
    acc += 1 / (rank + 1) ** 1.08;
    custCum.push(acc);
    const info = custInfo[order[rank]];
    const big = rank < order.length * 0.05;
    info.cash = big ? 0.08 : rank < order.length * 0.3 ? 0.25 : 0.55;
    if (rank < 5) info.style = 'rcpt';
    info.lines = big ? 8 : 5;
    info.cats = [int(0, 7), int(0, 7), int(0, 7)];
    const c = info.rec;
    // monthly discounts go to good customers, who are never archived
    if (rank < order.length * 0.3 && chance(0.08)) {
      c.disc = pick([2, 3, 5]);
      c.dtype = 'month';
      c.dsince = monthOf(startDay + int(0, Math.floor((endDay - startDay) * 0.6)));
    } else if (chance(0.07)) {
      c.disc = pick([2, 3, 5, 7, 10]);
      c.dtype = 'inv';
    } else if (rank > order.length * 0.5 && chance(0.05)) {
      c.arch = true;
      info.archDay = startDay + int(Math.floor((endDay - startDay) * 0.3), endDay - startDay);
    }
    if (chance(0.1)) c.limit = amountIn(10000, 250000, 5000);
  }
  const zipfCustomer = () => {
    const x = rnd() * acc;
    let lo = 0, hi = custCum.length - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (custCum[mid] < x) lo = mid + 1;
      else hi = mid;
    }
    return custInfo[order[lo]];
  };
  /** @param {number} day */
  const pickCustomer = (day) => {
    for (;;) {
      const info = zipfCustomer();
      if (day < info.archDay) return info;
    }
  };

  for (let i = 0; i < plan.suppliers; i++) {
    const name = chance(0.7) ? `${pick(SUPP_PREFIX)} ${pick(FAMILY)} ${pick(SUPP_TRADE)}` : personName();
    /** @type {Rec} */
    const s = { id: newId(), name, phone: chance(0.9) ? phone() : '' };
    if (chance(0.4)) s.opening = amountIn(1000, 80000, 100);
    suppliers.push(s);
  }
  const suppCum = [];
  let suppAcc = 0;
  for (let r = 0; r < suppliers.length; r++) suppCum.push((suppAcc += 1 / (r + 1)));
  const pickSupplier = () => {
    const x = rnd() * suppAcc;
    let i = 0;
    while (suppCum[i] < x) i++;
    return suppliers[i];
  };
  // the same person as customer and supplier
  for (let k = 0; k < Math.max(2, Math.floor(plan.suppliers * 0.05)); k++) {
    const c = custInfo[order[int(0, order.length - 1)]].rec;
    const s = suppliers[k * 3 + 1];
    if (c.link || c.arch || !s || s.link) continue;
    c.link = s.id;
    s.link = c.id;
  }

  // --- workers -------------------------------------------------------------------------------
  /** @type {{ rec: Rec, from: number, to: number, offDay: number, plan: Rec | null, planLeft: number }[]} */
  const workers = [];
  for (let i = 0; i < plan.workers; i++) {
    /** @type {Rec} */
    const w = { id: newId(), name: personName(), title: chance(0.9) ? pick(TITLES) : '', salary: amountIn(3500, 14000, 250) };
    let from = startDay - int(30, 2000);
    if (chance(0.35)) from = startDay + int(0, Math.floor((endDay - startDay) * 0.8));
    if (chance(0.85) || from >= startDay) w.hired = dayText(from);
    let to = Infinity;
    if (chance(0.12)) {
      to = Math.max(from, startDay) + int(60, Math.max(61, endDay - Math.max(from, startDay)));
      if (to < endDay) w.ended = dayText(to);
      else to = Infinity;
    }
    let offDay = Infinity;
    if (to === Infinity && chance(0.05)) {
      offDay = endDay - int(10, 120);
      w.off = true;
    }
    employees.push(w);
    workers.push({ rec: w, from, to, offDay, plan: null, planLeft: 0 });
  }

  // --- settings ------------------------------------------------------------------------------
  const doc = {
    brand: { name: 'مصنع النور للفوم والإسفنج', sub: 'تقطيع وتشكيل جميع أنواع الفوم والمراتب' },
    whos: CUSTODIANS,
    stabs: { f: true, s: true },
    // backed up on the last day, so that opening the program that day downloads nothing;
    // or never, so that the start downloads one
    bk: options.backupDue ? {} : { last: `${endText}T07:00:00.000Z` },
  };

  // --- the days ------------------------------------------------------------------------------
  const workDays = [];
  for (let d = startDay; d <= endDay; d++) if (weekday(d) !== 5) workDays.push(d);
  // busier over the years and in spring and autumn; some days are just busier
  const weights = workDays.map((d, i) => {
    const season = 1 + 0.25 * Math.sin(((d - startDay) / 365.25) * 2 * Math.PI * 2);
    return (1 + (0.6 * i) / workDays.length) * season * (weekday(d) === 6 ? 1.2 : 1) * (0.6 + 0.8 * rnd());
  });
  const wCum = [];
  let wAcc = 0;
  for (const w of weights) wCum.push((wAcc += w));
  /** Distributes n events over the working days by weight. @param {number} n */
  const spread = (n) => {
    const counts = new Array(workDays.length).fill(0);
    for (let k = 0; k < n; k++) {
      const x = rnd() * wAcc;
      let lo = 0, hi = wCum.length - 1;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (wCum[mid] < x) lo = mid + 1;
        else hi = mid;
      }
      counts[lo]++;
    }
    return counts;
  };

  // The cashbook target holds the payroll and the payments that follow invoices and purchases;
  // expenses fill the rest.
  const months = Math.round(((endDay - startDay) / 365.25) * 12);
  const payrollMoves = workers.reduce((n, w) => {
    const a = Math.max(w.from, startDay), b = Math.min(w.to, w.offDay, endDay);
    return n + (b > a ? ((b - a) / 30.44) * 1.27 : 0);
  }, 0);
  const followMoves = plan.invoices * 0.19 + plan.purchases * 0.48;
  const expenseCount = Math.max(months * 6, Math.round(plan.cashbook - payrollMoves - followMoves));
  const invoicesPerDay = spread(plan.invoices);
  const purchasesPerDay = spread(plan.purchases);
  const expensesPerDay = spread(expenseCount);
  const custReturnsPerDay = spread(Math.round(plan.invoices * 0.006));
  const suppReturnsPerDay = spread(Math.round(plan.purchases * 0.02));
  const custEntriesPerDay = spread(Math.round(plan.customers * 0.03));
  const suppEntriesPerDay = spread(Math.round(plan.suppliers * 0.1));

  /** @type {Map<number, (() => void)[]>} */
  const due = new Map();
  /** @param {number} day @param {() => void} fn */
  const later = (day, fn) => {
    if (day > endDay) return;
    const list = due.get(day);
    if (list) list.push(fn);
    else due.set(day, [fn]);
  };

  /** @type {Map<number, number>} */ const custBal = new Map(customers.map((c) => [c.id, Number(c.opening ?? 0)]));
  /** @type {Map<number, number>} */ const suppBal = new Map(suppliers.map((s) => [s.id, Number(s.opening ?? 0)]));
  /** Σ (total − transport) per customer and month, for the monthly discounts. @type {Map<string, number>} */
  const monthBase = new Map();
  /** Quantities sold and returned per party and item name. @type {Map<string, number>} */
  const sold = new Map(), returned = new Map(), bought = new Map(), sentBack = new Map();
  /** @type {Map<number, Rec[]>} */ const invoicesOf = new Map();
  /** @type {Map<number, Rec[]>} */ const purchasesOf = new Map();
  /** @type {Record<string, number>} */ const seriesNo = { f: 2000, s: 2000, n: 2000 };
  let custRetNo = 0, suppRetNo = 0;

  /** @param {Rec} c @param {Rec} item @returns {Record<string, unknown> & { qty: number, w: number, l: number, h: number, price: number, disc: number, u?: string, m?: number }} */
  const saleLine = (c, item) => {
    const catRec = categories.find((k) => k.id === item.cat);
    const calc = Number(catRec?.calc ?? 1);
    let price = tierPrice(item, Number(c.tier ?? 3));
    if (chance(0.08)) price = Math.round((price * (0.9 + rnd() * 0.15)) / 5) * 5 || price;
    const disc = chance(0.9) ? 0 : pick([2, 5, 10]);
    /** @type {Record<string, unknown> & { qty: number, w: number, l: number, h: number, price: number, disc: number, u?: string, m?: number }} */
    let ln;
    if (calc === 2 || calc === 3) {
      const w = pick([80, 90, 100, 120, 140, 160, 180, 200]);
      ln = { dens: item.name, qty: int(1, 25), w, l: calc === 2 ? pick([190, 195, 200]) : pick([100, 150, 190, 200, 300]), h: calc === 2 ? pick([5, 10, 15, 20, 25]) : 0, price, disc, m: calc };
    } else if (calc === 4 || (item.unit !== undefined && item.unit !== 'متر مكعب')) {
      const u = /** @type {string | undefined} */ (item.unit) ?? 'قطعة';
      const qty = u === 'كيلو' || u === 'لتر' ? pick([5, 10, 12.5, 20, 25, 50, 100, 200]) : int(1, u === 'متر' ? 60 : 30);
      ln = { dens: item.name, qty, w: 0, l: 0, h: 0, price, disc, u };
    } else {
      ln = { dens: item.name, qty: int(1, 40), w: pick([80, 90, 100, 120, 140, 160, 180, 200]), l: pick([190, 195, 200]), h: pick([2, 3, 5, 8, 10, 15, 20, 25]), price, disc };
    }
    return chance(0.85) ? { code: String(item.code), ...ln } : ln;
  };
  /** @param {number[]} cats */
  const pickItem = (cats) => {
    const group = itemsByCat[chance(0.75) ? pick(cats) : int(0, 7)].items;
    // a category's first items are its best sellers
    return group[Math.floor(group.length * rnd() ** 2)];
  };

  /** @param {number} day */
  const makeInvoice = (day) => {
    const info = pickCustomer(day);
    const c = info.rec;
    const nLines = 1 + Math.floor(rnd() ** 1.6 * info.lines);
    const lines = [];
    for (let k = 0; k < nLines; k++) lines.push(saleLine(c, pickItem(info.cats)));
    const cash = chance(info.cash);
    const r = rnd();
    const ser = r < 0.25 ? 'f' : r < 0.4 ? 's' : 'n';
    const disc = c.dtype === 'inv' ? Number(c.disc) : chance(0.05) ? pick([2, 3, 5]) : 0;
    const vat = chance(0.08);
    const transport = chance(0.2) ? pick([50, 100, 150, 200, 250, 300, 400, 500]) : 0;
    const total = invoiceTotal({ lines, disc, vat, transport });
    const down = cash ? total : chance(0.3) ? Math.min(total, countable(total * (0.1 + rnd() * 0.5), 50)) : 0;
    /** @type {Rec} */
    const inv = { id: newId(), no: ++seriesNo[ser] };
    if (ser !== 'n') inv.ser = ser;
    inv.custId = c.id;
    inv.date = dayText(day);
    if (cash) inv.cash = true;
    inv.lines = lines;
    if (disc) inv.disc = disc;
    if (vat) inv.vat = true;
    if (transport) inv.transport = transport;
    inv.prev = /** @type {number} */ (custBal.get(c.id));
    inv.op = Number(c.opening ?? 0);
    inv.down = down;
    inv.note = chance(0.12) ? pick(INVOICE_NOTES) : '';
    if (down > 0) Object.assign(inv, method(day, false));
    invoices.push(inv);
    custBal.set(c.id, inv.prev + total - down);
    const mk = `${c.id}|${inv.date.slice(0, 7)}`;
    monthBase.set(mk, (monthBase.get(mk) ?? 0) + total - transport);
    for (const ln of lines) {
      const k = `${c.id}|${ln.dens}`;
      sold.set(k, (sold.get(k) ?? 0) + ln.qty);
    }
    const mine = invoicesOf.get(c.id);
    if (mine) mine.push(inv);
    else invoicesOf.set(c.id, [inv]);

    const open = total - down;
    if (cash || open <= 0) return;
    /** A payment on account in the treasury, some days later. @param {number} amount @param {number} from */
    const onAccount = (amount, from) => {
      const at = from + int(3, 45);
      later(at, () => {
        cashbook.push({ id: newId(), date: dayText(at), kind: 'in', amount, note: chance(0.2) ? 'تحت الحساب' : '', custId: c.id, ...method(at, true) });
        custBal.set(c.id, /** @type {number} */ (custBal.get(c.id)) - amount);
      });
    };
    if (info.style === 'rcpt' && chance(0.92)) {
      const full = chance(0.85);
      let left = full ? open : countable(open * (0.3 + rnd() * 0.6), 50);
      if (!full && open - left > 0 && chance(0.5)) onAccount(open - left, day + 30);
      const parts = int(1, 3);
      let when = day;
      for (let k = 0; k < parts && left > 0; k++) {
        const amount = k === parts - 1 ? left : Math.min(left, countable(left * (0.3 + rnd() * 0.4), 50));
        left -= amount;
        when += int(1, 40);
        const at = when;
        later(at, () => {
          receipts.push({ id: newId(), invId: inv.id, amount, date: dayText(at), ...method(at, false) });
          custBal.set(c.id, /** @type {number} */ (custBal.get(c.id)) - amount);
        });
      }
    } else if (chance(0.9)) {
      onAccount(countable(open * (0.8 + rnd() * 0.3), 50), day);
    }
  };

  /** Pays a supplier later, from the supplier card or from the treasury. @param {Rec} s @param {number} open @param {number} day */
  const paySupplierLater = (s, open, day) => {
    if (open <= 0 || !chance(0.85)) return;
    const parts = chance(0.5) ? 1 : 2;
    let left = open;
    let when = day;
    for (let k = 0; k < parts; k++) {
      const amount = k === parts - 1 ? left : countable(left * 0.5, 100);
      left -= amount;
      when += int(7, 45);
      const at = when;
      const viaCard = chance(0.5);
      later(at, () => {
        if (viaCard) payouts.push({ id: newId(), suppId: s.id, amount, date: dayText(at), ...method(at, false) });
        else cashbook.push({ id: newId(), date: dayText(at), kind: 'out', amount, note: '', cat: 'مورد', suppId: s.id, ...method(at, true) });
        suppBal.set(s.id, /** @type {number} */ (suppBal.get(s.id)) - amount);
      });
    }
  };

  const buyable = [0, 3, 4, 6, 7];
  /** @param {number} day */
  const makePurchase = (day) => {
    const s = pickSupplier();
    /** @type {Rec} */
    let p;
    if (chance(0.15)) {
      const amount = amountIn(300, 25000, 50);
      p = { id: newId(), suppId: s.id, amount, date: dayText(day), note: chance(0.5) ? 'مشتريات' : pick(['خامات متنوعة', 'كرتون تغليف', 'قطع غيار ماكينة', 'نايلون']) };
      purchases.push(p);
      suppBal.set(s.id, /** @type {number} */ (suppBal.get(s.id)) + amount);
      paySupplierLater(s, amount, day);
      return;
    }
    const lines = [];
    const items = [];
    for (let k = int(1, 4); k > 0; k--) {
      const group = itemsByCat[pick(buyable)];
      const item = pick(group.items);
      const price = Number(item.buy ?? 0) || Number(item.price);
      const disc = chance(0.9) ? 0 : 5;
      /** @type {{ dens: string, qty: number, w: number, l: number, h: number, price: number, disc: number, u?: string, m?: number, code?: string }} */
      let ln;
      if (group.cat.kind === 'm3') {
        ln = { code: String(item.code), dens: String(item.name), qty: int(1, 6), w: 200, l: 200, h: pick([50, 100]), price, disc };
      } else if (group.cat.kind === 'width') {
        ln = { code: String(item.code), dens: String(item.name), qty: int(5, 60), w: pick([100, 120, 160, 200]), l: pick([100, 200, 300]), h: 0, price, disc, m: 3 };
      } else {
        const u = /** @type {string | undefined} */ (item.unit) ?? 'قطعة';
        ln = { code: String(item.code), dens: String(item.name), qty: u === 'كيلو' ? int(10, 80) * 25 : int(5, 200), w: 0, l: 0, h: 0, price, disc, u };
      }
      lines.push(ln);
      const amount = lineAmount(ln);
      items.push(ln.u !== undefined || ln.m
        ? { name: ln.dens, unit: ln.u ?? 'قطعة', qty: ln.qty, price: roundTo(amount / ln.qty, 2) }
        : { name: ln.dens, unit: 'م³', qty: roundTo((ln.w * ln.l * ln.h) / 1000000 * ln.qty, 3), price: roundTo(price * (1 - disc / 100), 2) });
    }
    const cash = chance(0.25);
    const disc = chance(0.1) ? pick([2, 3]) : 0;
    const vat = chance(0.3);
    const transport = chance(0.3) ? amountIn(100, 1500, 50) : 0;
    const amount = invoiceTotal({ lines, disc, vat, transport });
    const paid = cash ? amount : chance(0.3) ? Math.min(amount, countable(amount * (0.2 + rnd() * 0.3), 100)) : 0;
    p = { id: newId(), suppId: s.id, date: dayText(day), no: chance(0.8) ? String(int(100, 99999)) : '', amount, paid };
    if (cash) p.cash = true;
    p.lines = lines;
    if (disc) p.disc = disc;
    if (vat) p.vat = true;
    if (transport) p.transport = transport;
    p.prev = /** @type {number} */ (suppBal.get(s.id));
    p.items = items;
    p.note = items.map((it) => it.name).join('، ');
    if (paid > 0) Object.assign(p, method(day, false));
    purchases.push(p);
    suppBal.set(s.id, p.prev + amount - paid);
    for (const it of items) {
      const k = `${s.id}|${it.name}`;
      bought.set(k, (bought.get(k) ?? 0) + it.qty);
    }
    const mine = purchasesOf.get(s.id);
    if (mine) mine.push(p);
    else purchasesOf.set(s.id, [p]);
    paySupplierLater(s, amount - paid, day);
  };

  const EXPENSES = [
    { cat: 'نقل', p: 0.3, lo: 50, hi: 1500, notes: ['نقل طلبية', 'توصيل مراتب', 'نقل خامات', ''] },
    { cat: 'كهرباء ومياه', p: 0.06, lo: 800, hi: 9000, notes: ['فاتورة الكهرباء', 'فاتورة المياه'] },
    { cat: 'غاز', p: 0.06, lo: 200, hi: 2500, notes: ['', 'أنابيب'] },
    { cat: 'إيجار', p: 0.03, lo: 5000, hi: 15000, notes: ['إيجار المخزن', 'إيجار المعرض'] },
    { cat: 'صيانة', p: 0.15, lo: 100, hi: 8000, notes: ['صيانة ماكينة القص', 'سكاكين', 'كهربائي', ''] },
    { cat: 'أخرى', p: 0.3, lo: 20, hi: 3000, notes: ['بوفيه', 'أدوات مكتبية', 'مصاريف بنك', 'إكراميات', ''] },
  ];
  /** @param {number} day */
  const makeExpense = (day) => {
    if (chance(0.08)) {
      cashbook.push({ id: newId(), date: dayText(day), kind: 'in', amount: amountIn(500, 30000, 100), note: chance(0.5) ? 'إيداع' : '', from: pick(['صاحب المصنع', 'بيع خردة', 'البنك', 'استرداد تأمين']), ...method(day, true) });
      return;
    }
    let x = rnd() * EXPENSES.reduce((n, e) => n + e.p, 0);
    let e = EXPENSES[0];
    for (const cand of EXPENSES) if ((x -= cand.p) <= 0) { e = cand; break; }
    /** @type {Rec} */
    const m = { id: newId(), date: dayText(day), kind: 'out', amount: amountIn(e.lo, e.hi, e.hi > 2000 ? 50 : 5), note: pick(e.notes) };
    if (e.cat !== 'أخرى' || chance(0.9)) m.cat = e.cat;
    Object.assign(m, method(day, true, 0.85));
    cashbook.push(m);
  };

  /** @param {number} day */
  const makeCustomerReturn = (day) => {
    const info = pickCustomer(day);
    const list = invoicesOf.get(info.rec.id);
    if (!list) return;
    const inv = list[list.length - 1 - Math.floor(rnd() * Math.min(list.length, 10))];
    const ln = /** @type {Parameters<typeof lineAmount>[0] & { dens: string, code?: string }} */ (pick(/** @type {unknown[]} */ (inv.lines)));
    const k = `${info.rec.id}|${ln.dens}`;
    const left = (sold.get(k) ?? 0) - (returned.get(k) ?? 0);
    const qty = Math.min(left, ln.qty, Math.max(1, Math.floor(ln.qty * rnd())));
    if (!(qty > 0)) return;
    const price = Math.round(lineAmount(ln) / ln.qty) || 1;
    /** @type {Record<string, unknown>} */
    const line = { name: ln.dens, qty, price };
    if (ln.code) line.code = ln.code;
    returned.set(k, (returned.get(k) ?? 0) + qty);
    const ret = { id: newId(), kind: 'c', pid: info.rec.id, date: dayText(day), no: ++custRetNo, items: [line], amount: qty * price, note: chance(0.5) ? pick(['عيب تصنيع', 'مقاس غلط', 'زيادة عن الطلب']) : '' };
    rets.push(ret);
    xst.push({ id: newId(), kind: 'customers', pid: ret.pid, date: ret.date, text: `مرتجع عميل رقم ${ret.no}`, debit: 0, credit: ret.amount, ret: ret.id });
    custBal.set(ret.pid, /** @type {number} */ (custBal.get(ret.pid)) - ret.amount);
  };
  /** @param {number} day */
  const makeSupplierReturn = (day) => {
    const s = pickSupplier();
    const list = purchasesOf.get(s.id);
    if (!list) return;
    const p = pick(list);
    const it = /** @type {{ name: string, qty: number, price: number }} */ (pick(/** @type {unknown[]} */ (p.items)));
    const k = `${s.id}|${it.name}`;
    const left = (bought.get(k) ?? 0) - (sentBack.get(k) ?? 0);
    const qty = Math.min(left, Number.isInteger(it.qty) ? Math.max(1, Math.floor(it.qty * 0.2)) : roundTo(it.qty * 0.25, 3));
    if (!(qty > 0)) return;
    sentBack.set(k, (sentBack.get(k) ?? 0) + qty);
    const ret = { id: newId(), kind: 's', pid: s.id, date: dayText(day), no: ++suppRetNo, items: [{ name: it.name, qty, price: it.price }], amount: qty * it.price, note: '' };
    rets.push(ret);
    xst.push({ id: newId(), kind: 'suppliers', pid: s.id, date: ret.date, text: `مرتجع مورد رقم ${ret.no}`, debit: 0, credit: ret.amount, ret: ret.id });
    suppBal.set(s.id, /** @type {number} */ (suppBal.get(s.id)) - ret.amount);
  };
  /** Statement lines brought in from the old books. @param {number} day @param {'customers'|'suppliers'} kind */
  const makeEntry = (day, kind) => {
    const party = kind === 'customers' ? pickCustomer(day).rec : pickSupplier();
    const debit = chance(0.6) ? amountIn(100, 20000, 50) : 0;
    const credit = debit ? 0 : amountIn(100, 10000, 50);
    const text = debit ? pick(['رصيد منقول من الدفتر', 'فرق أسعار', 'شيك مرتد']) : pick(['تسوية حساب', 'خصم اتفاق', 'فرق وزن']);
    xst.push({ id: newId(), kind, pid: party.id, date: dayText(day), text, debit, credit });
    const bal = kind === 'customers' ? custBal : suppBal;
    bal.set(party.id, /** @type {number} */ (bal.get(party.id)) + debit - credit);
  };

  // payroll figures gathered through each month
  /** @type {Map<number, { ot: number, short: number, adv: number }>} */
  let month = new Map();
  const monthOfWorker = (/** @type {number} */ id) => {
    let m = month.get(id);
    if (!m) month.set(id, (m = { ot: 0, short: 0, adv: 0 }));
    return m;
  };
  /** @param {string} t */
  const minutes = (t) => Number(t.slice(0, 2)) * 60 + Number(t.slice(3, 5));
  /** @param {{ in: string, out: string }[]} pairs */
  const spanMinutes = (pairs) => pairs.reduce((n, p) => {
    const d = minutes(p.out) - minutes(p.in);
    return n + (d < 0 ? d + 1440 : d);
  }, 0);
  /** @param {number} day */
  const makeAttendance = (day) => {
    for (const w of workers) {
      if (day < w.from || day > w.to || day >= w.offDay) continue;
      const r = rnd();
      if (r >= 0.133) continue;
      /** @type {Rec} */
      const a = { id: 0, empId: w.rec.id, date: dayText(day) };
      /** @type {{ in: string, out: string }[] | null} */
      let pairs = null;
      if (r < 0.025) a.absent = true;
      else if (r < 0.028) a.half = true;
      else if (r < 0.09) pairs = [{ in: '09:00', out: pick(['18:00', '18:30', '19:00', '20:00', '21:00']) }];
      else if (r < 0.105) pairs = [{ in: pick(['09:30', '10:00', '11:00']), out: '17:00' }];
      else if (r < 0.118) pairs = [{ in: '09:00', out: pick(['14:00', '15:00', '16:00']) }];
      else if (r < 0.128) pairs = [{ in: '09:00', out: '13:00' }, { in: '14:00', out: pick(['18:00', '19:00', '20:00']) }];
      else if (r < 0.131) pairs = [{ in: '22:00', out: '06:00' }];
      else {
        // an older record: one span kept in `in`/`out`
        a.in = '08:00';
        a.out = pick(['16:00', '18:00']);
        pairs = [{ in: a.in, out: a.out }];
      }
      if (pairs && a.in === undefined) a.pairs = pairs;
      a.id = newId();
      attendance.push(a);
      if (pairs) {
        const diff = spanMinutes(pairs) - 480;
        const m = monthOfWorker(w.rec.id);
        if (diff > 0) m.ot += diff;
        else m.short -= diff;
      }
    }
  };
  /** @param {number} day */
  const makeAdvances = (day) => {
    for (const w of workers) {
      if (day < w.from || day > w.to || day >= w.offDay) continue;
      if (chance(0.25 / 26)) {
        const amount = amountIn(200, 2000, 50);
        // the first weeks still used the older list of advances
        if (day - startDay < 60) advances.push({ id: newId(), empId: w.rec.id, date: dayText(day), amount });
        else cashbook.push({ id: newId(), date: dayText(day), kind: 'out', amount, note: '', cat: 'سلف', empId: w.rec.id });
        monthOfWorker(w.rec.id).adv += amount;
      } else if (!w.plan && chance(0.15 / 1000)) {
        const total = amountIn(2000, 12000, 500);
        const inst = countable(total / int(4, 10), 50);
        const p = { id: newId(), empId: w.rec.id, date: dayText(day), total, inst };
        advplan.push(p);
        cashbook.push({ id: newId(), date: dayText(day), kind: 'out', amount: total, note: 'سلفة بالتقسيط', cat: 'سلف', empId: w.rec.id, planId: p.id });
        w.plan = p;
        w.planLeft = total;
      }
    }
  };
  /** Month-end payroll: instalments, then every worker's net as a salary payment. @param {number} first @param {number} last */
  const payMonth = (first, last) => {
    const mText = dayText(first).slice(0, 7);
    for (const w of workers) {
      if (last >= w.offDay || w.from > last || w.to < first) continue;
      const m = monthOfWorker(w.rec.id);
      let inst = 0;
      if (w.plan && w.planLeft > 0 && String(w.plan.date) < dayText(first)) {
        inst = roundTo(Math.min(Number(w.plan.inst), w.planLeft), 2);
        w.planLeft = roundTo(w.planLeft - inst, 2);
        advded.push({ id: newId(), planId: w.plan.id, empId: w.rec.id, date: dayText(last), month: mText, amount: inst });
      }
      const salary = Number(w.rec.salary);
      const hourly = salary / 30 / 8;
      const net = salary + (m.ot / 60) * 1.5 * hourly - (m.short / 60) * 1.5 * hourly - m.adv - inst;
      if (net > 0) {
        cashbook.push({ id: newId(), date: dayText(last), kind: 'out', amount: roundTo(net, 2), note: `مرتب ${monthLabel(mText)}`, cat: 'مرتبات', empId: w.rec.id, sal: dayText(first) });
      }
    }
    month = new Map();
  };
  /** The monthly discounts of the month before `day`'s month, applied on its first day. @param {number} day */
  const applyMonthlyDiscounts = (day) => {
    const prevMonth = monthOf(day - 1);
    if (prevMonth < monthOf(startDay)) return;
    for (const c of customers) {
      if (c.dtype !== 'month' || c.arch || !(Number(c.disc) > 0) || prevMonth < String(c.dsince)) continue;
      const base = monthBase.get(`${c.id}|${prevMonth}`) ?? 0;
      if (!(base > 0)) continue;
      const pct = Number(c.disc);
      /** @type {Rec} */
      const d = { id: newId(), custId: c.id, month: prevMonth, base, pct, amount: Math.round((base * pct) / 100), date: dayText(day), auto: true, seen: true };
      // undone on the day it was applied: it never counted
      if (chance(0.05)) d.void = true;
      else custBal.set(c.id, /** @type {number} */ (custBal.get(c.id)) - Number(d.amount));
      mdisc.push(d);
    }
  };

  let wi = 0;
  for (let day = startDay; day <= endDay; day++) {
    if (dayText(day).endsWith('-01')) applyMonthlyDiscounts(day);
    for (const fn of due.get(day) ?? []) fn();
    due.delete(day);
    if (weekday(day) !== 5) {
      /** @type {(() => void)[]} */
      const tasks = [];
      const push = (/** @type {number} */ n, /** @type {() => void} */ fn) => { for (let k = 0; k < n; k++) tasks.push(fn); };
      push(invoicesPerDay[wi], () => makeInvoice(day));
      push(purchasesPerDay[wi], () => makePurchase(day));
      push(expensesPerDay[wi], () => makeExpense(day));
      push(custReturnsPerDay[wi], () => makeCustomerReturn(day));
      push(suppReturnsPerDay[wi], () => makeSupplierReturn(day));
      push(custEntriesPerDay[wi], () => makeEntry(day, 'customers'));
      push(suppEntriesPerDay[wi], () => makeEntry(day, 'suppliers'));
      for (let i = tasks.length - 1; i > 0; i--) {
        const j = Math.floor(rnd() * (i + 1));
        [tasks[i], tasks[j]] = [tasks[j], tasks[i]];
      }
      for (const t of tasks) t();
      makeAdvances(day);
      makeAttendance(day);
      wi++;
    }
    if (dayText(day + 1).endsWith('-01')) payMonth(dayNumber(monthOf(day) + '-01'), day);
  }

  if (options.payrollMonth) {
    // The month of the last day as the payroll screen shows it while a month is under way: an
    // instalment plan deducted this month, an advance, a half day and a salary paid by hand.
    const first = dayNumber(monthOf(endDay) + '-01');
    const active = workers.filter((w) => w.from <= endDay && w.to >= endDay && endDay < w.offDay);
    const [a, b, c, d] = active;
    if (a) {
      const total = 6000;
      const p = { id: newId(), empId: a.rec.id, date: dayText(first), total, inst: 1000 };
      advplan.push(p);
      cashbook.push({ id: newId(), date: dayText(first), kind: 'out', amount: total, note: 'سلفة بالتقسيط', cat: 'سلف', empId: a.rec.id, planId: p.id });
      advded.push({ id: newId(), planId: p.id, empId: a.rec.id, date: dayText(endDay), month: monthOf(endDay), amount: 1000 });
    }
    if (b) cashbook.push({ id: newId(), date: dayText(endDay), kind: 'out', amount: 750, note: '', cat: 'سلف', empId: b.rec.id });
    if (c && !attendance.some((x) => x.empId === c.rec.id && x.date === dayText(endDay))) attendance.push({ id: newId(), empId: c.rec.id, date: dayText(endDay), half: true });
    if (d) cashbook.push({ id: newId(), date: dayText(endDay), kind: 'out', amount: 2000, note: 'دفعة من المرتب', cat: 'مرتبات', empId: d.rec.id, who: 'سامح' });
  }

  /** @type {Rec[]} */ const quotes = [];
  /** @type {Rec[]} */ const counts = [];
  if (options.stockAndQuotes) {
    // Years of returns, sales statements and stocktakings, added after everything else from a
    // stream of their own, so the rest of the document stays as it is without the option.
    const rx = makeRandom(Math.imul(variant | 0, 0x51ed27) ^ 0x5a17);
    const rint = (/** @type {number} */ lo, /** @type {number} */ hi) => lo + Math.floor(rx() * (hi - lo + 1));
    /** @template T @param {readonly T[]} arr @returns {T} */
    const rpick = (arr) => arr[Math.floor(rx() * arr.length)];
    const after = (/** @type {string} */ date) => dayText(Math.min(endDay, dayNumber(date) + rint(1, 60)));
    const buyers = [...invoicesOf.entries()];
    for (let k = Math.round(plan.invoices * 0.05); k > 0 && buyers.length; k--) {
      const [custId, list] = rpick(buyers);
      const inv = rpick(list);
      const ln = /** @type {Parameters<typeof lineAmount>[0] & { dens: string, code?: string }} */ (rpick(/** @type {unknown[]} */ (inv.lines)));
      const key = `${custId}|${ln.dens}`;
      const left = (sold.get(key) ?? 0) - (returned.get(key) ?? 0);
      const qty = Math.min(left, Math.max(1, Math.floor(ln.qty * rx() * 0.5)));
      if (!(qty > 0)) continue;
      returned.set(key, (returned.get(key) ?? 0) + qty);
      const price = Math.round(lineAmount(ln) / ln.qty) || 1;
      const ret = { id: newId(), kind: 'c', pid: custId, date: after(String(inv.date)), no: ++custRetNo, items: [{ name: ln.dens, qty, price }], amount: qty * price, note: '' };
      rets.push(ret);
      xst.push({ id: newId(), kind: 'customers', pid: custId, date: ret.date, text: `مرتجع عميل رقم ${ret.no}`, debit: 0, credit: ret.amount, ret: ret.id });
    }
    const sellers = [...purchasesOf.entries()];
    for (let k = Math.round(plan.purchases * 0.1); k > 0 && sellers.length; k--) {
      const [suppId, list] = rpick(sellers);
      const p = rpick(list);
      const it = /** @type {{ name: string, qty: number, price: number }} */ (rpick(/** @type {unknown[]} */ (p.items)));
      const key = `${suppId}|${it.name}`;
      const left = (bought.get(key) ?? 0) - (sentBack.get(key) ?? 0);
      const qty = Math.min(left, Number.isInteger(it.qty) ? Math.max(1, Math.floor(it.qty * 0.1)) : roundTo(it.qty * 0.1, 3));
      if (!(qty > 0)) continue;
      sentBack.set(key, (sentBack.get(key) ?? 0) + qty);
      const ret = { id: newId(), kind: 's', pid: suppId, date: after(String(p.date)), no: ++suppRetNo, items: [{ name: it.name, qty, price: it.price }], amount: roundTo(qty * it.price, 2), note: '' };
      rets.push(ret);
      xst.push({ id: newId(), kind: 'suppliers', pid: suppId, date: ret.date, text: `مرتجع مورد رقم ${ret.no}`, debit: 0, credit: ret.amount, ret: ret.id });
    }
    // quotations copy the lines of a sale, numbered in date order
    const drafts = [];
    for (let k = Math.round(plan.invoices * 0.075); k > 0 && invoices.length; k--) {
      const inv = rpick(invoices);
      drafts.push({ custId: inv.custId, date: dayText(Math.max(startDay, dayNumber(String(inv.date)) - rint(0, 20))), lines: inv.lines, disc: inv.disc ?? 0, vat: !!inv.vat, transport: inv.transport ?? 0 });
    }
    drafts.sort((x, y) => (x.date < y.date ? -1 : x.date > y.date ? 1 : 0));
    drafts.forEach((q, i) => quotes.push({ id: newId(), no: i + 1, ...q, cash: false, prev: 0, down: 0, note: '' }));
    // most items counted at a point late in the period, sales and purchases going on after it;
    // the log holds its thirty entries
    const point = invoices[Math.floor(invoices.length * 0.85)]?.id ?? next;
    for (const t of types) if (rx() < 0.9) Object.assign(t, { qty: rint(0, 400), qid: point });
    for (let k = 0; k < 30; k++) counts.push({ id: newId(), date: dayText(endDay - (29 - k) * 7), cat: k % 5 ? -1 : 0, n: rint(5, types.length) });
  }

  return {
    ...doc,
    categories, types, customers, suppliers, invoices, receipts, purchases, payouts, cashbook,
    rets, xst, mdisc, employees, attendance, advances, advplan, advded,
    ...(options.stockAndQuotes ? { quotes, counts } : {}),
    next,
  };
}

/** Record counts per collection, for the command line and the benchmark's report. @param {Record<string, unknown>} doc */
export function collectionSizes(doc) {
  /** @type {Record<string, number>} */
  const out = {};
  for (const [k, v] of Object.entries(doc)) if (Array.isArray(v) && k !== 'whos') out[k] = v.length;
  return out;
}

function main() {
  const args = process.argv.slice(2);
  /** @type {Size} */
  let size = 'S';
  let variant = 1;
  let end = DEFAULT_END;
  let out = '';
  let backupDue = false;
  for (let i = 0; i < args.length; i++) {
    const a = args[i];
    if (a === '--variant') variant = Number(args[++i]);
    else if (a === '--end') end = args[++i];
    else if (a === '--out') out = args[++i];
    else if (a === '--backup-due') backupDue = true;
    else if (a === 'S' || a === 'M' || a === 'L' || a === 'XL') size = a;
    else {
      process.stderr.write('usage: node bench/generate.mjs S|M|L [--variant N] [--end YYYY-MM-DD] [--out FILE] [--backup-due]\n');
      process.exit(2);
    }
  }
  if (!Number.isInteger(variant)) throw new Error('--variant takes an integer');
  const doc = generateFactory({ size, variant, end, backupDue });
  const text = JSON.stringify(doc);
  if (out) writeFileSync(out, text);
  else process.stdout.write(text);
  const counts = Object.entries(collectionSizes(doc)).map(([k, n]) => `${k} ${n}`).join(', ');
  process.stderr.write(`${size}: ${(text.length / 1e6).toFixed(2)} M characters; ${counts}; next ${doc.next}\n`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();

/**
 * Sheets a factory would bring to the import, drawn from a generated document: new customers,
 * new items, cash rows naming existing customers and suppliers, and statement rows; `rows` in
 * all, shared out over the four sheets. Each sheet is a header row and text rows.
 * @param {any} doc a generated factory
 * @param {number} [rows]
 * @returns {{ name: string, rows: string[][] }[]}
 */
export function importSheets(doc, rows = 10000) {
  const rnd = makeRandom(0x1f2e3d ^ rows);
  const quarter = Math.floor(rows / 4);
  const day = (i) => dayText(dayNumber(DEFAULT_END) - (i % 700));
  const customers = [['الاسم', 'التليفون', 'الرصيد']];
  for (let i = 0; i < quarter; i++) customers.push([`عميل مستورد ${i + 1}`, `010${String(10000000 + i).slice(-8)}`, String(Math.round(rnd() * 20000) - 5000)]);
  const items = [['الاسم', 'القسم', 'الوحدة', 'سعر البيع', 'سعر الشراء', 'الكمية الحالية', 'الكود']];
  for (let i = 0; i < quarter; i++) items.push([`صنف مستورد ${i + 1}`, '', i % 2 ? 'قطعة' : 'متر مكعب', String(100 + (i % 900)), String(80 + (i % 700)), String(i % 30), '']);
  const cash = [['التاريخ', 'النوع', 'المبلغ', 'العميل', 'المورد', 'التصنيف', 'البيان']];
  for (let i = 0; i < quarter; i++) {
    const receipt = i % 3 !== 0;
    const c = doc.customers[i % doc.customers.length];
    const s = doc.suppliers[i % doc.suppliers.length];
    cash.push([day(i), receipt ? 'قبض' : 'صرف', String(50 + (i % 5000)), receipt ? String(c.name) : '', receipt ? '' : String(s.name), receipt ? '' : 'مورد', `حركة مستوردة ${i + 1}`]);
  }
  const stmt = [['الاسم', 'النوع', 'التاريخ', 'البيان', 'مدين', 'دائن']];
  for (let i = 0; i < rows - 3 * quarter; i++) {
    const c = doc.customers[(i * 7) % doc.customers.length];
    stmt.push([String(c.name), 'عميل', day(i), `رصيد قديم ${i + 1}`, i % 2 ? String(100 + i) : '0', i % 2 ? '0' : String(100 + i)]);
  }
  return [
    { name: 'العملاء', rows: customers },
    { name: 'الأصناف', rows: items },
    { name: 'الخزنة', rows: cash },
    { name: 'كشف حساب', rows: stmt },
  ];
}
