// The owner's "⚙ إعدادات " + section button over each sized section, opening its size editor.
import { useState } from 'react';
import type { ScreenProps } from '../data/screen';
import { SectionSizes } from './AppearanceCards';
import { SECTIONS } from './sections';

export const isSizedSection = (tab: string): boolean => (SECTIONS as readonly string[]).includes(tab);

export function SectionSizesButton(props: ScreenProps & { section: string }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="qv-sizes-slot no-print">
      <button type="button" className="qv-btn qv-sizes-btn" aria-expanded={open} onClick={() => setOpen(!open)}>
        {'⚙ إعدادات ' + props.section}
      </button>
      {open && (
        <div className="qv-s-card qv-sizes-card">
          <SectionSizes {...props} />
        </div>
      )}
    </div>
  );
}
