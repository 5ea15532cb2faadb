// React bindings of the page's store: screens read the published state through these.
import { createContext, useContext, useSyncExternalStore } from 'react';
import { getAppStore, type Store, type StoreState } from '../data/store';

/** Lets a test or a second root hand its own store to the screens. */
export const StoreContext = createContext<Store | null>(null);

export function useStoreApi(): Store {
  return useContext(StoreContext) ?? getAppStore();
}

export function useStore(): StoreState {
  const store = useStoreApi();
  return useSyncExternalStore(store.subscribe, store.getState, store.getState);
}
