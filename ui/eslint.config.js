// Lint of the page and its test tools, run by `npm test`: unused code, misused hooks, the
// recommended rules of JavaScript and TypeScript, and src/model/ kept free of React.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['scripts/**/*.mjs'],
    languageOptions: {
      globals: { process: 'readonly', console: 'readonly', Buffer: 'readonly', URL: 'readonly' },
    },
  },
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    // The page's rules are tested without a page: nothing in model/ may draw, not even its types.
    files: ['src/model/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(react|react-dom|@phosphor-icons/react)(/.*)?$',
              message: 'src/model/ holds no React: what draws belongs in widgets/ or features/.',
            },
            { regex: '\\.tsx$', message: 'src/model/ imports no components: what draws belongs in widgets/ or features/.' },
          ],
        },
      ],
    },
  },
);
