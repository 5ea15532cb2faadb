// The print and export add-on script (qv-print81.js): loads with the page, before the app.
import { install } from './install';

install();
