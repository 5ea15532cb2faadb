// Installs the output pipeline on the page once and publishes it as `__qv81`.

import { capture, loadImg, slicePages } from './capture';
import { ensureStyle } from './dom';
import {
  buildPdf,
  chatFor,
  deliver,
  exportBusy,
  exportDocument,
  fileNameFor,
  phoneFor,
  runFor,
} from './exporter';
import { installFormPrint, printForm, registerForm } from './formprint';
import { PRINT_CSS } from './printcss';
import { installA5Fit, printDocument } from './printroot';
import { installRaster, rasterPrint } from './raster';
import { snapshot, writePdf } from './snapshot';
import { installZoomGuard } from './zoomguard';

function makeApi() {
  return {
    run: runFor('pdf'),
    runImage: runFor('png'),
    capture,
    slicePages,
    buildPdf,
    loadImg,
    deliver,
    chatFor,
    phoneFor,
    fileNameFor,
    exportDocument,
    exportBusy,
    printDocument,
    rasterPrint,
    printForm,
    registerForm,
    snapshot,
    writePdf,
  };
}

export type OutputApi = ReturnType<typeof makeApi>;

type OutputWindow = Window & { __qv81?: OutputApi };

/** The page's one pipeline: the add-on script's when it ran, else this bundle's, installed now. */
export function install(): OutputApi {
  const w = window as OutputWindow;
  if (w.__qv81) return w.__qv81;
  const api = makeApi();
  w.__qv81 = api;
  const start = () => {
    ensureStyle('qv-print81-style', PRINT_CSS);
    installFormPrint();
    installRaster();
    installA5Fit();
  };
  if (document.head && document.body) start();
  else document.addEventListener('DOMContentLoaded', start, { once: true });
  installZoomGuard();
  return api;
}
