import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig({
  root: here,
  base: './',
  publicDir: 'public',
  resolve: {
    alias: [
      { find: /^@fontfiles\//, replacement: fileURLToPath(new URL('../node_modules/@fontsource/', import.meta.url)) },
      // Debian's font packages (fonts-noto-core), installed by ./dev.
      { find: /^@systemfonts\//, replacement: '/usr/share/fonts/truetype/' },
    ],
  },
  build: {
    outDir: fileURLToPath(new URL('../build/app', import.meta.url)),
    emptyOutDir: true,
    target: 'es2020',
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4000,
  },
});
