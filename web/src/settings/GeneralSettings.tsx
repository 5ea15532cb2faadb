// The general settings sub-tab: the cards of the factory as a whole, owner-only ones for the owner.
import type { ScreenProps } from '../data/screen';
import { useStore } from '../ui/useStore';
import { InvoiceTabsCard } from '../sales/InvoiceTabsCard';
import { FactoryDataCard, FooterCard } from './FactoryCards';
import { CustodiansCard, OpeningBalancesCard } from '../treasury/CustodiansCard';
import { SectionDeleteCard } from '../backup/SectionDeleteCard';

export function GeneralSettings(props: ScreenProps) {
  const { role } = useStore();
  return (
    <div className="qv-s-screen">
      <FactoryDataCard {...props} />
      <FooterCard {...props} />
      {role === 'owner' && <InvoiceTabsCard {...props} />}
      <CustodiansCard {...props} />
      <OpeningBalancesCard {...props} />
      {/* The section delete stays the last owner card. */}
      {role === 'owner' && <SectionDeleteCard {...props} />}
    </div>
  );
}
