import { useEffect } from 'react';
import { installIdleSignOut, MainScreen } from './data/MainScreen';
import { getAppStore } from './data/store';

export function App() {
  const store = getAppStore();
  useEffect(() => installIdleSignOut(store), [store]);
  return <MainScreen />;
}
