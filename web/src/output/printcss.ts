// Style rules of the print-root print. The root is laid out off screen exactly as it prints,
// so that the A5 fit measures what the paper will carry.

/** Zoom of the narrow (A5 portrait) print: a 190 mm document into A5's 136 mm between 6 mm pads. */
export const NARROW_ZOOM = 0.719184;

export const PRINT_CSS = `
#qv-printroot { box-sizing: border-box; background: #fff; color: #000; direction: rtl; width: var(--qv-pw, 210mm); }
@media screen { #qv-printroot { position: absolute !important; left: -100000px !important; top: 0 !important; } }
#qv-printroot [class*="qv-sheet"], #qv-printroot [class*="qv-sk"], #qv-printroot [class*="hd-sheet"] { page: auto !important; }
#qv-printroot .qv-btn, #qv-printroot .no-print, #qv-printroot .qv-paper { display: none !important; }
body.qv-p1 #qv-printroot > .qv-pz { box-sizing: border-box; }

body.qv-p1:not(.qv-pm):not(.qv-narrow) #qv-printroot { width: var(--qv-pw); padding: 10mm 8mm 12px; }
body.qv-p1:not(.qv-pm):not(.qv-narrow) #qv-printroot > .qv-pz { transform: none; display: grid; grid-template-rows: minmax(var(--qv-row), auto); }
body.qv-p1:not(.qv-pm):not(.qv-narrow) #qv-printroot > .qv-pz > * { width: 100%; display: flex; flex-direction: column; min-height: var(--qv-row); box-sizing: border-box; }
body.qv-p1:not(.qv-pm):not(.qv-narrow) #qv-printroot > .qv-pz > * > .qv-sigrow { margin-top: auto !important; padding-top: 12mm; }
body.qv-p1:not(.qv-pm) #qv-printroot > .qv-pz:has(> [class*="qv-sheet"]) { transform: scale(.98); transform-origin: top center; }

body.qv-p1.qv-narrow:not(.qv-pm) #qv-printroot { zoom: ${NARROW_ZOOM}; width: calc(148mm / ${NARROW_ZOOM}); padding: calc(6mm / ${NARROW_ZOOM}); overflow: hidden; }
body.qv-p1.qv-narrow:not(.qv-pm) #qv-printroot > .qv-pz { display: block; }

body.qv-p1.qv-pm #qv-printroot { padding: 0; }
body.qv-p1.qv-pm #qv-printroot > .qv-pz { display: block; transform: none; padding: 10mm; -webkit-box-decoration-break: clone; box-decoration-break: clone; }
body.qv-p1.qv-pm #qv-printroot > .qv-pz * { break-inside: auto !important; page-break-inside: auto !important; }
/* Pages break between rows and blocks, never through a row, a band or the totals, and the
   totals stay with the last lines. */
body.qv-p1 #qv-printroot > .qv-pz :is(tr, .qv-sh-band, .qv-sh-cust, .qv-sh-grid, .qv-sh-final, .qv-sigrow, .qv-tb-totals) { break-inside: avoid !important; page-break-inside: avoid !important; }
body.qv-p1 #qv-printroot > .qv-pz :is(.qv-sh-grid, .qv-sh-final, .qv-tb-totals) { break-before: avoid !important; page-break-before: avoid !important; }

@media print {
  html:has(> body.qv-p1), body.qv-p1 { margin: 0 !important; padding: 0 !important; background: #fff !important; }
  html:has(> body.qv-p1.qv-narrow:not(.qv-pm)), body.qv-p1.qv-narrow:not(.qv-pm) { width: 148mm !important; }
  body.qv-p1 > :not(#qv-printroot) { display: none !important; }
  body.qv-p1 .app-shell, body.qv-p1 #qv-langbtn { display: none !important; }
  body.qv-p1 #qv-printroot { display: block !important; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body.qv-p1:not(.qv-narrow) #qv-printroot { width: 100%; }
}
.qv-stmt-pin { zoom: 1 !important; }
`;
