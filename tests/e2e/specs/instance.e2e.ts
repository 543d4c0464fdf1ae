// One instance a session: a second start hands over to the running program and ends, the
// running program shows its page when asked, and the tray reaches the page.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  framesOf,
  launchChromium,
  listWindows,
  openPage,
  openTrayMenu,
  removeWorkspaces,
  startCorvella,
  startWineDesktop,
  trayIcons,
  until,
  xdotool,
  type Corvella,
  type WineDesktop,
} from '../harness.ts';

let desktop: WineDesktop;
let browser: Browser;
let first: Corvella;
let page: Page;

beforeAll(async () => {
  desktop = await startWineDesktop('instance');
  removeWorkspaces(desktop);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  desktop?.stop();
});

/** A second start of the program; answers its exit code and the addresses it showed itself. */
async function secondStart(args: string[] = []) {
  const second = startCorvella(desktop, args);
  const code = await second.exited;
  return { code, addresses: second.addresses() };
}

describe('single instance', () => {
  it('starts with --hidden showing no page, and shows it when started a second time', async () => {
    first = startCorvella(desktop, ['--hidden']);
    // The tray icon is built before the page would be shown; give a page that --hidden
    // failed to hold back a moment to be asked for.
    await until('the tray icon', () => trayIcons(desktop).length > 0, 60000);
    await new Promise((r) => setTimeout(r, 2000));
    expect(first.addresses()).toEqual([]);

    const second = await secondStart(['--capture']);
    expect(second).toEqual({ code: 0, addresses: [] });
    const address = await first.waitForAddress();
    page = await openPage(browser, address);
    await page.getByRole('heading', { name: 'Capture your first workspace' }).waitFor();
    // The options of a second start stay with it: no capture was started.
    expect(await page.getByRole('dialog', { name: 'Capture workspace' }).count()).toBe(0);
  });

  it('ends a second start with code 0 and opens no second page while one is open', async () => {
    const second = await secondStart();
    expect(second).toEqual({ code: 0, addresses: [] });
    // A round trip through the main thread, which handled the show request before it.
    await page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Settings' }).click();
    await expect.poll(() => page.getByRole('switch', { name: 'Start with Windows' }).isEnabled()).toBe(true);
    expect(first.addresses()).toHaveLength(1);
    expect(first.process.exitCode).toBeNull();
  });

  it('sends open-capture to the page from the tray menu\'s capture entry', async () => {
    await page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Varolin' }).click();
    const from = framesOf(page).length;
    await openTrayMenu(desktop);
    // "No workspaces yet" (greyed), then "Capture new workspace…".
    xdotool(desktop, 'key', 'Down', 'Down', 'Return');
    await page.getByRole('dialog', { name: 'Capture workspace' }).waitFor();
    const events = framesOf(page).slice(from).map((f) => JSON.parse(f)).filter((m) => m.event);
    expect(events).toEqual([{ event: 'open-capture', payload: null }]);
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'Capture workspace' }).waitFor({ state: 'detached' });
  });

  it('keeps running when the page closes with the close action "tray", and shows it again on the next start', async () => {
    await page.context().close();
    const second = await secondStart();
    expect(second).toEqual({ code: 0, addresses: [] });
    const address = await first.waitForAddress(2, 20000);
    expect(first.process.exitCode).toBeNull();
    page = await openPage(browser, address);
    await page.getByRole('heading', { name: 'Capture your first workspace' }).waitFor();
  });

  it('quits from the tray menu whatever the close action, and a start with --capture opens the capture', async () => {
    await openTrayMenu(desktop);
    xdotool(desktop, 'key', 'Up', 'Return'); // "Quit", the last entry
    expect(await first.exited).toBe(0);

    first = startCorvella(desktop, ['--capture']);
    const address = await first.waitForAddress();
    page = await openPage(browser, address);
    await page.getByRole('dialog', { name: 'Capture workspace' }).waitFor();
    // Only once a process: a page opened again does not capture again.
    const again = await openPage(browser, address);
    await again.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Settings' }).click();
    await expect.poll(() => again.getByRole('switch', { name: 'Start with Windows' }).isEnabled()).toBe(true);
    expect(await again.getByRole('dialog', { name: 'Capture workspace' }).count()).toBe(0);
  });
});
