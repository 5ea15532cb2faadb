// The general page's first cards: the factory's own data, and each invoice tab's closing line.
import { useMemo, useState, useSyncExternalStore } from 'react';
import { factoryDisplay } from '../data/brand';
import type { Series } from '../data/records';
import type { ScreenProps } from '../data/screen';
import { FOOTER_ALIGNS, FOOTER_FONTS, FOOTER_TABS, footerStore, type FooterAlign } from '../output/footer';
import { tabName } from '../sales/invoice';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { PictureInput, type PickResult } from '../ui/PictureInput';
import { brandForm, saveBrand, type BrandForm, type SheetTemplate } from './factorySettings';
import { processPicture } from './pictureProcess';
import { pictureChars, picturesWarning } from './pictures';
import './settings.css';

/** Runs the logo pipeline on a file and hands the result to `use`. */
export async function pickLogo(file: File, keep: (data: string) => PickResult): Promise<PickResult> {
  const r = await processPicture(file, 'logo');
  return r.ok ? keep(r.data) : r;
}

export function FactoryDataCard({ doc, up }: ScreenProps) {
  const stored = useMemo(() => brandForm(doc, factoryDisplay(doc)), [doc]);
  const [form, setForm] = useState<BrandForm>(stored);
  const [note, setNote] = useState<Note | null>(null);
  const edit = (patch: Partial<BrandForm>) => {
    setForm((f) => ({ ...f, ...patch }));
    setNote(null);
  };
  const warn = picturesWarning(pictureChars(doc));
  const velkaStored = stored.template === 'velka';
  return (
    <section className="qv-s-card qv-brand-card">
      <h3>بيانات المصنع (تظهر في الفاتورة وكشف الحساب)</h3>
      <label className="qv-s-field">
        <span>اسم المصنع</span>
        <input value={form.name} onChange={(e) => edit({ name: e.target.value })} />
      </label>
      <label className="qv-s-field">
        <span>السطر تحت الاسم (اختياري)</span>
        <input value={form.sub} onChange={(e) => edit({ sub: e.target.value })} />
      </label>
      <label className="qv-s-field">
        <span>قالب الفاتورة</span>
        <select value={form.template} onChange={(e) => edit({ template: e.target.value as SheetTemplate })}>
          <option value="">القالب القياسي</option>
          <option value="tobrin">قالب التوبرين</option>
          {velkaStored && <option value="velka">قالب فيلكا</option>}
        </select>
      </label>
      <div className="qv-s-field">
        <span>اللوجو (صورة PNG)</span>
        {form.logo && <img className="qv-logo-preview" src={form.logo} alt="" />}
        <div className="qv-s-row">
          <PictureInput photo={false} value={form.logo} hint={warn} onFile={(f) => pickLogo(f, (logo) => (edit({ logo }), { ok: true }))} />
          {form.logo && (
            <button type="button" className="qv-btn" onClick={() => edit({ logo: '' })}>
              إزالة اللوجو
            </button>
          )}
        </div>
      </div>
      <div className="qv-s-field">
        <span>لوجو صغير لكشف الحساب (عربي فقط)</span>
        {form.logo2 && <img className="qv-logo2-preview" src={form.logo2} alt="" />}
        <div className="qv-s-row">
          <PictureInput photo={false} value={form.logo2} hint={warn} onFile={(f) => pickLogo(f, (logo2) => (edit({ logo2 }), { ok: true }))} />
          {form.logo2 && (
            <button type="button" className="qv-btn" onClick={() => edit({ logo2: '' })}>
              إزالة اللوجو الصغير
            </button>
          )}
        </div>
      </div>
      <div className="qv-s-row">
        <button
          type="button"
          className="qv-btn qv-primary"
          disabled={!form.name.trim()}
          onClick={() => {
            const r = up(saveBrand(form));
            setNote(r.ok ? okNote('✓ تم الحفظ') : badNote(r.msg));
          }}
        >
          حفظ بيانات المصنع
        </button>
      </div>
      <MessageLine note={note} />
    </section>
  );
}

export function FooterCard({ doc }: ScreenProps) {
  const store = footerStore();
  const settings = useSyncExternalStore(store.subscribe, store.get, store.get);
  const [tab, setTab] = useState<Series>('f');
  const line = settings[tab];
  return (
    <section className="qv-s-card qv-footer-card">
      <h3>سطر أسفل الفاتورة</h3>
      <p className="qv-s-note">لكل تاب من تابات الفواتير سطره وإعداداته</p>
      <div className="qv-s-row" role="tablist">
        {FOOTER_TABS.map((t) => (
          <button key={t} type="button" role="tab" aria-selected={t === tab} className={'qv-chip' + (t === tab ? ' qv-on' : '')} onClick={() => setTab(t)}>
            {tabName(doc, t) + (settings[t].text ? ' •' : '')}
          </button>
        ))}
      </div>
      <label className="qv-s-field">
        <span>النص</span>
        <textarea rows={2} value={line.text} placeholder="مثال: البضاعة المباعة لا ترد ولا تستبدل بعد 3 أيام" onChange={(e) => store.set(tab, { text: e.target.value })} />
      </label>
      <div className="qv-s-row">
        <label className="qv-s-field">
          <span>الخط</span>
          <select value={line.font} onChange={(e) => store.set(tab, { font: e.target.value })}>
            {FOOTER_FONTS.map((f) => (
              <option key={f.value} value={f.value}>
                {f.label}
              </option>
            ))}
          </select>
        </label>
        <label className="qv-s-field">
          <span>الحجم (px)</span>
          <input
            type="number"
            min={6}
            max={40}
            value={line.size}
            onChange={(e) => {
              const n = Number(e.target.value);
              if (Number.isFinite(n) && e.target.value !== '') store.set(tab, { size: Math.min(40, Math.max(6, Math.round(n))) });
            }}
          />
        </label>
        <label className="qv-s-field">
          <span>المحاذاة</span>
          <select value={line.align} onChange={(e) => store.set(tab, { align: e.target.value as FooterAlign })}>
            {FOOTER_ALIGNS.map((a) => (
              <option key={a.value} value={a.value}>
                {a.label}
              </option>
            ))}
          </select>
        </label>
        <label className="qv-s-field">
          <span>كود الصنف الافتراضي</span>
          <input value={line.code} placeholder="مثال: 1 (فاضي = مفيش كود افتراضي)" onChange={(e) => store.set(tab, { code: e.target.value.trim() })} />
        </label>
      </div>
      <div className="qv-footer-preview" style={{ fontFamily: line.font, fontSize: line.size + 'px', textAlign: line.align, whiteSpace: 'pre-line' }}>
        {line.text || '-'}
      </div>
    </section>
  );
}
