import { memo, useCallback, useMemo, useRef, useState } from 'react';
import { codeDigits } from '../data/document';
import type { Change, ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { ConfirmPress } from '../ui/ConfirmPress';
import { badNote, MessageLine, type Note } from '../ui/MessageLine';
import { TwoPressDelete } from '../ui/TwoPressDelete';
import { WhyButton } from '../ui/WhyButton';
import { factoryTemplate } from './invoice';
import {
  addCategory,
  addCategoryBlocker,
  addItem,
  CALC_METHODS,
  categoryNameTaken,
  editItem,
  itemCode,
  itemsByCode,
  nextFreeCode,
  priceText,
  removeCategory,
  invoicesNamingItem,
  removeItem,
  removeItemQuestion,
  saveCategory,
  setCategoryMethod,
  setCategoryStart,
  startCollides,
  TIER_DISPLAY_ORDER,
  TIER_NAMES,
  UNITS,
} from './items';
import { LiveInput } from './LiveInput';
import type { Category, Item } from '../data/records';
import { useSalesPerms, type SalesPerms } from '../ui/usePerms';
import { useRowWindow } from '../ui/useRowWindow';
import './sales.css';

const NOTE_STANDARD = 'سعر المتر المكعب لكل صنف. غيّر السعر مباشرة وهيتحسب في الفواتير الجديدة.';
const NOTE_VELKA =
  'سعر المتر (للأصناف «بالعرض») أو سعر الكيلو (للأصناف «بالكيلو») لكل صنف: اضغط الزر الملوّن لتغيير الطريقة. السعر العام. سعر كل عميل بيتحدد من كارت العميل. تقدر تغيّر الاسم أو تحذف الصنف.';
const NOTE_TAIL = ' الأصناف مرتبة حسب الكود، وتقدر تغيّر الكود ووحدة الحساب لكل صنف.';

type Apply = (change: Change) => boolean;

/** Height of an item row in pixels (kept fixed so that off-screen rows can be stood in for). */
const ROW_HEIGHT = 36;

const NO_CATEGORIES: Category[] = [];
const categoriesOf = (doc: FactoryDoc): Category[] => (Array.isArray(doc.categories) ? doc.categories : NO_CATEGORIES);
const shown = (n: number | null | undefined) => (n === undefined || n === null || n === 0 ? '' : String(n));

function MethodSelect({ value, onChange, title }: { value: number; onChange: (v: number) => void; title?: string }) {
  return (
    <select value={value} title={title} onChange={(e) => onChange(Number(e.target.value))}>
      {CALC_METHODS.map((m) => (
        <option key={m.value} value={m.value}>
          {m.label}
        </option>
      ))}
    </select>
  );
}

function CategorySelect({ cats, value, onChange }: { cats: Category[]; value?: number; onChange: (v?: number) => void }) {
  return (
    <select value={value ?? ''} onChange={(e) => onChange(e.target.value === '' ? undefined : Number(e.target.value))}>
      <option value="">-</option>
      {cats.map((c) => (
        <option key={c.id} value={c.id}>
          {c.name}
        </option>
      ))}
    </select>
  );
}

function UnitSelect({ value, onChange }: { value?: string; onChange: (v?: string) => void }) {
  return (
    <select value={value ?? ''} onChange={(e) => onChange(e.target.value || undefined)}>
      <option value="">-</option>
      {UNITS.map((u) => (
        <option key={u} value={u}>
          {u}
        </option>
      ))}
    </select>
  );
}

function CategoryEditor({ doc, cat, apply, onClose }: { doc: FactoryDoc; cat: Category; apply: Apply; onClose: () => void }) {
  const [name, setName] = useState(cat.name);
  const [calc, setCalc] = useState<number>(cat.calc ?? 1);
  const [start, setStart] = useState(shown(cat.start));
  const taken = categoryNameTaken(doc, name, cat.id);
  return (
    <div className="qv-s-panel">
      <label>
        اسم الفئة
        <input value={name} onChange={(e) => setName(e.target.value)} />
      </label>
      <label>
        طريقة الحساب
        <MethodSelect value={calc} onChange={setCalc} />
      </label>
      <label>
        كود البداية (ثابت)
        <input value={start} inputMode="numeric" dir="ltr" onChange={(e) => setStart(codeDigits(e.target.value))} />
      </label>
      <button
        type="button"
        className="qv-s-primary"
        disabled={!name.trim() || taken}
        onClick={() => {
          if (apply(saveCategory(cat.id, name, calc, start))) onClose();
        }}
      >
        حفظ
      </button>
      <button type="button" onClick={onClose}>
        إلغاء
      </button>
      {taken && <div className="qv-msg qv-msg-bad">الاسم موجود بالفعل</div>}
      {startCollides(doc, cat.id, Number(start)) && (
        <div className="qv-s-warn">تنبيه: كود البداية ده مستخدم بالفعل لصنف في فئة تانية. الأكواد القديمة مش هتتغير.</div>
      )}
      <div className="qv-s-hint">أكواد الأصناف الموجودة لا تتغير. الأصناف الجديدة في الفئة تاخد أول كود فاضي من كود البداية.</div>
    </div>
  );
}

function CategoriesCard({ doc, apply }: { doc: FactoryDoc; apply: Apply }) {
  const cats = categoriesOf(doc);
  const [selected, setSelected] = useState<number | undefined>();
  const [editing, setEditing] = useState(false);
  const [name, setName] = useState('');
  const [calc, setCalc] = useState(1);
  const [start, setStart] = useState('');
  const cat = cats.find((c) => c.id === selected);
  return (
    <section className="qv-s-card">
      <h3>فئات الأصناف</h3>
      <div className="qv-s-pills">
        {cats.length === 0 && <span className="qv-s-muted">مفيش فئات لسه</span>}
        {cats.map((c) => (
          <button
            key={c.id}
            type="button"
            className={c.id === selected ? 'qv-s-pill qv-s-pill-on' : 'qv-s-pill'}
            onClick={() => {
              setSelected(c.id === selected ? undefined : c.id);
              setEditing(false);
            }}
          >
            {c.name}
          </button>
        ))}
      </div>
      {cats.length === 0 && <div className="qv-s-muted">لا توجد فئات بعد.</div>}
      {cats.length === 0 && (!Array.isArray(doc.types) || doc.types.length === 0) && (
        <div className="qv-s-first">
          <p>ابدأ بفئة: اكتب اسمها في «فئة جديدة» واختار طريقة الحساب ودوس «إضافة فئة»، وبعدها ضيف أصنافها وأسعارها في آخر سطر من الجدول.</p>
        </div>
      )}
      {cat && (
        <div className="qv-s-row">
          <MethodSelect value={cat.calc ?? 1} title="طريقة الحساب" onChange={(v) => apply(setCategoryMethod(cat.id, v))} />
          <label>
            {'يبدأ من '}
            <LiveInput
              className="qv-s-num"
              dir="ltr"
              inputMode="numeric"
              placeholder="-"
              value={shown(cat.start)}
              filter={codeDigits}
              onText={(t) => apply(setCategoryStart(cat.id, t))}
            />
          </label>
          <button type="button" title="تعديل الفئة" onClick={() => setEditing(!editing)}>
            ✎
          </button>
          <ConfirmPress
            label="✕"
            armedLabel="تأكيد؟"
            title="حذف الفئة"
            onConfirm={() => {
              if (apply(removeCategory(cat.id))) setSelected(undefined);
            }}
          />
        </div>
      )}
      {cat && editing && <CategoryEditor key={cat.id} doc={doc} cat={cat} apply={apply} onClose={() => setEditing(false)} />}
      <div
        className="qv-s-row"
        onKeyDown={(e) => {
          // Enter in this one-line form does what its button does.
          if (e.key !== 'Enter' || e.nativeEvent.isComposing || !(e.target instanceof HTMLInputElement)) return;
          e.preventDefault();
          e.currentTarget.querySelector<HTMLButtonElement>('[data-add-cat-wrap] button')?.click();
        }}
      >
        <input placeholder="فئة جديدة" value={name} onChange={(e) => setName(e.target.value)} />
        <MethodSelect value={calc} title="طريقة الحساب" onChange={setCalc} />
        <input
          className="qv-s-num"
          dir="ltr"
          inputMode="numeric"
          placeholder="يبدأ من (كود)"
          value={start}
          onChange={(e) => setStart(codeDigits(e.target.value))}
        />
        <span data-add-cat-wrap="" style={{ display: 'contents' }}>
          <WhyButton
            why={addCategoryBlocker(doc, name)}
            onClick={() => {
              if (apply(addCategory(name, calc, start))) {
                setName('');
                setCalc(1);
                setStart('');
              }
            }}
          >
            إضافة فئة
          </WhyButton>
        </span>
      </div>
    </section>
  );
}

function tierValue(item: Item, tier: number): string {
  if (tier === 3) return shown(item.price);
  return shown(Array.isArray(item.tiers) ? item.tiers[tier - 1] : undefined);
}

// Rows re-render only when their own item (or the category list) changes: an edit touches one row.
const ItemRow = memo(function ItemRow(props: { alt: boolean; cats: Category[]; item: Item; uses: number; apply: Apply; perms: SalesPerms; velka: boolean }) {
  const { alt, cats, item, uses, apply, perms, velka } = props;
  const edit = (e: Parameters<typeof editItem>[1]) => apply(editItem(item.id, e));
  const locked = !perms.price;
  const lockTitle = locked ? 'غير مسموح بتعديل الأسعار' : undefined;
  return (
    <tr className={alt ? 'qv-s-alt' : undefined}>
      <td>
        <TwoPressDelete short title="حذف الصنف" armedLabel={removeItemQuestion(uses)} onConfirm={() => apply(removeItem(item.id))} />
      </td>
      <td>
        <LiveInput
          className="qv-s-code"
          dir="ltr"
          inputMode="numeric"
          aria-label="الكود"
          value={String(itemCode(item))}
          filter={codeDigits}
          onText={(t) => edit({ field: 'code', value: t })}
        />
      </td>
      <td className="qv-s-name" title={item.name}>
        {velka ? (
          <LiveInput aria-label="اسم الصنف" value={item.name ?? ''} onText={(t) => edit({ field: 'name', value: t })} />
        ) : (
          item.name
        )}
      </td>
      <td>
        <CategorySelect cats={cats} value={item.cat} onChange={(v) => edit({ field: 'cat', value: v })} />
      </td>
      <td className="qv-s-unit">
        <UnitSelect value={item.unit} onChange={(v) => edit({ field: 'unit', value: v })} />
        {velka && (
          <button type="button" className={item.kilo ? 'qv-s-kilo qv-s-kilo-on' : 'qv-s-kilo'} onClick={() => edit({ field: 'kilo' })}>
            {item.kilo ? 'بالكيلو' : 'بالعرض'}
          </button>
        )}
      </td>
      <td>
        <LiveInput
          className="qv-s-num"
          dir="ltr"
          inputMode="decimal"
          aria-label="سعر الشراء"
          readOnly={locked}
          title={lockTitle}
          value={shown(item.buy)}
          filter={priceText}
          onText={(t) => edit({ field: 'buy', value: t })}
        />
      </td>
      {TIER_DISPLAY_ORDER.map((tier) => (
        <td key={tier}>
          <LiveInput
            className="qv-s-num"
            dir="ltr"
            inputMode="decimal"
            aria-label={TIER_NAMES[tier]}
            readOnly={locked}
            title={lockTitle}
            placeholder={tier === 3 ? undefined : shown(item.price)}
            value={tierValue(item, tier)}
            filter={priceText}
            onText={(t) => edit({ field: 'tier', tier, value: t })}
          />
        </td>
      ))}
    </tr>
  );
});

/** Stands in for rows outside the rendered window. */
function Gap({ rows }: { rows: number }) {
  return (
    <tr className="qv-s-gap" style={{ height: rows * ROW_HEIGHT }}>
      <td colSpan={11} />
    </tr>
  );
}

const EMPTY_TIERS = ['', '', '', '', ''];

function NewItemRow({ doc, apply, perms, velka }: { doc: FactoryDoc; apply: Apply; perms: SalesPerms; velka: boolean }) {
  const [name, setName] = useState('');
  const [cat, setCat] = useState<number | undefined>();
  const [unit, setUnit] = useState<string | undefined>();
  const [buy, setBuy] = useState('');
  const [tiers, setTiers] = useState(EMPTY_TIERS);
  const priced = tiers.some((t) => Number(t) > 0);
  const disabled = !name.trim() || (!velka && perms.price && !priced);
  const add = () => {
    if (disabled) return;
    if (apply(addItem({ name, cat, unit, buy, tiers }))) {
      setName('');
      setCat(undefined);
      setUnit(undefined);
      setBuy('');
      setTiers(EMPTY_TIERS);
    }
  };
  return (
    <tr className="qv-s-new">
      <td>
        <button type="button" className="qv-s-add" title="إضافة صنف" disabled={disabled} onClick={add}>
          +
        </button>
      </td>
      <td className="qv-s-preview" dir="ltr">
        {nextFreeCode(doc, cat)}
      </td>
      <td>
        <input placeholder="صنف جديد" value={name} onChange={(e) => setName(e.target.value)} onKeyDown={(e) => e.key === 'Enter' && add()} />
      </td>
      <td>
        <CategorySelect cats={categoriesOf(doc)} value={cat} onChange={setCat} />
      </td>
      <td>
        <UnitSelect value={unit} onChange={setUnit} />
      </td>
      <td>
        <input
          className="qv-s-num"
          dir="ltr"
          inputMode="decimal"
          aria-label="سعر الشراء"
          readOnly={!perms.price}
          title={perms.price ? undefined : 'غير مسموح بتعديل الأسعار'}
          value={buy}
          onChange={(e) => setBuy(priceText(e.target.value))}
        />
      </td>
      {TIER_DISPLAY_ORDER.map((tier) => (
        <td key={tier}>
          <input
            className="qv-s-num"
            dir="ltr"
            inputMode="decimal"
            aria-label={TIER_NAMES[tier]}
            readOnly={!perms.price}
            title={perms.price ? undefined : 'غير مسموح بتعديل الأسعار'}
            value={tiers[tier - 1]}
            onChange={(e) => {
              const next = tiers.slice();
              next[tier - 1] = priceText(e.target.value);
              setTiers(next);
            }}
            onKeyDown={(e) => e.key === 'Enter' && add()}
          />
        </td>
      ))}
    </tr>
  );
}

export function ItemsTab({ doc, up, perms: given }: ScreenProps & { perms?: Partial<SalesPerms> }) {
  const { price, disc, owner } = useSalesPerms(given);
  const perms = useMemo(() => ({ price, disc, owner }), [price, disc, owner]);
  const velka = factoryTemplate(doc) === 'velka';
  const [note, setNote] = useState<Note | null>(null);
  // One stable function for every row, so that memoised rows stay untouched by other rows' edits.
  const upRef = useRef(up);
  upRef.current = up;
  const apply: Apply = useCallback((change) => {
    const r = upRef.current(change);
    setNote(r.ok ? null : badNote(r.msg));
    return r.ok;
  }, []);
  const rows = useMemo(() => itemsByCode(Array.isArray(doc.types) ? doc.types : []), [doc.types]);
  const cats = categoriesOf(doc);
  const body = useRef<HTMLTableSectionElement>(null);
  const { first, last } = useRowWindow(rows.length, ROW_HEIGHT, body);
  return (
    <div className="qv-s-screen">
      <p className="qv-s-note">
        {velka ? NOTE_VELKA : NOTE_STANDARD}
        {NOTE_TAIL}
      </p>
      <CategoriesCard doc={doc} apply={apply} />
      <MessageLine note={note} />
      <div className="qv-s-scroll">
        <table className={velka ? 'qv-s-table qv-s-items qv-s-items-velka' : 'qv-s-table qv-s-items'}>
          <thead>
            <tr>
              <th rowSpan={2} />
              <th rowSpan={2}>الكود</th>
              <th rowSpan={2}>اسم الصنف</th>
              <th rowSpan={2}>الفئة</th>
              <th rowSpan={2}>الوحدة</th>
              <th rowSpan={2}>سعر الشراء</th>
              <th colSpan={5}>سعر البيع</th>
            </tr>
            <tr>
              {TIER_DISPLAY_ORDER.map((t) => (
                <th key={t}>{TIER_NAMES[t]}</th>
              ))}
            </tr>
          </thead>
          <colgroup>
            <col className="qv-s-c-del" />
            <col className="qv-s-c-code" />
            <col />
            <col className="qv-s-c-cat" />
            <col className={velka ? 'qv-s-c-unit qv-s-c-unit-velka' : 'qv-s-c-unit'} />
            {[0, 1, 2, 3, 4, 5].map((i) => (
              <col key={i} className="qv-s-c-price" />
            ))}
          </colgroup>
          <tbody ref={body}>
            {first > 0 && <Gap rows={first} />}
            {rows.slice(first, last).map((item, i) => (
              <ItemRow key={item.id} alt={(first + i) % 2 === 1} cats={cats} item={item} uses={invoicesNamingItem(doc, item)} apply={apply} perms={perms} velka={velka} />
            ))}
            {last < rows.length && <Gap rows={rows.length - last} />}
            <NewItemRow doc={doc} apply={apply} perms={perms} velka={velka} />
          </tbody>
        </table>
      </div>
    </div>
  );
}
