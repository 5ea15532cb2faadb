import { createRoot } from 'react-dom/client';
import './styles.css';
import { App } from './App';
import { applyMirroredBackgrounds } from '../settings/signInLook';

// The sign-in screen may show before any document: its pictures come from the device mirrors.
applyMirroredBackgrounds();

const root = document.getElementById('root');
if (root) createRoot(root).render(<App />);
