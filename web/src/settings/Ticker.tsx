// The news ticker: its settings card and the bar every screen shows under the header.
import { useEffect, useState, type CSSProperties } from 'react';
import type { ScreenProps } from '../data/screen';
import { badNote, MessageLine, type Note } from '../ui/MessageLine';
import { readTicker, setTicker, tickerShows, tickerText, type Ticker } from './factorySettings';
import './settings.css';

const THEME_DARK = '#1f2a44';
const THEME_LIGHT = '#f6f1e6';

function TickerRun({ t, text }: { t: Ticker; text: string }) {
  const style = {
    '--qv-tick-fs': t.fs + 'px',
    '--qv-tick-dur': t.dur + 's',
    fontSize: t.fs + 'px',
    background: t.bg || `var(--th-d, ${THEME_DARK})`,
    color: t.fg || `var(--th-on, ${THEME_LIGHT})`,
  } as CSSProperties;
  return (
    <div className="qv-ticker no-print" style={style} aria-hidden="true">
      <div className={'qv-ticker-run' + (t.dir === 'rtl' ? ' qv-rtl' : '')}>
        <span className="qv-ticker-copy">{text}</span>
        <span className="qv-ticker-copy">{text}</span>
      </div>
    </div>
  );
}

/** The bar at the top of every screen while it is on and has a text. */
export function TickerBar({ doc }: { doc: ScreenProps['doc'] }) {
  const t = readTicker(doc);
  const shows = tickerShows(t);
  useEffect(() => {
    const root = document.documentElement;
    root.classList.toggle('qv-tick-on', shows);
    if (shows) root.style.setProperty('--qv-tick-h', t.fs + 16 + 'px');
    else root.style.removeProperty('--qv-tick-h');
  }, [shows, t.fs]);
  useEffect(
    () => () => {
      document.documentElement.classList.remove('qv-tick-on');
      document.documentElement.style.removeProperty('--qv-tick-h');
    },
    [],
  );
  return shows ? <TickerRun t={t} text={tickerText(t)} /> : null;
}

export function TickerScreen({ doc, up }: ScreenProps) {
  const t = readTicker(doc);
  const [note, setNote] = useState<Note | null>(null);
  const write = (patch: Partial<Ticker>) => {
    const r = up(setTicker(patch));
    setNote(r.ok ? null : badNote(r.msg));
  };
  const themeColours = !t.bg && !t.fg;
  return (
    <div className="qv-s-screen">
      <section className="qv-s-card qv-ticker-card">
        <h3>الشريط المتحرك</h3>
        <p className="qv-s-note">شريط أعلى الشاشة في كل الصفحات، بيلف بالنص اللي تكتبه. مش بيطبع. ألوانه بتيجي من الثيم المختار إلا لو اخترت ألوان بنفسك.</p>
        <div className="qv-s-row">
          <button type="button" className={'qv-btn' + (t.on ? ' qv-on' : '')} onClick={() => write({ on: !t.on })}>
            {t.on ? 'الشريط شغّال — اضغط للإيقاف' : 'الشريط متوقف — اضغط للتشغيل'}
          </button>
        </div>
        <div className="qv-s-row">
          <label>
            {'حجم الخط '}
            <input type="range" min={11} max={26} value={t.fs} onChange={(e) => write({ fs: Number(e.target.value) })} />
            <b>{t.fs}</b>
          </label>
          <label>
            {'مدة الدورة '}
            <input type="range" min={5} max={45} value={t.dur} onChange={(e) => write({ dur: Number(e.target.value) })} />
            <b>{t.dur}</b> ث
          </label>
        </div>
        <div className="qv-s-row">
          <label>
            {'لون الشريط '}
            <input type="color" value={t.bg || THEME_DARK} onChange={(e) => write({ bg: e.target.value })} />
          </label>
          <label>
            {'لون النص '}
            <input type="color" value={t.fg || THEME_LIGHT} onChange={(e) => write({ fg: e.target.value })} />
          </label>
          <button type="button" className={'qv-btn' + (themeColours ? ' qv-on' : '')} onClick={() => write({ bg: '', fg: '' })}>
            {themeColours ? 'الألوان: من الثيم' : 'رجوع لألوان الثيم'}
          </button>
        </div>
        <label className="qv-s-field">
          <span>نص الشريط </span>
          <textarea rows={2} maxLength={1000} value={t.txt} placeholder="اكتب التوجيهات أو الرسالة اللي تلف في الشريط" onChange={(e) => write({ txt: e.target.value })} />
        </label>
        <label className="qv-s-field">
          <span>اتجاه الحركة </span>
          <select value={t.dir} onChange={(e) => write({ dir: e.target.value === 'rtl' ? 'rtl' : 'ltr' })}>
            <option value="ltr">يمين → شمال</option>
            <option value="rtl">شمال → يمين</option>
          </select>
        </label>
        <div className="qv-s-field">
          <span>معاينة</span>
          <TickerRun t={t} text={tickerText(t) || 'نص تجريبي — اكتب النص اللي عايزه'} />
        </div>
        <MessageLine note={note} />
      </section>
    </div>
  );
}
