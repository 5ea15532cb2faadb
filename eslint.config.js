import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

const PURE = 'Pure rules never import React: put the view in a .tsx file.';
const NO_REACT = [{ name: 'react', message: PURE }, { name: 'react-dom', message: PURE }];
const NO_REACT_DEEP = { group: ['react/*', 'react-dom/*'], message: PURE };
const UI_ONLY_DATA = { group: ['../*', '!../data', '!../data/*'], message: 'ui/ imports only data/.' };

export default tseslint.config(
  { ignores: ['build/**', 'node_modules/**', 'bench/results/**', 'shell/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      '@typescript-eslint/no-explicit-any': 'error',
      'no-prototype-builtins': 'error',
      eqeqeq: ['error', 'smart'],
    },
  },
  {
    // Pure rules (*.ts) never import React; the hooks of ui/ are the views' helpers.
    files: ['web/src/**/*.ts'],
    ignores: ['web/src/**/*.test.ts', 'web/src/ui/use*.ts'],
    rules: { 'no-restricted-imports': ['error', { paths: NO_REACT, patterns: [NO_REACT_DEEP] }] },
  },
  {
    // The layer every screen stands on imports no screen and no subsystem.
    files: ['web/src/data/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': ['error', {
        paths: NO_REACT,
        patterns: [NO_REACT_DEEP, { group: ['../*'], message: 'data/ imports nothing outside itself.' }],
      }],
    },
  },
  {
    // Shared components stand on data/ only, never on a subsystem.
    files: ['web/src/ui/**/*.tsx', 'web/src/ui/use*.ts', 'web/src/ui/**/*.test.ts'],
    rules: { 'no-restricted-imports': ['error', { patterns: [UI_ONLY_DATA] }] },
  },
  {
    files: ['web/src/ui/**/*.ts'],
    ignores: ['web/src/ui/use*.ts', 'web/src/ui/**/*.test.ts'],
    rules: { 'no-restricted-imports': ['error', { paths: NO_REACT, patterns: [UI_ONLY_DATA, NO_REACT_DEEP] }] },
  },
  {
    files: ['**/*.{js,mjs}'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
  },
);
