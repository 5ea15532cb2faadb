// The factory's display data, one reading for every header and document: the main screen,
// invoice sheets, statements and form documents. Pure.
import type { Brand, FactoryDoc } from './types';

export const PRODUCT_NAME = 'الزلفار';
/** The line under the name while the factory has described nothing of itself. */
export const PRODUCT_SUB = 'خامات وشاسيهات واسفنج وفوم';
/** The product's own logo; this edition's page carries no picture for it. */
export const PRODUCT_LOGO = '';

export type TabKey = 'f' | 's' | 'n';

const text = (x: unknown): string => (typeof x === 'string' ? x : '');

/** Only stored pictures of these forms reach an `src` or a style rule. */
export function safePicture(x: unknown): string {
  const s = text(x);
  return /^data:image\/(png|jpeg);base64,[A-Za-z0-9+/=]+$/.test(s) ? s : '';
}

/**
 * Whether the factory described itself. Tab logos and the sheet template alone do not count: a
 * factory that only set a tab's logo still gets the default sub line and logo.
 */
function described(brand: Brand | undefined): brand is Brand {
  if (!brand || typeof brand !== 'object') return false;
  return ['name', 'sub', 'logo', 'logo2'].some((k) => k in brand);
}

export interface FactoryDisplay {
  name: string;
  sub: string;
  /** main logo, '' when none */
  logo: string;
}

export function factoryDisplay(doc: Pick<FactoryDoc, 'brand'> | null | undefined): FactoryDisplay {
  const brand = doc?.brand;
  const name = text(brand?.name).trim() || PRODUCT_NAME;
  if (!described(brand)) return { name, sub: PRODUCT_SUB, logo: PRODUCT_LOGO };
  return { name, sub: text(brand.sub), logo: safePicture(brand.logo) };
}

/** The logo of a sheet: its tab's own logo, else the main logo; purchases always the main one. */
export function sheetLogoOf(doc: Pick<FactoryDoc, 'brand'>, tab: TabKey, purchase = false): string {
  const logos = doc.brand?.logos;
  const own = !purchase && logos && typeof logos === 'object' ? safePicture((logos as Record<string, unknown>)[tab]) : '';
  return own || factoryDisplay(doc).logo;
}

/** Statements and form documents: the small statement logo, else the main logo. */
export function statementLogo(doc: Pick<FactoryDoc, 'brand'> | null | undefined): string {
  return safePicture(doc?.brand?.logo2) || factoryDisplay(doc).logo;
}
