// Builds the served page tree `build/app`: the application (Vite), the classic
// scripts the page loads before or beside it, and the vendor libraries.
import { build } from 'vite';
import { copyFileSync, mkdirSync, existsSync } from 'node:fs';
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
console.log(`page tree written to ${path.relative(process.cwd(), out) || out}`);
