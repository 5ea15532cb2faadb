// "شكل الفاتورة": each invoice tab's logo (owner only) and the factory's invoice look.
import { useState } from 'react';
import { safePicture, type TabKey } from '../data/brand';
import type { ScreenProps } from '../data/screen';
import { chooseTemplate, markedTemplate, TEMPLATES } from '../output/templates';
import { tabName } from '../sales/invoice';
import { badNote, MessageLine, type Note } from '../ui/MessageLine';
import { PictureInput } from '../ui/PictureInput';
import { useStore } from '../ui/useStore';
import { pickLogo } from './FactoryCards';
import { setTabLogo } from './factorySettings';
import './settings.css';

const TABS: readonly TabKey[] = ['f', 's', 'n'];

function TabLogosCard({ doc, up }: ScreenProps) {
  const [note, setNote] = useState<Note | null>(null);
  const logos = (doc.brand?.logos && typeof doc.brand.logos === 'object' ? doc.brand.logos : {}) as Record<string, unknown>;
  const write = (tab: TabKey, data: string) => {
    const r = up(setTabLogo(tab, data));
    setNote(r.ok ? null : badNote(r.msg));
    return r.ok ? { ok: true as const } : { ok: false as const, msg: r.msg };
  };
  return (
    <section className="qv-s-card qv-tablogos-card">
      <h3>لوجو كل تاب في الفواتير</h3>
      {TABS.map((tab) => {
        const logo = safePicture(logos[tab]);
        return (
          <div className="qv-s-row" key={tab} data-series={tab}>
            <b className="qv-tablogo-name">{tabName(doc, tab)}</b>
            {logo && <img className="qv-tablogo" src={logo} alt="" />}
            <PictureInput photo={false} value={logo} fileLabel={logo ? 'تغيير اللوجو' : 'اختر صورة'} onFile={(f) => pickLogo(f, (data) => write(tab, data))} />
            {logo && (
              <button type="button" className="qv-btn" onClick={() => write(tab, '')}>
                إزالة
              </button>
            )}
          </div>
        );
      })}
      <p className="qv-s-note">التاب اللي من غير لوجو بياخد لوجو المصنع الأساسي. فاتورة المورد بتاخد لوجو المصنع الأساسي. اللوجو بيظهر في الفاتورة على الشاشة والطباعة والـ PDF.</p>
      <MessageLine note={note} />
    </section>
  );
}

export function TemplateCard({ doc, up }: ScreenProps) {
  const [note, setNote] = useState<Note | null>(null);
  const marked = markedTemplate(doc);
  return (
    <section className="qv-s-card qv-tpl-card no-print">
      <h3>شكل الفاتورة</h3>
      <p className="qv-s-note">الاختيار يُطبَّق على كل فواتير المصنع، والطباعة تخرج بنفس الشكل.</p>
      <div className="qv-tpl-row">
        {TEMPLATES.map((t) => (
          <button
            key={t.no}
            type="button"
            title={t.name}
            aria-pressed={t.no === marked}
            className={'qv-tpl-btn' + (t.no === marked ? ' qv-on' : '')}
            onClick={() => {
              const r = up(chooseTemplate(t.no));
              setNote(r.ok ? null : badNote(r.msg));
            }}
          >
            {t.no}
          </button>
        ))}
      </div>
      <MessageLine note={note} />
    </section>
  );
}

export function InvoiceLookScreen(props: ScreenProps) {
  const { role } = useStore();
  return (
    <div className="qv-s-screen">
      {role === 'owner' && <TabLogosCard {...props} />}
      <TemplateCard {...props} />
    </div>
  );
}
