// The themes tab: one tile per theme shown, the current one marked; deleting, restoring, and
// adding a theme of one's own colours or of a picture's.
import { useEffect, useState } from 'react';
import type { ScreenProps } from '../data/screen';
import { ConfirmPress } from '../ui/ConfirmPress';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { PictureInput, type PickResult } from '../ui/PictureInput';
import { useStore } from '../ui/useStore';
import { markedTile, themeDeviceKey } from './appearance';
import { pictureColours } from './pictureColours';
import { MSG_NOT_PICTURE, MSG_UNSUPPORTED, headerVerdict } from './pictures';
import { addTheme, chooseTheme, deleteTheme, hiddenCount, LAST_THEME_MSG, restoreThemes } from './themeChanges';
import { availableThemes } from './themes';
import './settings.css';

function readLocal(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}
function writeLocal(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // the document's `oth` still carries the choice
  }
}

/** The picture drawn at w × h, as pixels. */
async function drawnPixels(file: File, w: number, h: number) {
  const bmp = await createImageBitmap(file);
  try {
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const g = c.getContext('2d');
    if (!g) throw new Error('no canvas');
    g.drawImage(bmp, 0, 0, w, h);
    return g.getImageData(0, 0, w, h);
  } finally {
    bmp.close();
  }
}

function AddTheme({ up, onAdded }: { up: ScreenProps['up']; onAdded: (key: string) => void }) {
  const [name, setName] = useState('');
  const [dark, setDark] = useState('#212842');
  const [light, setLight] = useState('#f0e7d5');
  const [ornament, setOrnament] = useState('#b8924a');
  const [gradient, setGradient] = useState<[string, string, number] | undefined>(undefined);
  const [useGradient, setUseGradient] = useState(true);
  const [note, setNote] = useState<Note | null>(null);
  const fromPicture = async (file: File): Promise<PickResult> => {
    const head = new Uint8Array(await file.slice(0, 65536).arrayBuffer());
    const v = headerVerdict(file.size, head);
    if (!v.ok) return v;
    try {
      const c = pictureColours(await drawnPixels(file, 48, 48), await drawnPixels(file, 60, 60));
      setDark(c.dark);
      setLight(c.light);
      setOrnament(c.ornament);
      setGradient(c.gradient);
      setUseGradient(true);
      return {
        ok: true,
        done: c.gradient
          ? '✓ طلعت الألوان من الصورة، وكمان التدرج بتاع اللون الغامق. عدّل لو حابب واكتب اسم واحفظ'
          : '✓ طلعت الألوان من الصورة. عدّل لو حابب واكتب اسم واحفظ',
      };
    } catch {
      return { ok: false, msg: v.ok ? MSG_UNSUPPORTED : MSG_NOT_PICTURE };
    }
  };
  return (
    <section className="qv-s-card qv-addtheme">
      <h3>إضافة ثيم جديد</h3>
      <p className="qv-s-note">من صورة (لوحة ألوان) أو بألوانك انت. الثيم بيتحفظ مع بيانات المصنع.</p>
      <label className="qv-s-field">
        <span>اسم الثيم</span>
        <input value={name} maxLength={40} onChange={(e) => setName(e.target.value)} />
      </label>
      <div className="qv-s-row">
        <label>
          اللون الأساسي (الأشرطة) <input type="color" value={dark} onChange={(e) => setDark(e.target.value)} />
        </label>
        <label>
          لون الخلفية الفاتح <input type="color" value={light} onChange={(e) => setLight(e.target.value)} />
        </label>
        <label>
          لون الزخرفة <input type="color" value={ornament} onChange={(e) => setOrnament(e.target.value)} />
        </label>
      </div>
      <PictureInput value="" onFile={fromPicture} />
      {gradient && (
        <label className="qv-switch">
          <input type="checkbox" checked={useGradient} onChange={(e) => setUseGradient(e.target.checked)} />
          استخدم تدرج اللون الغامق من الصورة (مش لون واحد)
        </label>
      )}
      <div className="qv-s-row">
        <button
          type="button"
          className="qv-btn qv-primary"
          onClick={() => {
            if (!name.trim()) return setNote(badNote('اكتب اسم الثيم'));
            let key = '';
            const r = up((doc) => {
              const next = addTheme({ name, dark, light, ornament, gradient: useGradient ? gradient : undefined }, Date.now())(doc);
              const cth = next.cth ?? [];
              key = String(cth[cth.length - 1]?.k ?? '');
              return next;
            });
            if (!r.ok) return setNote(badNote(r.msg));
            onAdded(key);
            setNote(okNote('✓ تمت إضافة الثيم وتطبيقه'));
            setName('');
          }}
        >
          حفظ الثيم الجديد
        </button>
      </div>
      <MessageLine note={note} />
    </section>
  );
}

export function ThemesTab({ doc, up }: ScreenProps) {
  const { user, role } = useStore();
  const themes = availableThemes(doc);
  const deviceKey = themeDeviceKey(user);
  const current = readLocal(deviceKey) ?? (doc.oth as Record<string, string> | undefined)?.[user.toLowerCase()] ?? null;
  const [note, setNote] = useState<Note | null>(null);
  const [mark, setMark] = useState<string | null>(null);
  useEffect(() => {
    if (role !== 'owner' || !document.body.classList.contains('qv-f12')) return setMark(null);
    const css = getComputedStyle(document.documentElement);
    setMark(markedTile(themes, css.getPropertyValue('--qv-ac').trim(), css.getPropertyValue('--qv-bg').trim(), current));
  }, [doc, role, current, themes]);
  const choose = (key: string | null) => {
    writeLocal(deviceKey, key);
    const r = up(chooseTheme(user, key ?? ''));
    setNote(r.ok ? null : badNote(r.msg));
  };
  const hidden = hiddenCount(doc);
  return (
    <div className="qv-s-screen qv-themes">
      <section className="qv-s-card">
        <h3>الثيمات</h3>
        <p className="qv-s-note">{'اضغط على أي ثيم يتطبق فورًا على الشاشة والفاتورة والطباعة (' + themes.length + ' ثيم). الثيمات بتتحفظ مع بيانات المصنع وبتظهر في الموقعين.'}</p>
        <div className="qv-thm-grid">
          {themes.map((t) => (
            <div key={t.key} className={'qv-thm-tile' + (t.key === current ? ' qv-thm-on' : '') + (t.key === mark ? ' thm-sel' : '')} data-theme={t.key}>
              <button type="button" className="qv-thm-pick" title={t.name} onClick={() => choose(t.key)}>
                <span className="qv-thm-swatch" style={{ background: t.dark }}>
                  <span style={{ background: t.light }} />
                </span>
                <span className="qv-thm-name">{t.name}</span>
                {t.key === current && <span className="qv-thm-check">✓</span>}
              </button>
              <ConfirmPress
                label="حذف الثيم"
                armedLabel="حذف الثيم ده؟"
                className="qv-thm-del"
                onConfirm={() => {
                  if (availableThemes(doc).length <= 1) return setNote(badNote(LAST_THEME_MSG));
                  const r = up(deleteTheme(t.key));
                  if (!r.ok) return setNote(badNote(r.msg));
                  if (t.key === current) choose(null);
                  setNote(okNote('✓ تم حذف الثيم'));
                }}
              />
            </div>
          ))}
        </div>
        {hidden > 0 && (
          <button
            type="button"
            className="qv-btn"
            onClick={() => {
              const r = up(restoreThemes);
              setNote(r.ok ? okNote('✓ رجعت الثيمات المحذوفة') : badNote(r.msg));
            }}
          >
            {'استرجاع الثيمات المحذوفة (' + hidden + ')'}
          </button>
        )}
        <MessageLine note={note} />
      </section>
      <AddTheme up={up} onAdded={(key) => key && choose(key)} />
    </div>
  );
}
