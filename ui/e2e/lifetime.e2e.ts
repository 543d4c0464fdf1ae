// The page's window as the program's own, in Chromium against the fake bridge: a reload
// reconnects with the token kept in the tab's history entry, a dropped socket comes back by
// itself, the program's quit closes the window, a program that is gone is said to be gone,
// and a close with unsaved edits asks first.
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { TWO_MONITORS, sampleWorkspaces } from '../fakehost/fixtures.ts';
import { harnessPerFile, until } from './harness.ts';

const h = harnessPerFile();
// Runs before the harness closes the test's pages (after-each hooks run last first).
afterEach(() => {
  h.server.refuseSockets(false);
});

const base = () => ({ workspaces: sampleWorkspaces(), monitors: TWO_MONITORS });
const notRunning = (page: Page) => page.getByRole('alert', { name: 'Corvella is not running' });

describe('the page window', () => {
  it('reconnects after a reload, by the browser and by the page itself, and its calls answer', async () => {
    const { page, host } = await h.open(base());
    await until(() => host.callsOf('list_monitors').length === 1, 'start-up');
    await page.reload();
    await until(() => host.callsOf('list_monitors').length === 2, 'start-up after the reload');
    await page.evaluate(() => location.reload());
    await until(() => host.callsOf('list_monitors').length === 3, 'start-up after the page reloaded itself');
    expect(new URL(page.url()).hash).toBe('');
    await page.getByRole('article', { name: 'Writing', exact: true }).waitFor();
    expect(await page.getByRole('alert').count()).toBe(0);
    await until(() => h.server.openSockets() === 1, 'one socket');
  });

  it('connects again by itself when its socket drops, so tray events still arrive', async () => {
    const { page, host } = await h.open(base());
    await until(() => host.callsOf('list_monitors').length === 1, 'start-up');
    const before = h.server.socketsAccepted();
    h.server.dropSockets();
    await until(() => h.server.socketsAccepted() === before + 1, 'the socket back');
    host.emit('open-capture');
    await until(() => host.callsOf('capture').length === 1, 'the capture of the event');
    expect(await notRunning(page).count()).toBe(0);
  });

  it('closes its window when the program quits', async () => {
    const { page, host } = await h.open(base(), { appWindow: true });
    await until(() => host.callsOf('list_monitors').length === 1, 'start-up');
    const closed = new Promise<void>((r) => page.once('close', () => r()));
    h.server.quit();
    await closed;
    expect(page.isClosed()).toBe(true);
  });

  it('says Corvella is not running once the program is gone, instead of live controls', async () => {
    const { page, host } = await h.open(base());
    await until(() => host.callsOf('list_monitors').length === 1, 'start-up');
    h.server.refuseSockets(true);
    h.server.dropSockets();
    await notRunning(page).waitFor();
    expect(await page.getByRole('button', { name: 'Close window' }).isVisible()).toBe(true);
    // What lies beneath cannot be reached.
    expect(await page.locator('.app').getAttribute('inert')).toBe('');
  });

  it('asks before a close with unsaved edits and keeps them on "stay"; closes at once without', async () => {
    const { page, host } = await h.open(base());
    await page.getByRole('article', { name: 'Writing', exact: true }).click();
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
    expect(page.isClosed()).toBe(false);
    expect(await page.getByText('Unsaved changes').count()).toBe(1);
    await page.getByRole('button', { name: 'Discard' }).click();
    await expect.poll(() => page.getByText('Unsaved changes').count()).toBe(0);
    let dialogs = 0;
    page.on('dialog', () => dialogs++);
    const closed = new Promise<void>((r) => page.once('close', () => r()));
    await page.close({ runBeforeUnload: true });
    await closed;
    expect(dialogs).toBe(0);
    expect(host.callsOf('save_workspace')).toHaveLength(0);
  });
});
