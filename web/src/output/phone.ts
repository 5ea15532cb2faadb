// The WhatsApp number of a document's party and the click-to-chat address. Pure.

import { normalizeDigits } from '../data/document';

/** WhatsApp's click-to-chat address; the number is appended when there is one. */
export const CHAT_BASE = 'https://wa.me/';

/** A phone written by hand to the international form WhatsApp expects (Egypt: 20). */
export function waNumber(raw: string | null | undefined): string {
  let d = normalizeDigits(raw ?? '').replace(/[^0-9]/g, '');
  if (d.startsWith('00')) d = d.slice(2);
  if (!d || d.startsWith('20')) return d;
  if (d.startsWith('0')) return `20${d.slice(1)}`;
  if (d.length <= 10) return `20${d}`;
  return d;
}

export function chatAddress(number: string): string {
  return CHAT_BASE + number;
}
