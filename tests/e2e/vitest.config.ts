import { defineConfig } from 'vitest/config';

// One Wine desktop per spec file, one file at a time: the files share the machine's CPU
// with Wine, and each file's steps follow one another like a user's.
export default defineConfig({
  test: {
    include: ['specs/**/*.e2e.ts'],
    fileParallelism: false,
    testTimeout: 120000,
    hookTimeout: 180000,
    sequence: { concurrent: false },
  },
});
