// The entry-screen sub-tab's appearance cards: the fonts reset, fonts, sizes and weights (this
// device), the section sizes (the factory's) and the ornament.
import { useEffect, useRef, useState } from 'react';
import { safePicture } from '../data/brand';
import type { Change, ScreenProps } from '../data/screen';
import { ConfirmPress } from '../ui/ConfirmPress';
import { Fold } from '../ui/Fold';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { PictureInput, type PickResult } from '../ui/PictureInput';
import type { SizeCode } from './appearance';
import { chooseFont, chooseSize, chooseWeight, currentFont, currentSize, currentWeights, loadFont, resetFonts } from './fontApply';
import { FONT_SAMPLE, FONTS, WEIGHT_CHOICES, WEIGHT_PARTS } from './fonts';
import { processOrnament } from './ornament';
import { CUSTOMER_GROUPS, HEAD_COLOUR, SECTION_SIZES, SECTIONS, sectionValues, sizeOf, stepSize, type SizeSpec } from './sections';
import './settings.css';

export function FontsReset({ onReset }: { onReset: () => void }) {
  return (
    <ConfirmPress
      label="↺ رجوع كل شيء للافتراضي"
      armedLabel="اضغط تاني للتأكيد: رجوع الخطوط للوضع الافتراضي"
      className="qv-btn"
      windowMs={4000}
      onConfirm={() => {
        resetFonts();
        onReset();
      }}
    />
  );
}

export function FontsFold({ generation }: { generation: number }) {
  const [size, setSize] = useState<SizeCode>(currentSize);
  const [weights, setWeights] = useState(currentWeights);
  const [font, setFont] = useState(currentFont().key);
  const [note, setNote] = useState<Note | null>(null);
  useEffect(() => {
    setSize(currentSize());
    setWeights(currentWeights());
    setFont(currentFont().key);
  }, [generation]);
  return (
    <Fold icon="🔤" title="الخطوط (النوع والحجم والسُمك)">
      <FontsBody size={size} setSize={setSize} weights={weights} setWeights={setWeights} font={font} setFont={setFont} note={note} setNote={setNote} />
    </Fold>
  );
}

function FontsBody(p: {
  size: SizeCode;
  setSize: (z: SizeCode) => void;
  weights: Record<string, number>;
  setWeights: (w: Record<string, number>) => void;
  font: string;
  setFont: (k: string) => void;
  note: Note | null;
  setNote: (n: Note | null) => void;
}) {
  // Opening the card fetches every font, one after another, so the samples show in their faces.
  useEffect(() => {
    let stop = false;
    let i = 0;
    const next = () => {
      if (stop || i >= FONTS.length) return;
      const f = FONTS[i++];
      void loadFont(f).finally(() => setTimeout(next, 60));
    };
    next();
    return () => {
      stop = true;
    };
  }, []);
  return (
    <>
      <b>حجم الخط</b>
      <div className="qv-s-row">
        {(
          [
            ['s', 'صغير'],
            ['m', 'متوسط'],
            ['l', 'كبير'],
          ] as const
        ).map(([z, label]) => (
          <button
            key={z}
            type="button"
            className={'qv-btn' + (p.size === z ? ' qv-on' : '')}
            onClick={() => {
              chooseSize(z);
              p.setSize(z);
            }}
          >
            {label}
          </button>
        ))}
      </div>
      <b>سُمك الخط (بولد / عادي)</b>
      <p className="qv-s-note">اختار لكل جزء: الحالي، عادي، متوسط، أو عريض. يتحفظ على هذا الجهاز.</p>
      {WEIGHT_PARTS.map((part) => (
        <div className="qv-s-row" key={part.key} data-part={part.key}>
          <span className="qv-weight-label">{part.label}</span>
          {WEIGHT_CHOICES.map((c) => {
            const on = (p.weights[part.key] ?? null) === c.weight;
            return (
              <button
                key={c.label}
                type="button"
                className={'qv-btn' + (on ? ' qv-on' : '')}
                onClick={() => {
                  chooseWeight(part.key, c.weight);
                  p.setWeights(currentWeights());
                }}
              >
                {c.weight === null ? 'الحالي (' + part.now + ')' : c.label}
              </button>
            );
          })}
        </div>
      ))}
      <b>نوع الخط للموقع كله</b>
      <p className="qv-s-note">يتغير الخط في كل الصفحات على هذا الجهاز فقط. الخط يتنزل مرة واحدة أول ما تختاره وبعدها يشتغل بدون إنترنت.</p>
      <div className="qv-font-grid">
        {FONTS.map((f) => (
          <button
            key={f.key || 'default'}
            type="button"
            className={'qv-btn qv-font-btn' + (p.font === f.key ? ' qv-on' : '')}
            onClick={async () => {
              const ok = await chooseFont(f);
              if (ok) p.setFont(f.key);
              p.setNote(ok ? null : badNote('الخط ده ما اتحملش، جرب تاني'));
            }}
          >
            <span>
              {f.label}
              {p.font === f.key ? ' ✓' : ''}
            </span>
            <span className="qv-font-sample" style={f.key ? { fontFamily: `'${f.key}', 'Noto Sans Arabic', sans-serif` } : undefined}>
              {FONT_SAMPLE}
            </span>
          </button>
        ))}
      </div>
      <MessageLine note={p.note} />
    </>
  );
}

// ---- section sizes ------------------------------------------------------------------------------

const isRecord = (x: unknown): x is Record<string, unknown> => !!x && typeof x === 'object' && !Array.isArray(x);

function Stepper({ size, value, onStep }: { size: SizeSpec; value: number | undefined; onStep: (by: 1 | -1) => void }) {
  return (
    <div className="qv-s-row qv-stepper" data-size={size.key}>
      <span className="qv-stepper-label">{size.label}</span>
      <button type="button" className="qv-btn" aria-label={size.label + ' −'} onClick={() => onStep(-1)}>
        −
      </button>
      <b className="qv-stepper-value">{value ?? size.def}</b>
      <button type="button" className="qv-btn" aria-label={size.label + ' +'} onClick={() => onStep(1)}>
        +
      </button>
    </div>
  );
}

/** The size editor of one section: changes collect and reach the document 500 ms after the last. */
export function SectionSizes({ doc, up, section }: ScreenProps & { section: string }) {
  const [ui2, setUi2] = useState<Record<string, unknown>>(() => (isRecord(doc.ui2) ? { ...doc.ui2 } : {}));
  const [ui, setUi] = useState<Record<string, unknown>>(() => (isRecord(doc.ui) ? { ...doc.ui } : {}));
  const pending = useRef<{ ui2?: Record<string, unknown>; ui?: Record<string, unknown> } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const upRef = useRef(up);
  upRef.current = up;
  const flush = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    const p = pending.current;
    pending.current = null;
    if (!p) return;
    const change: Change = (d) => ({ ...d, ...(p.ui2 ? { ui2: p.ui2 } : {}), ...(p.ui ? { ui: p.ui } : {}) });
    upRef.current(change);
  };
  // A change must not be lost when the editor closes or the window shuts.
  useEffect(() => {
    const onHide = () => flush();
    window.addEventListener('pagehide', onHide);
    return () => {
      window.removeEventListener('pagehide', onHide);
      flush();
    };
  }, []);
  const queue = (next: { ui2?: Record<string, unknown>; ui?: Record<string, unknown> }) => {
    pending.current = { ...(pending.current ?? {}), ...next };
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(flush, 500);
  };
  const values = sectionValues(ui2, section);
  const setSection = (v: Record<string, unknown> | null) => {
    const next = { ...ui2 };
    if (v && Object.keys(v).length) next[section] = v;
    else delete next[section];
    setUi2(next);
    queue({ ui2: next });
  };
  const hcol = typeof values.hcol === 'string' ? values.hcol : HEAD_COLOUR.def;
  return (
    <div className="qv-sizes" data-editor={section}>
      <p className="qv-s-note">اضغط + أو − لتغيير المقاس، والتغيير بيظهر فورًا في المعاينة وفي القسم ده. «رجوع للأصل» بيرجّع كل حاجة زي ما كانت.</p>
      <b>الشكل العام</b>
      {SECTION_SIZES.map((size) => (
        <Stepper key={size.key} size={size} value={sizeOf(values, size)} onStep={(by) => setSection({ ...values, [size.key]: stepSize(values, size, by) })} />
      ))}
      <label className="qv-s-row">
        {HEAD_COLOUR.label} <input type="color" value={hcol} onChange={(e) => setSection({ ...values, hcol: e.target.value })} />
      </label>
      <div className="qv-size-sample" style={{ fontSize: (sizeOf(values, SECTION_SIZES[1]) ?? 14) + 'px' }}>
        <div style={{ fontSize: (sizeOf(values, SECTION_SIZES[0]) ?? 15) + 'px', color: hcol, fontWeight: 700 }}>عنوان / اسم</div>
        <div className="qv-faint">نص صغير تحت الاسم</div>
        <div>نص عادي</div>
        <input readOnly value="حقل" style={{ fontSize: (sizeOf(values, SECTION_SIZES[4]) ?? 14) + 'px', minHeight: (sizeOf(values, SECTION_SIZES[5]) ?? 38) + 'px' }} />
        <button type="button" className="qv-btn" style={{ fontSize: (sizeOf(values, SECTION_SIZES[2]) ?? 14) + 'px', minHeight: (sizeOf(values, SECTION_SIZES[3]) ?? 34) + 'px' }}>
          زرار
        </button>
      </div>
      {section === 'العملاء' &&
        CUSTOMER_GROUPS.map((g) => (
          <div key={g.title || 'gap'} className="qv-size-group">
            {g.title && <b>{g.title}</b>}
            {g.sizes.map((size) => (
              <Stepper
                key={size.key}
                size={size}
                value={sizeOf(ui, size)}
                onStep={(by) => {
                  const next = { ...ui, [size.key]: stepSize(ui, size, by) };
                  setUi(next);
                  queue({ ui: next });
                }}
              />
            ))}
            {g.colour && (
              <label className="qv-s-row">
                {g.colour.label}{' '}
                <input
                  type="color"
                  value={typeof ui[g.colour.key] === 'string' ? (ui[g.colour.key] as string) : g.colour.def}
                  onChange={(e) => {
                    const next = { ...ui, [g.colour!.key]: e.target.value };
                    setUi(next);
                    queue({ ui: next });
                  }}
                />
              </label>
            )}
            {g.toggle && (
              <label className="qv-switch">
                <input
                  type="checkbox"
                  checked={typeof ui[g.toggle.key] === 'boolean' ? (ui[g.toggle.key] as boolean) : g.toggle.def}
                  onChange={(e) => {
                    const next = { ...ui, [g.toggle!.key]: e.target.checked };
                    setUi(next);
                    queue({ ui: next });
                  }}
                />
                {g.toggle.label}
              </label>
            )}
          </div>
        ))}
      {section === 'العملاء' && (
        <label className="qv-switch">
          <input
            type="checkbox"
            checked={isRecord(doc.pp) ? doc.pp.on !== false : true}
            onChange={(e) => up((d) => ({ ...d, pp: { ...(isRecord(d.pp) ? d.pp : {}), on: e.target.checked } }))}
          />
          إظهار نسبة الربح في فاتورة البيع (للمالك بس، ومش بتظهر في الطباعة ولا في الصورة)
        </label>
      )}
      <div className="qv-s-row">
        <button type="button" className="qv-btn" onClick={() => setSection(null)}>
          {'رجوع للأصل (قسم ' + section + ')'}
        </button>
        <button
          type="button"
          className="qv-btn"
          onClick={() => {
            setUi2({});
            setUi({});
            queue({ ui2: {}, ui: {} });
          }}
        >
          رجوع للأصل (كل الأقسام)
        </button>
      </div>
    </div>
  );
}

export function SectionSizesFold(props: ScreenProps) {
  const [section, setSection] = useState<string>(SECTIONS[0]);
  return (
    <Fold icon="📐" title="إعدادات قوائم البرنامج (الأحجام والأزرار)">
      <div className="qv-s-row" role="tablist">
        {SECTIONS.map((s) => (
          <button key={s} type="button" role="tab" aria-selected={s === section} className={'qv-chip' + (s === section ? ' qv-on' : '')} onClick={() => setSection(s)}>
            {s}
          </button>
        ))}
      </div>
      <SectionSizes key={section} {...props} section={section} />
    </Fold>
  );
}

// ---- ornament -----------------------------------------------------------------------------------

export function OrnamentFold({ doc, up }: ScreenProps) {
  const [note, setNote] = useState<Note | null>(null);
  const img = safePicture(doc.ornImg);
  const pick = async (file: File): Promise<PickResult> => {
    const r = await processOrnament(file);
    if (!r.ok) return r;
    const res = up((d) => ({ ...d, ornImg: r.data }));
    return res.ok ? { ok: true, done: r.board ? '✓ تم تغيير الزخرفة، واتشالت المربعات الرمادية من الصورة' : '✓ تم تغيير الزخرفة' } : { ok: false, msg: res.msg };
  };
  return (
    <Fold icon="🌿" title="الزخرفة">
      <p className="qv-s-note">الزخرفة اللي بتظهر في خلفية الصفحة بس، في كل الثيمات. اختار صورتك وهتتحفظ مع بيانات المصنع.</p>
      <p className="qv-s-note">مقاس الصورة المناسب: 600 × 100 بكسل تقريبا (عريضة)، PNG بخلفية شفافة أفضل.</p>
      <div className="qv-orn-preview">{img ? <img src={img} alt="" /> : <span className="qv-faint">مفيش زخرفة</span>}</div>
      <PictureInput photo={false} value={img} onFile={pick} />
      {img && (
        <button
          type="button"
          className="qv-btn"
          onClick={() => {
            const r = up((d) => {
              const next = { ...d };
              delete next.ornImg;
              return next;
            });
            setNote(r.ok ? okNote('✓ اتشالت الزخرفة') : badNote(r.msg));
          }}
        >
          إزالة الزخرفة
        </button>
      )}
      <MessageLine note={note} />
    </Fold>
  );
}
