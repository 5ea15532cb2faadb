// The settings tab: its sub-tab row in the fixed order, showing only sub-tabs that have a screen.
import { useState, type ComponentType } from 'react';
import { UsersScreen } from './UsersScreen';
import type { ScreenProps } from '../data/screen';
import { GeneralSettings } from './GeneralSettings';
import { EntryScreen } from './EntryScreen';
import { InvoiceLookScreen } from './InvoiceLookScreen';
import { TickerScreen } from './Ticker';
import { DashboardCardsScreen } from '../treasury/Dashboard';
import { BackupScreen } from '../backup/BackupScreen';
import { ImportCard } from '../spreadsheets/ImportCard';

export const SETTINGS_ORDER = [
  'إعدادات عامة',
  'الشريط المتحرك',
  'نسخ احتياطي',
  'المستخدمين',
  'استيراد من إكسيل',
  'الشاشة الافتتاحية',
  'شكل الفاتورة',
  'بطاقات لوحة التحكم',
] as const;

/** Sub-tab label → screen. Add one line per built screen. */
export const SETTINGS_SCREENS: Readonly<Partial<Record<(typeof SETTINGS_ORDER)[number], ComponentType<ScreenProps>>>> = {
  'إعدادات عامة': GeneralSettings,
  'الشريط المتحرك': TickerScreen,
  'نسخ احتياطي': BackupScreen,
  'المستخدمين': UsersScreen,
  'استيراد من إكسيل': ImportCard,
  'الشاشة الافتتاحية': EntryScreen,
  'شكل الفاتورة': InvoiceLookScreen,
  'بطاقات لوحة التحكم': DashboardCardsScreen,
};

export function SettingsTab(props: ScreenProps) {
  const shown = SETTINGS_ORDER.filter((t) => SETTINGS_SCREENS[t]);
  const [picked, setPicked] = useState<string>(shown[0] ?? '');
  const current = shown.find((t) => t === picked) ?? shown[0];
  const Screen = current ? SETTINGS_SCREENS[current] : undefined;
  return (
    <div className="qv-settings">
      <nav className="qv-subtabs" role="tablist">
        {shown.map((t) => (
          <button key={t} type="button" role="tab" aria-selected={t === current} className={t === current ? 'qv-subtab qv-on' : 'qv-subtab'} onClick={() => setPicked(t)}>
            {t}
          </button>
        ))}
      </nav>
      <div className="qv-subpanel" data-section={current}>
        {Screen && <Screen {...props} />}
      </div>
    </div>
  );
}
