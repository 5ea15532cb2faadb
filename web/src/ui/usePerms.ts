// What the signed-in person may do on the sales screens: change prices, change discounts, and
// see the owner's figures (credit limits), and write at all (a viewer only looks). Tests and embedding screens may pass them directly.
import { useContext } from 'react';
import { perm } from '../data/permissions';
import { getAppStore } from '../data/store';
import { StoreContext } from './useStore';

export interface SalesPerms {
  price: boolean;
  disc: boolean;
  owner: boolean;
  /** may change anything at all: a viewer sees no add, save, archive or delete control */
  write?: boolean;
}

export function useSalesPerms(given?: Partial<SalesPerms>): SalesPerms {
  const store = useContext(StoreContext);
  if (given && given.price !== undefined && given.disc !== undefined && given.owner !== undefined) {
    return { write: true, ...given } as SalesPerms;
  }
  // The flags are page-wide and set by the main screen before it renders a tab.
  const role = given?.owner === undefined || given?.write === undefined ? (store ?? getAppStore()).getState().role : '';
  return {
    price: given?.price ?? perm.price,
    disc: given?.disc ?? perm.disc,
    owner: given?.owner ?? role === 'owner',
    write: given?.write ?? role !== 'viewer',
  };
}
