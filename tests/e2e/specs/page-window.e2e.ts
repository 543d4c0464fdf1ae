// The page's window as the program's own window, on the real program: it survives reloads
// (also with the close action "quit"), asks before a close would lose unsaved edits, closes
// when the program ends on purpose (the elevated restart, the tray's Quit), and says so when
// the program is gone. The page is opened as the program's app window is: a window whose
// only history entry is the page, so that the page may close it.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  instanceRuns,
  launchChromium,
  openAppWindow,
  openTrayMenu,
  readWorkspacesFile,
  removeWorkspaces,
  startCorvella,
  startWineDesktop,
  until,
  writeWorkspacesFile,
  xdotool,
  type Corvella,
  type WineDesktop,
} from '../harness.ts';

let desktop: WineDesktop;
let browser: Browser;
let corvella: Corvella;
let page: Page;

const MONITOR = { id: 'm1', name: 'Screen', primary: true, bounds: [0, 0, 1920, 1080], workArea: [0, 0, 1920, 1080], scale: 1 };
const NOTES = {
  id: 'notes',
  name: 'Notes',
  monitors: [MONITOR],
  items: [
    {
      type: 'app',
      exe: 'C:\\windows\\notepad.exe',
      args: '',
      placement: { monitor: 'm1', rect: [10, 10, 800, 600], state: 'normal', z: 0, topmost: false, focused: false, admin: false },
    },
  ],
};

beforeAll(async () => {
  desktop = await startWineDesktop('page-window');
  removeWorkspaces(desktop);
  writeWorkspacesFile(desktop, JSON.stringify({ version: 1, settings: { closeAction: 'quit' }, workspaces: [NOTES] }));
  browser = await launchChromium();
  corvella = startCorvella(desktop);
  page = await openAppWindow(browser, await corvella.waitForAddress());
});

afterAll(async () => {
  await browser?.close();
  desktop?.stop();
});

const settings = () => page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Settings' });
const closed = (p: Page) => new Promise<void>((r) => (p.isClosed() ? r() : p.once('close', () => r())));

/** A call answered through the page's own socket after it connected again. */
async function answersAgain() {
  await settings().click();
  await expect.poll(() => page.getByRole('switch', { name: 'Start with Windows' }).isEnabled(), { timeout: 20000 }).toBe(true);
  await expect.poll(() => page.getByRole('radio', { name: 'Quit Corvella' }).isChecked()).toBe(true);
}

describe('the page window', () => {
  it('reconnects after a reload, the browser\'s and its own, and the close action "quit" does not end the program', async () => {
    await page.getByRole('article', { name: 'Notes', exact: true }).waitFor();
    // Started by the desktop shell (Wine's explorer.exe answers for it), not plainly with
    // this program's rights, which it would say.
    expect(corvella.stderr()).not.toContain("started with this program's own rights");
    expect(readWorkspacesFile(desktop).settings.closeAction).toBe('quit');
    await page.reload();
    await answersAgain();
    await page.evaluate(() => location.reload());
    await answersAgain();
    // Well past the grace in which a closed socket is not yet the window's close.
    await new Promise((r) => setTimeout(r, 3000));
    expect(corvella.process.exitCode).toBeNull();
    expect(await page.getByRole('alert').count()).toBe(0);
  });

  it('asks before a close that would lose unsaved edits, and keeps them when the user stays', async () => {
    await page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Varolin' }).click();
    await page.getByRole('article', { name: 'Notes', exact: true }).click();
    await page.getByRole('switch', { name: 'Include notepad.exe in launch' }).click();
    await page.getByText('Unsaved changes').waitFor();
    const asked = new Promise<string>((r) =>
      page.once('dialog', (d) => {
        r(d.type());
        void d.dismiss();
      }),
    );
    await page.close({ runBeforeUnload: true });
    expect(await asked).toBe('beforeunload');
    await new Promise((r) => setTimeout(r, 3000));
    expect(page.isClosed()).toBe(false);
    expect(await page.getByText('Unsaved changes').count()).toBe(1);
    expect(await page.getByRole('switch', { name: 'Include notepad.exe in launch' }).isChecked()).toBe(false);
    expect(corvella.process.exitCode).toBeNull();
    await page.getByRole('button', { name: 'Discard' }).click();
  });

  it('closes the old window on the elevated restart, leaving the new instance\'s one live window', async () => {
    const old = page;
    // Under Wine every process is elevated, so the page offers no restart button: the call is
    // made on a socket of the page's own origin with the token the tab keeps.
    const first = await old.evaluate(
      () =>
        new Promise<string>((resolve) => {
          const ws = new WebSocket(`ws://${location.host}/bridge`);
          ws.onopen = () => {
            ws.send(JSON.stringify({ token: (history.state as { corvellaToken: string }).corvellaToken }));
            ws.send(JSON.stringify({ id: 1, invoke: 'restart_as_admin', args: {} }));
          };
          ws.onmessage = (e) => resolve(String(e.data));
          ws.onclose = (e) => resolve(`closed ${e.code}`);
        }),
    );
    expect(first).toMatch(/^\{"id":1,"ok":null\}$|"event":"quit"/);
    expect(await corvella.exited).toBe(0);
    await closed(old);
    // The new instance was started by the old one and shows its page through the same program.
    page = await openAppWindow(browser, await corvella.waitForAddress(2, 60000, true));
    await page.getByRole('dialog', { name: 'Capture workspace' }).waitFor();
    const open = browser.contexts().flatMap((c) => c.pages()).filter((p) => !p.isClosed());
    expect(open).toEqual([page]);
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'Capture workspace' }).waitFor({ state: 'detached' });
  });

  it('closes the window when Quit is chosen in the tray', async () => {
    await page.getByRole('article', { name: 'Notes', exact: true }).waitFor();
    await openTrayMenu(desktop);
    xdotool(desktop, 'key', 'Up', 'Return'); // "Quit", the last entry
    await closed(page);
    await until('the program gone', () => !instanceRuns(desktop));
  });

  it('says Corvella is not running when the program was killed, instead of live controls', async () => {
    corvella = startCorvella(desktop);
    page = await openAppWindow(browser, await corvella.waitForAddress());
    await page.getByRole('article', { name: 'Notes', exact: true }).waitFor();
    corvella.process.kill('SIGKILL');
    await corvella.exited;
    await page.getByRole('alert', { name: 'Corvella is not running' }).waitFor({ timeout: 20000 });
    expect(await page.locator('.app').getAttribute('inert')).toBe('');
  });
});
