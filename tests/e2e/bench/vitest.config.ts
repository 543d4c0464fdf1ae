import { defineConfig } from 'vitest/config';

// The figures run (scripts/bench-figures): never part of npm test.
export default defineConfig({
  test: {
    root: new URL('..', import.meta.url).pathname,
    include: ['bench/*.figures.ts'],
    testTimeout: 900000,
    hookTimeout: 180000,
  },
});
