// One user's afternoon with one running program: from the empty first start through capture,
// layout edits, launches and deletion, to quitting when the page closes. The steps share the
// program and the desktop, so each builds on the one before it.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  answerAfter,
  framesOf,
  launchChromium,
  listWindows,
  openPage,
  openTrayMenu,
  readWorkspacesFile,
  removeWorkspaces,
  startCorvella,
  startWindowsProgram,
  startWineDesktop,
  trayIcons,
  until,
  waitForWindows,
  winapps,
  winCommand,
  xdotool,
  type Corvella,
  type WineDesktop,
  type WinWindow,
} from '../harness.ts';

let desktop: WineDesktop;
let browser: Browser;
let corvella: Corvella;
let page: Page;

const ALPHA = 'E2E Alpha';
const BETA = 'E2E Beta';
const DELTA = 'E2E Delta'; // minimized
const ALPHA_RECT: [number, number, number, number] = [100, 80, 640, 480];
const BETA_RECT: [number, number, number, number] = [760, 200, 500, 400];
// Where the layout editor puts notepad.
const NOTEPAD_EDITED: [number, number, number, number] = [420, 310, 700, 520];

beforeAll(async () => {
  desktop = await startWineDesktop('workspace');
  removeWorkspaces(desktop);
  browser = await launchChromium();
  corvella = startCorvella(desktop);
  page = await openPage(browser, await corvella.waitForAddress());
});

afterAll(async () => {
  await browser?.close();
  desktop?.stop();
});

const byName = (items: any[], exe: string) => items.filter((i) => i.type === 'app' && i.exe.toLowerCase().endsWith(exe));
const stored = () => readWorkspacesFile(desktop)?.workspaces?.find((w: any) => w.id === 'desk');
const notepadWindows = () => listWindows(desktop).filter((w) => w.class === 'Notepad');
const home = () => page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Varolin' }).click();
const card = () => page.getByRole('article', { name: 'Desk', exact: true });

interface LaunchSummary {
  placed: number;
  launched: number;
  skipped: string[];
  failed: string[];
}

/** Launches from the home card; answers the summary the program sent back. */
async function launchFromCard(): Promise<LaunchSummary> {
  await home();
  const from = framesOf(page).length;
  await card().getByRole('button', { name: /^Launch/ }).click();
  const summary = await answerAfter(page, from, (ok) => ok && typeof ok.placed === 'number');
  await expect.poll(() => page.locator('.toast-text').allTextContents()).toContainEqual(expect.stringContaining('Launched Desk'));
  return summary;
}

function expectAt(w: WinWindow | undefined, rect: number[]) {
  expect(w, 'the window is listed').toBeDefined();
  expect(w!.state).toBe('normal');
  expect(w!.rect).toEqual(rect);
}

describe('a workspace from capture to deletion', () => {
  it('shows the empty state on a first start with no file, and writes nothing', async () => {
    await page.getByRole('heading', { name: 'Capture your first workspace' }).waitFor();
    expect(readWorkspacesFile(desktop)).toBeUndefined();
  });

  it('captures the test windows and notepad, and saves them under a name in the file form', async () => {
    startWindowsProgram(desktop, join(winapps, 'testwin.exe'), [
      '--window', '--title', ALPHA, '--rect', ALPHA_RECT.join(','),
      '--window', '--title', BETA, '--rect', BETA_RECT.join(','),
      '--window', '--title', DELTA, '--rect', '250,180,600,400', '--show', 'min',
    ]);
    await waitForWindows(desktop, [ALPHA, BETA, DELTA]);
    startWindowsProgram(desktop, 'notepad.exe');
    const [notepad] = await until('notepad', () => (notepadWindows().length ? notepadWindows() : undefined));

    await page.getByRole('button', { name: 'Capture now' }).click();
    const dialog = page.getByRole('dialog', { name: 'Capture workspace' });
    await dialog.waitFor();
    await dialog.getByRole('textbox', { name: 'Name' }).waitFor();
    await until('the captured items', async () => (await dialog.getByRole('checkbox', { name: /notepad/i }).count()) > 0, 30000);
    // Wine's notification area is a window of explorer.exe on the desktop; no user keeps it.
    const tray = dialog.getByRole('checkbox', { name: /^(Wine Explorer|explorer\.exe)$/ });
    if (await tray.count()) await tray.uncheck();
    await dialog.getByRole('textbox', { name: 'Name' }).fill('Desk');
    await page.keyboard.press('Enter');
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(() => page.locator('.toast-success').last().textContent()).toContain('Saved "Desk" with 4 items');

    // The file form: UTF-8 without a byte order mark, indented, no line feed at the end.
    const bytes = readFileSync(desktop.workspacesFile);
    expect(bytes[0]).toBe('{'.charCodeAt(0));
    expect(bytes[bytes.length - 1]).toBe('}'.charCodeAt(0));
    expect(bytes.toString('utf8')).toContain('\n  "workspaces": [');
    const file = readWorkspacesFile(desktop);
    expect(file.version).toBe(1);
    expect(file.workspaces.map((w: any) => [w.id, w.name])).toEqual([['desk', 'Desk']]);
    const items = file.workspaces[0].items;
    expect(items).toHaveLength(4);
    const tests = byName(items, 'testwin.exe');
    expect(tests.map((i: any) => i.titleMatch).sort()).toEqual([ALPHA, BETA, DELTA]);
    const state = (title: string) => tests.find((i: any) => i.titleMatch === title).placement.state;
    expect([state(ALPHA), state(DELTA)]).toEqual(['normal', 'minimized']);
    const alpha = tests.find((i: any) => i.titleMatch === ALPHA);
    expect(alpha.placement.rect).toEqual(ALPHA_RECT);
    const [np] = byName(items, 'notepad.exe');
    expect(np.placement.rect).toEqual(notepad.rect);
    expect(file.workspaces[0].monitors).toHaveLength(1);
  });

  it('moves and resizes notepad in the layout editor and saves the new rectangle', async () => {
    await home();
    await card().click();
    await page.getByRole('tab', { name: 'Layout' }).click();
    await page.getByRole('application', { name: 'Layout editor' }).waitFor();
    await page.getByRole('button', { name: 'notepad.exe', exact: true }).click();
    const names = ['X', 'Y', 'Width', 'Height'];
    for (let i = 0; i < 4; i++) {
      const field = page.getByRole('textbox', { name: names[i], exact: true });
      await field.fill(String(NOTEPAD_EDITED[i]));
      await field.press('Enter');
    }
    await page.keyboard.press('Control+s');
    await until('the saved layout', () => {
      const np = byName(stored()?.items ?? [], 'notepad.exe')[0];
      return np && JSON.stringify(np.placement.rect) === JSON.stringify(NOTEPAD_EDITED);
    });
  });

  it('launches from the card: starts the closed notepad and puts every window back', async () => {
    for (const w of notepadWindows()) winCommand(desktop, 'close', String(w.hwnd));
    await until('notepad closed', () => notepadWindows().length === 0);
    const [alpha] = await waitForWindows(desktop, [ALPHA]);
    winCommand(desktop, 'move', String(alpha.hwnd), '600', '500', '300', '200');
    winCommand(desktop, 'top', String(alpha.hwnd));
    await until('alpha moved by hand and on top', () => {
      const all = listWindows(desktop);
      const a = all.find((w) => w.title === ALPHA);
      return a?.rect[0] === 600 && a.z < all.find((w) => w.title === BETA)!.z;
    });


    const [delta] = await waitForWindows(desktop, [DELTA]);
    winCommand(desktop, 'show', String(delta.hwnd), 'normal');
    await until('delta shown normal', () => listWindows(desktop).find((w) => w.title === DELTA)?.state === 'normal');

    const summary = await launchFromCard();
    expect(summary).toMatchObject({ placed: 4, launched: 1, failed: [] });
    await until('notepad back at its place', () => JSON.stringify(notepadWindows()[0]?.rect) === JSON.stringify(NOTEPAD_EDITED), 30000);
    const all = listWindows(desktop);
    expect(notepadWindows()).toHaveLength(1);
    expectAt(all.find((w) => w.title === ALPHA), ALPHA_RECT);
    expectAt(all.find((w) => w.title === BETA), BETA_RECT);
    expect(all.find((w) => w.title === ALPHA)!.hwnd).toBe(alpha.hwnd);
    expect(all.find((w) => w.title === DELTA)!.state).toBe('minimized');
    // The saved stacking: notepad on top, then Beta, then Alpha.
    const z = (pick: (w: WinWindow) => boolean) => all.find(pick)!.z;
    expect(z((w) => w.class === 'Notepad')).toBeLessThan(z((w) => w.title === BETA));
    expect(z((w) => w.title === BETA)).toBeLessThan(z((w) => w.title === ALPHA));
  });

  it('updates the workspace from the screen after a window was moved by hand', async () => {
    const [beta] = await waitForWindows(desktop, [BETA]);
    winCommand(desktop, 'move', String(beta.hwnd), '300', '260', '520', '410');
    await until('beta moved by hand', () => listWindows(desktop).find((w) => w.title === BETA)?.rect[0] === 300);
    await home();
    await card().click();
    await page.getByRole('button', { name: 'More actions' }).click();
    await page.getByRole('menuitem', { name: 'Update from screen' }).click();
    await until('the refreshed rectangle', () => {
      const b = byName(stored()?.items ?? [], 'testwin.exe').find((i: any) => i.titleMatch === BETA);
      return JSON.stringify(b?.placement.rect) === JSON.stringify([300, 260, 520, 410]);
    });
    const np = byName(stored().items, 'notepad.exe')[0];
    expect(np.placement.rect).toEqual(NOTEPAD_EDITED);
  });

  it('launches from the tray menu, whose entries follow the saves', async () => {
    const [alpha] = await waitForWindows(desktop, [ALPHA]);
    winCommand(desktop, 'move', String(alpha.hwnd), '50', '600', '300', '200');
    await until('alpha moved by hand', () => listWindows(desktop).find((w) => w.title === ALPHA)?.rect[0] === 50);
    await openTrayMenu(desktop);
    xdotool(desktop, 'key', 'Down', 'Return'); // "Desk", the one workspace
    await until('alpha back at its place', () => JSON.stringify(listWindows(desktop).find((w) => w.title === ALPHA)?.rect) === JSON.stringify(ALPHA_RECT), 30000);
  });

  it('clean launch closes the workspace\'s notepad and starts a new one in its place', async () => {
    await home();
    await card().click();
    // The test windows cannot be started again from their program alone: leave them out.
    const includes = page.getByRole('switch', { name: 'Include testwin.exe in launch' });
    await expect.poll(() => includes.count()).toBe(3);
    for (let i = 0; i < 3; i++) await includes.nth(i).click();
    await page.keyboard.press('Control+s');
    await until('the test windows left out', () => byName(stored()?.items ?? [], 'testwin.exe').every((i: any) => i.placement.disabled));
    await page.getByRole('tab', { name: 'Launch' }).click();
    await page.getByRole('switch', { name: 'Clean launch' }).click();
    await page.keyboard.press('Control+s');
    await until('clean launch stored', () => stored()?.launch?.cleanLaunch === true);

    const before = notepadWindows();
    expect(before).toHaveLength(1);
    winCommand(desktop, 'move', String(before[0].hwnd), '10', '10', '300', '200');
    const summary = await launchFromCard();
    expect(summary).toMatchObject({ placed: 1, launched: 1, failed: [] });
    const after = await until('a new notepad', () => {
      const now = notepadWindows();
      return now.length === 1 && now[0].pid !== before[0].pid ? now[0] : undefined;
    }, 30000);
    expect(after.rect).toEqual(NOTEPAD_EDITED);
    // The left-out windows stay open where they were.
    expectAt(listWindows(desktop).find((w) => w.title === BETA), [300, 260, 520, 410]);
  });

  it('deletes the workspace from its card after the confirmation', async () => {
    await home();
    await card().getByRole('button', { name: 'More actions' }).click();
    await page.getByRole('menuitem', { name: 'Delete workspace' }).click();
    await page.getByRole('alertdialog', { name: 'Delete "Desk"?' }).getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('heading', { name: 'Capture your first workspace' }).waitFor();
    expect(readWorkspacesFile(desktop).workspaces).toEqual([]);
  });

  it('quits when the page closes once the close action is "quit"', async () => {
    await page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('radio', { name: 'Quit Corvella' }).check();
    await until('the setting saved', () => readWorkspacesFile(desktop)?.settings?.closeAction === 'quit');
    await page.context().close();
    expect(await corvella.exited).toBe(0);
  });
});
