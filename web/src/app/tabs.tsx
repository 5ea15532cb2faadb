// What the main screen mounts: the screen of each tab, the slots of other screens in its frame,
// and the work it does when a document arrives. Only screens that exist are registered; a tab
// without a screen is not shown.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { ScreenProps } from '../data/screen';
import type { FactoryDoc } from '../data/types';
import { DERIVED_FIELDS } from '../data/permissions';
import { PaperSwitch } from '../output/PaperSwitch';
import { applyMonthlyDiscounts, repairCashInvoices } from '../sales/corrections';
import { MonthlyDiscounts } from '../sales/MonthlyDiscounts';
import { OverdueBox } from '../sales/OverdueBox';
import { overdueCustomers } from '../sales/overdue';
import { STATEMENT_SLOTS } from '../sales/StatementScreen';
import { applyInvoiceTemplate, applyLook } from '../settings/look';
import { applySignInLook } from '../settings/signInLook';
import { applyOrnament } from '../settings/layers';
import { applySectionSizes } from '../settings/sectionApply';
import { TickerBar } from '../settings/Ticker';
import { PaletteButton } from '../settings/PaletteButton';
import { LanguageSlot } from '../settings/LanguageSlot';
import { derivedPurchaseItems } from '../purchases/purchaseItems';
import { CUSTOMER_SLOTS } from '../sales/customerSlots';

// A purchase's `items` are worked out from its lines by the save; the store's price check
// accepts them when they are exactly that.
DERIVED_FIELDS.purchases = { items: derivedPurchaseItems };

STATEMENT_SLOTS.monthlyDiscounts = MonthlyDiscounts;
CUSTOMER_SLOTS.itemsReport = screen(() => import('../purchases/ItemsReport'), 'CustomersItemsReport');
import { BackupReminder } from '../backup/BackupReminder';

type Screen = ComponentType<ScreenProps> | LazyExoticComponent<ComponentType<ScreenProps>>;

/** A screen loaded when its tab first shows, by its module and export name. */
function screen<K extends string>(load: () => Promise<Record<K, ComponentType<ScreenProps>>>, name: K): Screen {
  return lazy(async () => ({ default: (await load())[name] }));
}

/** Tab name → screen. Add one line per built screen. */
export const TAB_SCREENS: Readonly<Record<string, Screen>> = {
  'العملاء': screen(() => import('../sales/CustomersTab'), 'CustomersTab'),
  'الموردين': screen(() => import('../purchases/SuppliersTab'), 'SuppliersTab'),
  'الأصناف': screen(() => import('../sales/ItemsTab'), 'ItemsTab'),
  'المخزن': screen(() => import('../stock/StockTab'), 'StockTab'),
  'الخزنة': screen(() => import('../treasury/TreasuryTab'), 'TreasuryTab'),
  'قائمة الدخل': screen(() => import('../treasury/IncomeTab'), 'IncomeTab'),
  'الإعدادات': screen(() => import('../settings/SettingsTab'), 'SettingsTab'),
  'الثيمات': screen(() => import('../settings/ThemesTab'), 'ThemesTab'),
  'العاملين': screen(() => import('../payroll/WorkersTab'), 'WorkersTab'),
};

/**
 * Tabs that open a panel over the page instead of a screen (the owner's summary): first in the
 * tab row, shown to the owner of the factory group only; the page under them stays mounted.
 */
export interface PanelTab {
  label: string;
  Panel: ComponentType<FrameProps> | LazyExoticComponent<ComponentType<FrameProps>>;
  /** opens by itself once per page load when the main screen first shows */
  opensOnStart: boolean;
}

export const PANEL_TABS: readonly PanelTab[] = [
  { label: 'ملخص الأداء', Panel: lazy(async () => ({ default: (await import('../treasury/Dashboard')).DashboardOverlay })), opensOnStart: true },
];

/** Everything the frame hands to its slots. */
export interface FrameProps extends ScreenProps {
  role: string;
  user: string;
}

/**
 * Places in the main screen's frame that other screens fill: the news ticker, the paper
 * orientation switch and the language button in the header, the automatic backup or its
 * reminder bar, and the overdue-customers box under the header.
 */
export const FRAME_SLOTS: {
  ticker?: ComponentType<FrameProps>;
  palette?: ComponentType<FrameProps>;
  paperSwitch?: ComponentType<FrameProps>;
  languageButton?: ComponentType<FrameProps>;
  backup?: ComponentType<FrameProps>;
  aging?: ComponentType<FrameProps>;
} = { paperSwitch: PaperSwitch, ticker: TickerBar, palette: PaletteButton, backup: BackupReminder, aging: OverdueBox, languageButton: LanguageSlot };

/** The signed-in person a document hook works for. */
export interface Viewer {
  role: string;
  user: string;
}

/**
 * Work done when a document arrives or changes. `appearance` hooks apply the document's look
 * (palette, sign-in pictures, ornament, sizes) to the page. `corrections` are the automatic
 * repairs, run for the owner and the accountant in order: each answers the very same document
 * when it has nothing to change; a changed result is saved as a system change.
 */
export const DOC_HOOKS: {
  appearance: ((doc: FactoryDoc, who: Viewer) => void)[];
  corrections: ((doc: FactoryDoc, today: string, at: string) => FactoryDoc)[];
} = {
  appearance: [
    (doc, who) => applyLook(doc, who.role, who.user),
    (doc) => applyInvoiceTemplate(doc),
    (doc) => applySignInLook(doc),
    (doc) => applyOrnament(doc),
    (doc) => applySectionSizes(doc),
  ],
  corrections: [repairCashInvoices, applyMonthlyDiscounts],
};

// The benchmark times the start-up corrections and the overdue list on the page's own document.
if (typeof window !== 'undefined') (window as Window & { __qvHooks?: unknown }).__qvHooks = { corrections: DOC_HOOKS.corrections, overdue: overdueCustomers };
