// Changes made in quick succession, while the fake host holds its answers: none undoes
// another, a second click acts on what the first will store, a rename commits once, a
// refresh from the screen is never undone by edits, and a Save that regroups the items
// keeps the open row and the focus on their item.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { FakeHost } from '../fakehost/fakeHost.ts';
import { LEFT, RIGHT, TWO_MONITORS, app, folder, workspace } from '../fakehost/fixtures.ts';
import type { LaunchSettings, Workspace } from '../src/model/records.ts';
import { monitorRect } from '../src/model/records.ts';
import { harnessPerFile, until, type Harness } from './harness.ts';

const h = harnessPerFile();

// Two windows on the left monitor, one on the right.
const desk = (extra: Partial<Workspace> = {}) =>
  workspace('desk', 'Desk', [app('C:\\a\\alpha.exe', LEFT.id, 0), folder('C:\\Right', RIGHT.id, 1), app('C:\\b\\beta.exe', LEFT.id, 2)], extra);

async function open(extra: Partial<Workspace> = {}, options: Parameters<Harness['open']>[0] = {}) {
  const opened = await h.open({ workspaces: [desk(extra)], monitors: TWO_MONITORS, ...options });
  await opened.page.getByRole('article', { name: 'Desk', exact: true }).click();
  await opened.page.getByRole('heading', { name: 'Items (3)' }).waitFor();
  return opened;
}
const saves = (host: FakeHost) => host.callsOf('save_workspace').map((c) => c.args.workspace as Workspace);
const focused = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLInputElement | null;
    return { label: el?.getAttribute('aria-label') ?? el?.labels?.[0]?.textContent ?? null, value: el?.value ?? null };
  });

describe('launch settings in quick succession', () => {
  it('keeps the order and the clean launch changed before the first answer', async () => {
    const { page, host } = await open();
    await page.getByRole('tab', { name: 'Launch' }).click();
    const release = host.hold('save_workspace');
    await page.getByRole('radio', { name: 'One by one' }).click();
    await page.getByRole('switch', { name: 'Clean launch' }).click();
    await until(() => host.callsOf('save_workspace').length === 1, 'first save sent');
    release();
    await until(() => saves(host).length === 2, 'two saves');
    expect(host.workspaces[0].launch).toEqual({ order: 'oneByOne', delaySeconds: 0, cleanLaunch: true });
    await expect.poll(() => page.getByRole('switch', { name: 'Clean launch' }).isChecked()).toBe(true);
  });

  it('keeps a typed delay when Tab and Space switch clean launch before its answer', async () => {
    const launch: LaunchSettings = { order: 'oneByOne', delaySeconds: 0, cleanLaunch: false };
    const { page, host } = await open({ launch });
    await page.getByRole('tab', { name: 'Launch' }).click();
    const release = host.hold('save_workspace');
    await page.getByRole('spinbutton', { name: 'Delay between apps (seconds)' }).fill('7');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Space');
    release();
    await until(() => saves(host).length === 2, 'two saves');
    expect(host.workspaces[0].launch).toEqual({ order: 'oneByOne', delaySeconds: 7, cleanLaunch: true });
  });
});

describe('second clicks and double commits', () => {
  it('turns the star and clean launch back with a second click before the first answer', async () => {
    const { page, host } = await open();
    const release = host.hold('save_workspace');
    const star = page.getByRole('button', { name: 'Favourite' });
    await star.click();
    await star.click();
    await page.getByRole('tab', { name: 'Launch' }).click();
    const clean = page.getByRole('switch', { name: 'Clean launch' });
    await clean.click();
    await clean.click();
    release();
    await until(() => saves(host).length === 4, 'four saves');
    expect(saves(host).map((w) => [w.favorite === true, w.launch?.cleanLaunch ?? false])).toEqual([
      [true, false],
      [false, false],
      [false, true],
      [false, false],
    ]);
    expect(host.workspaces[0].favorite ?? false).toBe(false);
    expect(host.workspaces[0].launch?.cleanLaunch ?? false).toBe(false);
  });

  it('saves a rename once when Enter is followed by leaving the field before the answer', async () => {
    const { page, host } = await open();
    const release = host.hold('save_workspace');
    const name = page.getByRole('textbox', { name: 'Name' });
    await name.fill('Morning desk');
    await name.press('Enter');
    await name.press('Tab');
    release();
    await until(() => host.workspaces[0].name === 'Morning desk', 'renamed');
    await page.getByText('Morning desk', { exact: true }).first().waitFor();
    expect(saves(host).map((w) => w.name)).toEqual(['Morning desk']);
  });
});

describe('update from screen', () => {
  it('holds item edits while it runs, so its placements are what the next Save writes', async () => {
    const moved = monitorRect(7, 8, 900, 700);
    const { page, host } = await open(
      {},
      { updateFromScreen: (w) => ({ ...w, items: w.items.map((i) => ({ ...i, placement: { ...i.placement, rect: moved } })) }) },
    );
    const release = host.hold('update_from_screen');
    await page.getByRole('button', { name: 'More actions' }).click();
    await page.getByRole('menuitem', { name: 'Update from screen' }).click();
    const include = page.getByRole('switch', { name: 'Include beta.exe in launch' });
    await expect.poll(() => include.isDisabled()).toBe(true);
    await expect.poll(() => page.getByRole('button', { name: 'Add item' }).isDisabled()).toBe(true);
    await include.click({ force: true });
    await page.getByRole('tab', { name: 'Layout' }).click();
    release();
    await expect.poll(() => page.locator('.toast-text').allTextContents()).toContain('Positions and stacking updated from the screen');
    expect(await page.getByText('Unsaved changes').count()).toBe(0);

    await page.getByRole('tab', { name: 'Applications' }).click();
    await include.click();
    await page.keyboard.press('Control+s');
    await until(() => saves(host).length === 1, 'save');
    expect(saves(host)[0].items.map((i) => i.placement.rect)).toEqual([moved, moved, moved]);
  });
});

describe('a Save that regroups the items', () => {
  it('keeps the added item open and its field focused when the answer comes back in monitor order', async () => {
    const { page, host } = await open();
    await page.getByRole('button', { name: 'Add item' }).click();
    await page.getByRole('menuitem', { name: 'App', exact: true }).click();
    const program = page.getByRole('textbox', { name: 'Program' });
    await program.fill('C:\\d\\delta.exe');
    await page.keyboard.press('Control+s');
    await until(() => saves(host).length === 1, 'save');
    // The new item (on the left, primary monitor) was last; the answer puts it before the right's folder.
    expect(host.workspaces[0].items.map((i) => (i.type === 'app' ? i.exe : i.type === 'folder' ? i.path : i.type))).toEqual([
      'C:\\a\\alpha.exe',
      'C:\\b\\beta.exe',
      'C:\\d\\delta.exe',
      'C:\\Right',
    ]);
    await expect.poll(() => page.getByText('Unsaved changes').count()).toBe(0);
    const openRow = page.locator('.item-row.open');
    expect(await openRow.count()).toBe(1);
    expect(await openRow.locator('.item-label').textContent()).toBe('delta.exe');
    expect(await focused(page)).toEqual({ label: 'Program', value: 'C:\\d\\delta.exe' });
  });

  it('keeps the layout editor\'s selection on its window', async () => {
    const { page, host } = await open();
    await page.getByRole('button', { name: 'Add item' }).click();
    await page.getByRole('menuitem', { name: 'App', exact: true }).click();
    await page.getByRole('textbox', { name: 'Program' }).fill('C:\\d\\delta.exe');
    await page.getByRole('tab', { name: 'Layout' }).click();
    await page.locator('.window-entry', { hasText: 'delta.exe' }).click();
    await page.keyboard.press('Control+s');
    await until(() => saves(host).length === 1, 'save');
    await expect.poll(() => page.getByText('Unsaved changes').count()).toBe(0);
    expect(await page.locator('.window-entry[aria-pressed="true"]').textContent()).toContain('delta.exe');
  });
});
