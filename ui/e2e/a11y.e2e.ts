// The accessibility rule set on every screen of the page, in both colour schemes, at the
// program's default window size and at its minimum. Each screen is set up once; the
// sizes and schemes are then switched under it.
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { FakeHost, type FakeHostOptions } from '../fakehost/fakeHost.ts';
import { everyKind, sampleWorkspaces, TWO_MONITORS, workspace } from '../fakehost/fixtures.ts';
import { twoMonitorCapture } from '../src/model/captureFixture.ts';
import { axeViolations, judge, type ContrastException } from './axe.ts';
import { harnessPerFile, until } from './harness.ts';

// Text whose colours are the page's own tokens and fall short of 4.5:1 (the look is kept as
// it stands). Any other contrast failure, and every other rule, fails the suite.
const CONTRAST_EXCEPTIONS: readonly ContrastException[] = [
  // --text-3 (#74839a light, #6f819c dark): 3.3 to 4.4 on the panel, raised, page and sidebar colours.
  { selector: '.version-line', why: '--text-3 on --sidebar' },
  { selector: '.panel-hint', why: '--text-3 on --panel' },
  { selector: '.layout-hint', why: '--text-3 on --panel' },
  { selector: '.field-hint', why: '--text-3 on --panel and --raised' },
  { selector: '.item-meta', why: '--text-3 on --panel, and on --subtle-hover in an open row' },
  { selector: '.item-detail', why: '--text-3 on --panel' },
  { selector: '.placement-summary dt', why: '--text-3 on --subtle-hover over --panel' },
  { selector: '.number-unit', why: '--text-3 on --input' },
  { selector: '.capture-row-meta', why: '--text-3 on --popover' },
  { selector: '.admin-choice .hint', why: '--text-3 on --subtle-hover over --panel' },
  // --accent text on the page, on --accent-soft, and --on-accent on --accent in the dark scheme.
  { selector: '.breadcrumb a', why: '--accent on --page' },
  { selector: '.ws-tab.current', why: '--accent on --page' },
  { selector: '.nav-current > span', why: '--accent on --accent-soft over --sidebar' },
  { selector: '.btn-outline-accent > span', why: '--accent on --accent-soft' },
  { selector: '.btn-accent, .btn-accent > span', why: '--on-accent on --accent (dark: 3.2) and --accent-hover' },
  { selector: '.segment.chosen > span', why: '--on-accent on --accent (dark: 3.2)' },
  // --text-2 on the launch banner's --danger-soft (4.43).
  { selector: '.banner-counts > span', why: '--text-2 on --danger-soft' },
  { selector: '.banner-notes > li', why: '--text-2 on --danger-soft' },
  // An excluded item's row is drawn at half opacity, an unselected capture row at 55 %.
  { selector: '.item-row.off .item-label', why: '--text at 50 % opacity' },
  { selector: '.capture-row.unselected .capture-row-label', why: '--text at 55 % opacity' },
];

const SIZES = [
  { width: 1100, height: 720 },
  { width: 760, height: 520 },
] as const;
const SCHEMES = ['light', 'dark'] as const;

const h = harnessPerFile();
// Runs before the harness closes the test's pages (after-each hooks run last first).
afterEach(() => {
  h.server.refuseSockets(false);
});
const used = new Set<string>();

const desk = () =>
  workspace('desk', 'Morning desk', everyKind(), { description: 'Mail, notes and the build', favorite: true });
const base = (): FakeHostOptions => ({ workspaces: [desk(), ...sampleWorkspaces()], monitors: TWO_MONITORS });

async function open(options: FakeHostOptions | FakeHost = base()) {
  const opened = await h.open(options, { viewport: SIZES[0], reducedMotion: 'reduce' });
  if (!(options instanceof FakeHost) || options.workspaces.length > 0) {
    await opened.page.locator('.workspace-card').first().waitFor();
  }
  return opened;
}

async function openDesk(options: FakeHostOptions | FakeHost = base()) {
  const opened = await open(options);
  await opened.page.locator('.workspace-card', { hasText: 'Morning desk' }).click();
  await opened.page.locator('.items-panel').waitFor();
  return opened;
}

const row = (page: Page, label: string) => page.locator('.item-row', { hasText: label }).locator('.item-head');

/** Waits until the colours of the new scheme have been taken everywhere (no transition runs). */
async function settled(page: Page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity),
  );
}

/** Runs the rules at every size and scheme; answers the failures, each with where it was seen. */
async function check(page: Page): Promise<string[]> {
  const failures: string[] = [];
  for (const size of SIZES) {
    await page.setViewportSize(size);
    for (const colorScheme of SCHEMES) {
      await page.emulateMedia({ colorScheme, reducedMotion: 'reduce' });
      await settled(page);
      const judged = await judge(page, await axeViolations(page), CONTRAST_EXCEPTIONS);
      judged.used.forEach((s) => used.add(s));
      failures.push(...judged.failures.map((f) => `${size.width}x${size.height} ${colorScheme}: ${f}`));
    }
  }
  return [...new Set(failures)];
}

const screens: [string, () => Promise<Page>][] = [
  ['home', async () => (await open()).page],
  [
    'home, empty',
    async () => {
      const { page } = await h.open({ monitors: TWO_MONITORS }, { viewport: SIZES[0], reducedMotion: 'reduce' });
      await page.getByRole('heading', { name: 'Capture your first workspace' }).waitFor();
      return page;
    },
  ],
  [
    'home, a card menu open',
    async () => {
      const { page } = await open();
      await page.locator('.workspace-card').first().locator('[aria-haspopup="menu"]').click();
      await page.getByRole('menu').waitFor();
      return page;
    },
  ],
  [
    'home, delete confirmation',
    async () => {
      const { page } = await open();
      await page.locator('.workspace-card').first().locator('[aria-haspopup="menu"]').click();
      await page.getByRole('menuitem', { name: 'Delete workspace' }).click();
      await page.getByRole('alertdialog').waitFor();
      return page;
    },
  ],
  [
    'home, toasts',
    async () => {
      const host = new FakeHost({
        ...base(),
        launch: (w) =>
          w.id === 'writing'
            ? { placed: 0, launched: 0, skipped: [], failed: ['notepad.exe: file not found'], monitorNotes: [] }
            : { placed: 2, launched: 1, skipped: [], failed: [], monitorNotes: [] },
      });
      const { page } = await open(host);
      await page.locator('.workspace-card', { hasText: 'Writing' }).locator('.card-launch').click();
      await page.locator('.workspace-card', { hasText: 'Research' }).locator('.card-launch').click();
      await expect.poll(() => page.locator('.toast').count()).toBe(2);
      return page;
    },
  ],
  [
    'capture dialog, after a refused save',
    async () => {
      const host = new FakeHost({ ...base(), capture: twoMonitorCapture() });
      const { page } = await open(host);
      await page.locator('.home-head .btn-accent').click();
      const dialog = page.getByRole('dialog', { name: 'Capture workspace' });
      await dialog.waitFor();
      // By key: a press would move the focus out of the name field, whose error then shows
      // and shifts the rows under the pointer before it is released.
      await dialog.locator('.capture-row input[type="checkbox"]').first().focus();
      await page.keyboard.press('Space');
      await dialog.locator('summary').click();
      await dialog.getByRole('button', { name: 'Save workspace' }).click();
      await dialog.getByRole('alert').waitFor();
      return page;
    },
  ],
  [
    'workspace, an app open',
    async () => {
      const { page } = await openDesk();
      await row(page, 'notepad.exe').click();
      return page;
    },
  ],
  [
    'workspace, a terminal open',
    async () => {
      const { page } = await openDesk();
      await row(page, 'Terminal (2 tabs)').click();
      return page;
    },
  ],
  [
    'workspace, a console open',
    async () => {
      const { page } = await openDesk();
      await row(page, 'pwsh in C:\\Projects').click();
      return page;
    },
  ],
  [
    'workspace, a store app open',
    async () => {
      const { page } = await openDesk();
      await row(page, 'Calculator').click();
      return page;
    },
  ],
  [
    'workspace, a refused save',
    async () => {
      const { page } = await openDesk();
      await row(page, 'https://example.com/').click();
      await page.getByRole('textbox', { name: 'URL' }).fill('');
      await page.locator('.ws-actions').getByRole('button', { name: 'Save', exact: true }).click();
      await page.locator('.pill-error').waitFor();
      return page;
    },
  ],
  [
    'workspace, icon picker',
    async () => {
      const { page } = await openDesk();
      await page.locator('.ws-thumb').click();
      await page.getByRole('dialog', { name: 'Workspace icon' }).waitFor();
      return page;
    },
  ],
  [
    'workspace, actions menu',
    async () => {
      const { page } = await openDesk();
      await page.locator('.ws-actions [aria-haspopup="menu"]').click();
      await page.getByRole('menu').waitFor();
      return page;
    },
  ],
  [
    'workspace, launch banner',
    async () => {
      const host = new FakeHost({
        ...base(),
        launch: () => ({
          placed: 3,
          launched: 2,
          skipped: ['C:\\Projects (excluded)'],
          failed: ['notepad.exe: file not found'],
          monitorNotes: ['Windows of LG UltraFine went to the primary monitor'],
        }),
      });
      const { page } = await openDesk(host);
      await page.locator('.ws-actions .btn-outline-accent').click();
      await page.locator('.launch-banner').waitFor();
      return page;
    },
  ],
  [
    'workspace, layout tab with a window selected',
    async () => {
      const { page } = await openDesk();
      await page.getByRole('tab', { name: 'Layout' }).click();
      await page.locator('.window-entry').first().click();
      await page.locator('.window-props').waitFor();
      return page;
    },
  ],
  [
    'workspace, launch tab',
    async () => {
      const { page } = await openDesk();
      await page.getByRole('tab', { name: 'Launch' }).click();
      await page.getByRole('radio', { name: 'One by one' }).waitFor();
      return page;
    },
  ],
  [
    'settings',
    async () => {
      const { page } = await open();
      await page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Settings' }).click();
      await expect.poll(() => page.getByRole('switch', { name: 'Start with Windows' }).isEnabled()).toBe(true);
      return page;
    },
  ],
  [
    'about',
    async () => {
      const { page } = await open();
      await page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'About' }).click();
      await page.locator('.about-build').waitFor();
      return page;
    },
  ],
  [
    'not running',
    async () => {
      const { page, host } = await open();
      await until(() => host.callsOf('list_monitors').length === 1, 'start-up');
      h.server.refuseSockets(true);
      h.server.dropSockets();
      await page.getByRole('alert', { name: 'Corvella is not running' }).waitFor();
      return page;
    },
  ],
];

describe('accessibility rules', () => {
  it.each(screens)('%s', async (_name, setUp) => {
    const page = await setUp();
    expect(await check(page)).toEqual([]);
  });

  it('still needs every contrast exception it lists', () => {
    const stale = CONTRAST_EXCEPTIONS.map((e) => e.selector).filter((s) => !used.has(s));
    expect(stale).toEqual([]);
  });
});

