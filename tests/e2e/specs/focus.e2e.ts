// The focused window of a capture gets the focus back at launch. Wine never raises the
// foreground event, so the program's record is the window in front when it started:
// notepad is brought to the front before the program starts.
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, expect, it } from 'vitest';
import {
  foregroundWindow,
  launchChromium,
  listWindows,
  openPage,
  readWorkspacesFile,
  removeWorkspaces,
  startCorvella,
  startWindowsProgram,
  startWineDesktop,
  until,
  waitForWindows,
  winapps,
  winCommand,
  type WineDesktop,
} from '../harness.ts';

let desktop: WineDesktop;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  desktop = await startWineDesktop('focus');
  removeWorkspaces(desktop);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  desktop?.stop();
});

it('marks the window in front as focused at capture and gives it the focus at launch', async () => {
  startWindowsProgram(desktop, join(winapps, 'testwin.exe'), ['--window', '--title', 'Focus One', '--window', '--title', 'Focus Two']);
  const [one] = await waitForWindows(desktop, ['Focus One', 'Focus Two']);
  startWindowsProgram(desktop, 'notepad.exe');
  const notepad = await until('notepad', () => listWindows(desktop).find((w) => w.class === 'Notepad'));
  winCommand(desktop, 'front', String(notepad.hwnd));
  await until('notepad in front', () => foregroundWindow(desktop) === notepad.hwnd);

  const corvella = startCorvella(desktop);
  page = await openPage(browser, await corvella.waitForAddress());
  await page.getByRole('button', { name: 'Capture now' }).click();
  const dialog = page.getByRole('dialog', { name: 'Capture workspace' });
  await until('the captured items', async () => (await dialog.getByRole('checkbox', { name: 'notepad.exe' }).count()) > 0, 30000);
  const tray = dialog.getByRole('checkbox', { name: /^(Wine Explorer|explorer\.exe)$/ });
  if (await tray.count()) await tray.uncheck();
  await dialog.getByRole('textbox', { name: 'Name' }).fill('Focus');
  await page.keyboard.press('Enter');
  await dialog.waitFor({ state: 'detached' });
  const items = await until('the saved workspace', () => readWorkspacesFile(desktop)?.workspaces?.[0]?.items);
  expect(items.map((i: any) => [i.titleMatch ?? 'notepad', i.placement.focused])).toEqual([
    ['notepad', true],
    ['Focus Two', false],
    ['Focus One', false],
  ]);

  winCommand(desktop, 'front', String(one.hwnd));
  await until('another window in front', () => foregroundWindow(desktop) === one.hwnd);
  await page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Varolin' }).click();
  await page.getByRole('article', { name: 'Focus', exact: true }).getByRole('button', { name: /^Launch/ }).click();
  await until('notepad in front again', () => foregroundWindow(desktop) === notepad.hwnd, 30000);
});
