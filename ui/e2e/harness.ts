// The built page in Debian's Chromium (never a downloaded browser), served by the fake host.
// One server and one browser per spec file; every test opens a fresh page over a fresh
// FakeHost, so no state leaks between tests.
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { FakeHost, type FakeHostOptions } from '../fakehost/fakeHost.ts';
import { startFakeServer, type FakeServer } from '../fakehost/server.ts';

export interface OpenOptions {
  colorScheme?: 'light' | 'dark';
  reducedMotion?: 'reduce' | 'no-preference';
  viewport?: { width: number; height: number };
  /** Replace the address (e.g. a wrong token); default: the server's page address. */
  url?: string;
  /**
   * Open the page as the program's app window is opened: a window whose only history entry
   * is the page, which the page may therefore close itself.
   */
  appWindow?: boolean;
}

export interface Harness {
  server: FakeServer;
  browser: Browser;
  /** A new page over a new FakeHost built from options; waits until the shell is drawn. */
  open(options?: FakeHostOptions | FakeHost, page?: OpenOptions): Promise<{ page: Page; host: FakeHost }>;
  /** Closes the pages of the test (call in afterEach). */
  closePages(): Promise<void>;
  close(): Promise<void>;
}

export async function launchChromium(): Promise<Browser> {
  const args = [
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
}

export async function startHarness(): Promise<Harness> {
  const server = await startFakeServer();
  const browser = await launchChromium();
  const contexts: BrowserContext[] = [];
  return {
    server,
    browser,
    async open(options = {}, pageOptions = {}) {
      const host = options instanceof FakeHost ? options : new FakeHost(options);
      server.setHost(host);
      const context = await browser.newContext({
        viewport: pageOptions.viewport ?? { width: 1400, height: 900 },
        colorScheme: pageOptions.colorScheme ?? 'light',
        reducedMotion: pageOptions.reducedMotion ?? 'no-preference',
      });
      contexts.push(context);
      const address = pageOptions.url ?? server.url;
      const page = pageOptions.appWindow ? await openAppWindow(browser, context, address) : await context.newPage();
      page.on('pageerror', (e) => console.error('page error:', e.message));
      if (!pageOptions.appWindow) await page.goto(address);
      await page.locator('.app').waitFor();
      return { page, host };
    },
    async closePages() {
      await Promise.all(contexts.splice(0).map((c) => c.close()));
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

/**
 * A window of its own at `url`, created at that address as a browser opens an app window
 * (a page opened with newPage and goto has a blank entry before it, and may not close itself).
 */
export async function openAppWindow(browser: Browser, context: BrowserContext, url: string): Promise<Page> {
  const blank = await context.newPage();
  const own = await context.newCDPSession(blank);
  const { targetInfo } = await own.send('Target.getTargetInfo');
  await own.detach();
  const session = await browser.newBrowserCDPSession();
  const [page] = await Promise.all([
    context.waitForEvent('page'),
    session.send('Target.createTarget', { url, browserContextId: targetInfo.browserContextId }),
  ]);
  await session.detach();
  await blank.close();
  return page;
}

/**
 * The harness of one spec file: started before its first test, its pages closed after each
 * test, closed after the last. Called once at the top of the file.
 */
export function harnessPerFile(): Harness {
  let h: Harness | undefined;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterEach(async () => {
    await h?.closePages();
  });
  afterAll(async () => {
    await h?.close();
  });
  const started = () => {
    if (!h) throw new Error('the harness starts before the first test');
    return h;
  };
  return {
    get server() {
      return started().server;
    },
    get browser() {
      return started().browser;
    },
    open: (options, page) => started().open(options, page),
    closePages: () => started().closePages(),
    close: () => started().close(),
  };
}

/** Waits until the condition holds (polling the fake host, which lives in this process). */
export async function until(condition: () => boolean, what = 'condition', timeoutMs = 5000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
