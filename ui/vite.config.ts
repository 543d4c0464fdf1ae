/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { glyphs } from './scripts/glyphs.ts';

// The program packs dist/ into its asset table and refuses anything but four files:
// index.html, one script module, one style sheet and the product mark. So: no public
// folder, no inlined assets, no split chunks, no preload helper.
export default defineConfig({
  plugins: [react(), glyphs()],
  publicDir: false,
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    sourcemap: false,
    reportCompressedSize: false,
    // One script module by design; its size is no surprise.
    chunkSizeWarningLimit: 2048,
    rollupOptions: {
      output: {
        codeSplitting: false,
        entryFileNames: 'assets/index-[hash].js',
        // The one style sheet takes the entry's name; the mark keeps its own.
        assetFileNames: (asset) =>
          asset.names.some((n) => n.endsWith('.css'))
            ? 'assets/index-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}', 'fakehost/**/*.test.ts'],
    setupFiles: ['src/testSetup.ts'],
    restoreMocks: true,
    // Component tests drive the real views through user events; on a machine busy with
    // native builds one can take several seconds, which is load, not a fault.
    testTimeout: 20000,
  },
});
