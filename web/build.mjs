// Builds the served page tree `build/app`: the application (Vite), the classic
// scripts the page loads before or beside it, and the vendor libraries.
import { build } from 'vite';
import { copyFileSync, mkdirSync, existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const web = fileURLToPath(new URL('.', import.meta.url));
const root = path.resolve(web, '..');
const out = path.join(root, 'build', 'app');

// Classic (non-module) scripts, each its own self-contained file at the tree's top.
// Their order in the page is set by index.html, not here.
export const classicScripts = [
  { name: 'merge.js', entry: 'src/data/merge.ts' },
  { name: 'localonly.js', entry: 'src/app/localonly.ts' },
  { name: 'qv-sync96.js', entry: 'src/data/qv-sync96.ts' },
  { name: 'qv-version.js', entry: 'src/app/qv-version.ts', global: '__qvVersionLib' },
  { name: 'qv-print81.js', entry: 'src/output/print81.ts' },
];

await build({ configFile: path.join(web, 'vite.config.ts'), logLevel: 'warn' });

for (const { name, entry, global } of classicScripts) {
  await build({
    configFile: false,
    root: web,
    logLevel: 'warn',
    build: {
      outDir: out,
      emptyOutDir: false,
      target: 'es2020',
      minify: false,
      lib: { entry: path.join(web, entry), formats: ['iife'], name: global ?? '__qvLib', fileName: () => name },
    },
  });
}

mkdirSync(path.join(out, 'vendor'), { recursive: true });
const vendor = [
  ['html-to-image/dist/html-to-image.js', 'html-to-image.js'],
  ['jspdf/dist/jspdf.umd.min.js', 'jspdf.umd.min.js'],
];
for (const [from, to] of vendor) {
  const src = path.join(root, 'node_modules', from);
  if (!existsSync(src)) throw new Error(`missing vendor file ${src}; run npm ci`);
  copyFileSync(src, path.join(out, 'vendor', to));
}
// The interface fonts a user may choose: each package's Arabic and Latin sheets at weight 400 with
// the files they name and the licence, outside the main bundle (fetched only when chosen).
const FONT_PACKAGES = ['cairo', 'tajawal', 'almarai', 'ibm-plex-sans-arabic', 'noto-naskh-arabic', 'amiri', 'changa', 'el-messiri',
  'harmattan', 'lateef', 'lemonada', 'mada', 'markazi-text', 'reem-kufi', 'scheherazade-new', 'readex-pro', 'baloo-bhaijaan-2',
  'noto-kufi-arabic', 'rubik', 'vazirmatn'];
for (const pkg of FONT_PACKAGES) {
  const from = path.join(root, 'node_modules', '@fontsource', pkg);
  if (!existsSync(from)) throw new Error(`missing font package ${from}; run npm ci`);
  const to = path.join(out, 'fonts', pkg);
  mkdirSync(path.join(to, 'files'), { recursive: true });
  for (const sheet of ['arabic-400.css', 'latin-400.css']) {
    const css = readFileSync(path.join(from, sheet), 'utf8');
    copyFileSync(path.join(from, sheet), path.join(to, sheet));
    for (const [, file] of css.matchAll(/url\(\.\/files\/([^)]+)\)/g)) copyFileSync(path.join(from, 'files', file), path.join(to, 'files', file));
  }
  copyFileSync(path.join(from, 'LICENSE'), path.join(to, 'LICENSE'));
}

console.log(`page tree written to ${path.relative(process.cwd(), out) || out}`);
