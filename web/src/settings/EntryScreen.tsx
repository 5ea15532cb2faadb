// "الشاشة الافتتاحية" sub-tab: the fonts reset, then folding cards: fonts, section sizes, the entry
// splash, the sign-in pictures, the social links and the ornament.
import { useState } from 'react';
import { safePicture } from '../data/brand';
import type { Change, ScreenProps } from '../data/screen';
import { Fold } from '../ui/Fold';
import { badNote, MessageLine, okNote, type Note } from '../ui/MessageLine';
import { PictureInput, type PickResult } from '../ui/PictureInput';
import { setEntry, setPicture, setSocial, SOCIAL_KEYS, type PictureKey, type SocialKey } from './factorySettings';
import { processPicture, type PictureKind } from './pictureProcess';
import { pictureChars, picturesWarning } from './pictures';
import { FontsFold, FontsReset, OrnamentFold, SectionSizesFold } from './AppearanceCards';
import { useStore } from '../ui/useStore';
import './settings.css';

type Up = ScreenProps['up'];

function apply(up: Up, change: Change, done: string): PickResult {
  const r = up(change);
  return r.ok ? { ok: true, done } : { ok: false, msg: r.msg };
}

async function pick(file: File, kind: PictureKind, up: Up, change: (data: string) => Change, done: string): Promise<PickResult> {
  const r = await processPicture(file, kind);
  return r.ok ? apply(up, change(r.data), done) : r;
}

function SplashFold({ doc, up }: ScreenProps) {
  const [note, setNote] = useState<Note | null>(null);
  const img = safePicture(doc.entry?.img);
  const skip = doc.entry?.skip === true;
  const mute = doc.entry?.mute === true;
  const toggle = (patch: { skip?: boolean; mute?: boolean }, done: string) => {
    const r = up(setEntry(patch));
    setNote(r.ok ? okNote(done) : badNote(r.msg));
  };
  return (
    <Fold icon="🎬" title="الشاشة الافتتاحية">
      <p className="qv-s-note">الصورة اللي بتظهر بعد كلمة السر وقبل دخول البرنامج.</p>
      <p className="qv-s-note">أفضل مقاس: عرض 1600 × ارتفاع 1000 بكسل (صورة أفقية). لو عايز الكتابة بس من غير خلفية اختار ملف PNG شفاف، وإلا JPG عادي.</p>
      {img && <img className="qv-pic-preview" src={img} alt="" />}
      <PictureInput
        value={img}
        hint={picturesWarning(pictureChars(doc))}
        onFile={(f) => pick(f, 'splash', up, (data) => setEntry({ img: data }), '✓ تم تغيير الشاشة الافتتاحية')}
        onUndo={() => apply(up, setEntry({ img: '' }), '✓ رجعت الصورة الأصلية')}
      />
      <label className="qv-switch">
        <input type="checkbox" checked={!skip} onChange={(e) => toggle({ skip: !e.target.checked }, e.target.checked ? '✓ الشاشة الافتتاحية شغالة' : '✓ الشاشة الافتتاحية مقفولة')} />
        إظهار الشاشة الافتتاحية عند فتح البرنامج
      </label>
      <label className="qv-switch">
        <input type="checkbox" checked={!mute} onChange={(e) => toggle({ mute: !e.target.checked }, e.target.checked ? '✓ الصوت شغال' : '✓ الصوت مقفول')} />
        تشغيل صوت «بسم الله الرحمن الرحيم»
      </label>
      <MessageLine note={note} />
    </Fold>
  );
}

const SIGN_IN_PICTURES: readonly { key: PictureKey; title: string; hint: string; done: string; kind: PictureKind; undone: string }[] = [
  { key: 'loginBg', title: 'صورة الكمبيوتر', hint: 'المقاس المناسب: 1920 × 1080 بكسل (عرضية) JPG أو PNG', done: '✓ تم تغيير خلفية الكمبيوتر', kind: 'background', undone: '✓ رجعت الصورة الأصلية' },
  { key: 'loginBgM', title: 'صورة الموبايل', hint: 'المقاس المناسب: 1080 × 1920 بكسل (طولية) JPG أو PNG', done: '✓ تم تغيير خلفية الموبايل', kind: 'background', undone: '✓ رجعت الصورة الأصلية' },
  { key: 'loginLogo', title: 'لوجو شاشة الدخول', hint: 'المقاس المناسب: 262 × 82 بكسل (الشعار والاسم مع بعض) PNG بخلفية شفافة', done: '✓ اتحفظ اللوجو', kind: 'logo', undone: '✓ رجع اللوجو الأصلي' },
];

function SignInFold({ doc, up }: ScreenProps) {
  const warn = picturesWarning(pictureChars(doc));
  return (
    <Fold icon="🖼" title="خلفية شاشة الدخول">
      <p className="qv-s-note">
        الصورة اللي ورا كلمة السر قبل ما تدخل. صورتين: واحدة للكمبيوتر وواحدة للموبايل، والشاشة بتختار حسب عرضها. بتتحفظ مع بيانات المصنع، وبتظهر على كل جهاز بعد أول دخول عليه. من غير كتابة كتير في النص عشان مربع الدخول فوقها.
      </p>
      {SIGN_IN_PICTURES.map((p) => {
        const value = safePicture(doc[p.key]);
        // The narrow preview shows the wide picture while it has none of its own.
        const shown = value || (p.key === 'loginBgM' ? safePicture(doc.loginBg) : '');
        return (
          <div className="qv-s-field" key={p.key} data-picture={p.key}>
            <b>{p.title}</b>
            <span className="qv-faint">{p.hint}</span>
            {shown && <img className="qv-pic-preview" src={shown} alt="" />}
            <PictureInput
              value={value}
              hint={warn}
              onFile={(f) => pick(f, p.kind, up, (data) => setPicture(p.key, data), p.done)}
              onUndo={() => apply(up, setPicture(p.key, ''), p.undone)}
            />
          </div>
        );
      })}
    </Fold>
  );
}

const SOCIAL_FIELDS: Readonly<Record<SocialKey, { label: string; placeholder: string }>> = {
  x: { label: 'اكس', placeholder: 'https://x.com/username' },
  ig: { label: 'انستجرام', placeholder: 'https://instagram.com/username' },
  fb: { label: 'فيسبوك', placeholder: 'https://facebook.com/page' },
  wa: { label: 'واتساب', placeholder: 'https://wa.me/201000000000' },
};

function SocialFold({ doc, up }: ScreenProps) {
  const [note, setNote] = useState<Note | null>(null);
  const soc = (doc.soc && typeof doc.soc === 'object' ? doc.soc : {}) as Record<string, unknown>;
  return (
    <Fold icon="🔗" title="روابط التواصل الاجتماعي">
      <p className="qv-s-note">بتظهر كأيقونات على شاشة الدخول، والضغط عليها بيفتح الرابط. سيب اللي مش عايزه فاضي.</p>
      {SOCIAL_KEYS.map((k) => (
        <label className="qv-s-field" key={k}>
          <span>{SOCIAL_FIELDS[k].label}</span>
          <input
            dir="ltr"
            value={typeof soc[k] === 'string' ? (soc[k] as string) : ''}
            placeholder={SOCIAL_FIELDS[k].placeholder}
            onChange={(e) => {
              const r = up(setSocial(k, e.target.value));
              setNote(r.ok ? null : badNote(r.msg));
            }}
          />
        </label>
      ))}
      <MessageLine note={note} />
    </Fold>
  );
}

export function EntryScreen(props: ScreenProps) {
  const { role } = useStore();
  // The reset re-reads the fonts card's device settings.
  const [generation, setGeneration] = useState(0);
  return (
    <div className="qv-s-screen">
      <div className="qv-s-row">
        <FontsReset onReset={() => setGeneration((g) => g + 1)} />
      </div>
      <FontsFold generation={generation} />
      {role === 'owner' && <SectionSizesFold {...props} />}
      <SplashFold {...props} />
      <SignInFold {...props} />
      <SocialFold {...props} />
      <OrnamentFold {...props} />
    </div>
  );
}
