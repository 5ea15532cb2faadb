import { createRoot } from 'react-dom/client';
import './styles.css';
import { App } from './App';
import { applyMirroredBackgrounds } from '../settings/signInLook';
import { applyLastThemeColour } from '../settings/look';
import { applyFontSettings } from '../settings/fontApply';
import { startZoomRule } from '../settings/zoom';
import { startWatermark } from '../settings/layers';
import { startLanguage } from '../settings/language';

// The sign-in screen may show before any document: its pictures come from the device mirrors.
applyMirroredBackgrounds();
applyLastThemeColour();
applyFontSettings();
startZoomRule();
startWatermark();

const root = document.getElementById('root');
if (root) createRoot(root).render(<App />);
// After the first render: the button, the dialogs and the page in the chosen language.
setTimeout(startLanguage, 0);
