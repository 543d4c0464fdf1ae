import { defineConfig } from 'vitest/config';

// End-to-end tests: the built page in Debian's Chromium, served by the fake host.
// Each spec file starts its own server and browser, so files can run side by side.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.ts'],
    testTimeout: 20000,
    hookTimeout: 30000,
    maxWorkers: 3,
  },
});
