// The views' reading of this device's opening balances.
import { useSyncExternalStore } from 'react';
import { getOpenings, subscribeOpenings } from './openingStore';
import type { Openings } from './openings';

export function useOpenings(): Openings {
  return useSyncExternalStore(subscribeOpenings, getOpenings, getOpenings);
}
