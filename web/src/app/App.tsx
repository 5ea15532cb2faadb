import { useEffect } from 'react';
import { installIdleSignOut, MainScreen } from './MainScreen';
import { getAppStore } from '../data/store';

export function App() {
  const store = getAppStore();
  useEffect(() => installIdleSignOut(store), [store]);
  return <MainScreen />;
}
