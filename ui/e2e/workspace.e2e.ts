import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { FakeHost } from '../fakehost/fakeHost.ts';
import { LEFT, RIGHT, TWO_MONITORS, app, folder, workspace } from '../fakehost/fixtures.ts';
import type { Item, Workspace } from '../src/model/records.ts';
import { monitorRect } from '../src/model/records.ts';
import { harnessPerFile, until } from './harness.ts';

const h = harnessPerFile();

// Three windows on the left monitor, one on the right.
function desk(extra: Partial<Workspace> = {}): Workspace {
  return workspace(
    'desk',
    'Desk',
    [
      app('C:\\a\\alpha.exe', LEFT.id, 0),
      app('C:\\b\\beta.exe', LEFT.id, 1),
      app('C:\\c\\gamma.exe', LEFT.id, 2),
      folder('C:\\Right', RIGHT.id, 3),
    ],
    extra,
  );
}
const names = (items: Item[]) => items.map((i) => (i.type === 'app' ? i.exe.split('\\').pop() : i.type));
const rowLabels = (page: Page) => page.locator('.item-row .item-label').allTextContents();
const toasts = (page: Page) => page.locator('.toast-text').allTextContents();

async function open(options: ConstructorParameters<typeof FakeHost>[0] = {}) {
  const opened = await h.open({ workspaces: [desk()], monitors: TWO_MONITORS, ...options });
  await opened.page.getByRole('article', { name: 'Desk', exact: true }).click();
  await opened.page.getByRole('heading', { name: 'Items (4)' }).waitFor();
  return opened;
}

describe('items list', () => {
  it('reorders by drag within a group, refuses across groups, and saves the new order', async () => {
    const { page, host } = await open();
    await page.getByRole('button', { name: 'Reorder gamma.exe' }).dragTo(page.locator('.item-row', { hasText: 'alpha.exe' }));
    await expect.poll(() => rowLabels(page)).toEqual(['gamma.exe', 'alpha.exe', 'beta.exe', 'C:\\Right']);
    await page.getByRole('button', { name: 'Reorder C:\\Right' }).dragTo(page.locator('.item-row', { hasText: 'beta.exe' }));
    expect(await rowLabels(page)).toEqual(['gamma.exe', 'alpha.exe', 'beta.exe', 'C:\\Right']);
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await until(() => host.callsOf('save_workspace').length === 1, 'save');
    expect(names(host.workspaces[0].items)).toEqual(['gamma.exe', 'alpha.exe', 'beta.exe', 'folder']);
    await expect.poll(() => toasts(page)).toContain('Saved "Desk"');
    expect(await page.getByText('Unsaved changes').count()).toBe(0);
  });

  it('reorders with Alt+arrows on the handle, keeping the focus on the moved row', async () => {
    const { page } = await open();
    await page.getByRole('button', { name: 'Reorder alpha.exe' }).focus();
    await page.keyboard.press('Alt+ArrowDown');
    await expect.poll(() => rowLabels(page)).toEqual(['beta.exe', 'alpha.exe', 'gamma.exe', 'C:\\Right']);
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Reorder alpha.exe');
    await page.keyboard.press('Alt+ArrowDown');
    await page.keyboard.press('Alt+ArrowDown'); // last of its group: nothing
    await expect.poll(() => rowLabels(page)).toEqual(['beta.exe', 'gamma.exe', 'alpha.exe', 'C:\\Right']);
  });

  it('discards edits without asking, and is clean again after switching an item off and on', async () => {
    const { page } = await open();
    const include = page.getByRole('switch', { name: 'Include beta.exe in launch' });
    await include.click();
    await page.getByText('Unsaved changes').waitFor();
    await include.click();
    await expect.poll(() => page.getByText('Unsaved changes').count()).toBe(0);
    await include.click();
    await page.getByRole('button', { name: 'Discard' }).click();
    await expect.poll(() => include.isChecked()).toBe(true);
    expect(await page.getByRole('button', { name: 'Discard' }).count()).toBe(0);
  });
});

describe('layout panel', () => {
  it('lightens a window under the pointer, but not an excluded or an open one', async () => {
    const { page } = await open();
    const frame = page.locator('.layout-panel [data-window="3"] .frame');
    const fill = () => frame.evaluate((el) => getComputedStyle(el).fillOpacity);
    await frame.hover();
    await expect.poll(fill).toBe('0.38');
    await page.getByRole('switch', { name: 'Include C:\\Right in launch' }).click();
    await page.getByRole('heading', { name: 'Layout' }).click(); // focus leaves the row: not hovered
    await frame.hover();
    await expect.poll(fill).toBe('1');
    await page.getByRole('switch', { name: 'Include C:\\Right in launch' }).click();
    await frame.click(); // opens the row: the window is drawn selected
    await page.locator('.item-row.open').waitFor();
    await frame.hover();
    await expect.poll(fill).toBe('0.45');
  });
});

describe('item tiles', () => {
  it('paint each glyph in the tint of its own hue, and fill an open row\'s tile with it', async () => {
    const { page } = await open();
    // The glyph colour is the tile's tint; the tile's background is the same colour at 16 %.
    const colours = (row: number) =>
      page.locator('.item-row .item-icon').nth(row).evaluate((el) => {
        const s = getComputedStyle(el);
        return { glyph: s.color, fill: s.backgroundColor };
      });
    const rgb = (c: string) => c.replace(/^rgba?\(([^,]+),\s*([^,]+),\s*([^,)]+).*$/, '$1,$2,$3');
    const second = await colours(1);
    expect(rgb(second.glyph)).toBe(rgb(second.fill));
    expect(rgb(second.glyph)).not.toBe(rgb((await colours(0)).glyph));
    await page.locator('.item-row').nth(1).locator('.item-head').click();
    await page.locator('.item-row.open').waitFor();
    await expect.poll(async () => (await colours(1)).fill).toBe(second.glyph);
  });
});

describe('saving', () => {
  it('refuses a Save with problems: counts them, opens the first bad row, sends nothing', async () => {
    const { page, host } = await open();
    await page.getByRole('button', { name: 'Add item' }).click();
    await page.getByRole('menuitem', { name: 'URL' }).click();
    await page.getByRole('button', { name: 'Add item' }).click();
    await page.getByRole('menuitem', { name: 'Folder' }).click();
    await page.locator('.item-head').first().click(); // open another row first
    await page.keyboard.press('Control+s');
    await expect.poll(() => page.locator('.pill-error').textContent()).toBe('2 problems to fix');
    await expect.poll(() => page.locator('.item-row.open .item-label').textContent()).toBe('New URL');
    expect(host.callsOf('save_workspace')).toHaveLength(0);
  });

  it('keeps item edits pending through a rename, then saves both', async () => {
    const { page, host } = await open();
    await page.getByRole('switch', { name: 'Include alpha.exe in launch' }).click();
    const name = page.getByRole('textbox', { name: 'Name' });
    await name.fill('Desk 2');
    await name.press('Enter');
    await until(() => host.workspaces[0].name === 'Desk 2', 'rename');
    expect(host.workspaces[0].items[0].placement.disabled).toBeUndefined();
    await page.getByText('Unsaved changes').waitFor();
    await page.keyboard.press('Control+s');
    await until(() => host.workspaces[0].items[0].placement.disabled === true, 'items save');
    expect(host.workspaces[0].name).toBe('Desk 2');
  });

  it('keeps edits and the dirty state after a failed Save', async () => {
    const { page, host } = await open();
    host.fail('save_workspace', 'Could not save workspaces.json: disk full', 1);
    await page.getByRole('switch', { name: 'Include alpha.exe in launch' }).click();
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await expect.poll(() => toasts(page)).toContain('Could not save workspaces.json: disk full');
    expect(await page.getByText('Unsaved changes').count()).toBe(1);
    expect(await page.getByRole('switch', { name: 'Include alpha.exe in launch' }).isChecked()).toBe(false);
  });

  it('points Save at a stored name that fails, instead of refusing with nothing to see', async () => {
    const { page, host } = await open({ workspaces: [desk(), workspace('other', 'desk ')] });
    await page.getByRole('switch', { name: 'Include alpha.exe in launch' }).click();
    await page.keyboard.press('Control+s');
    await expect.poll(() => page.locator('.pill-error').textContent()).toBe('1 problem to fix');
    await expect.poll(() => page.locator('.ws-name .field-error').textContent()).toBe('Another workspace already has this name');
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Name');
    expect(host.callsOf('save_workspace')).toHaveLength(0);
  });

  it('restores the name on Escape, refuses an empty one, and saves nothing for spaces', async () => {
    const { page, host } = await open();
    const name = page.getByRole('textbox', { name: 'Name' });
    await name.fill('Something');
    await name.press('Escape');
    expect(await name.inputValue()).toBe('Desk');
    await name.fill('');
    await name.press('Enter');
    await expect.poll(() => page.locator('.ws-name .field-error').textContent()).toBe('Name is required');
    await name.fill('  Desk  ');
    await name.press('Enter');
    await expect.poll(() => name.inputValue()).toBe('Desk');
    await name.blur();
    expect(host.callsOf('save_workspace')).toHaveLength(0);
  });
});

describe('header', () => {
  it('saves the picked icon at once and removes it again for the layout preview', async () => {
    const { page, host } = await open();
    await page.getByRole('button', { name: 'Change icon' }).click();
    await page.getByRole('option', { name: 'Code' }).click();
    await until(() => host.workspaces[0].icon === 'code', 'icon saved');
    expect(await page.getByRole('dialog', { name: 'Workspace icon' }).count()).toBe(0);
    await page.getByRole('button', { name: 'Change icon' }).click();
    await page.getByRole('option', { name: 'Layout preview' }).click();
    await until(() => host.callsOf('save_workspace').length === 2, 'second save');
    expect('icon' in host.workspaces[0]).toBe(false);
    expect('icon' in (host.callsOf('save_workspace')[1].args.workspace as object)).toBe(false);
  });

  it('flips the star and saves the description trimmed', async () => {
    const { page, host } = await open();
    await page.getByRole('button', { name: 'Favourite' }).click();
    await until(() => host.workspaces[0].favorite === true, 'favourite');
    await expect.poll(() => page.getByRole('button', { name: 'Favourite' }).getAttribute('aria-pressed')).toBe('true');
    const description = page.getByRole('textbox', { name: 'Description' });
    await description.fill('  Morning work  ');
    await description.blur();
    await until(() => host.workspaces[0].description === 'Morning work', 'description');
    expect(host.workspaces[0].favorite).toBe(true);
  });
});

describe('navigation and dialogs', () => {
  it('asks before leaving unsaved edits and does not save on Ctrl+S under the question', async () => {
    const { page, host } = await open();
    await page.getByRole('switch', { name: 'Include gamma.exe in launch' }).click();
    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('alertdialog', { name: 'Discard unsaved changes?' }).waitFor();
    await page.keyboard.press('Control+s');
    await page.getByRole('button', { name: 'Cancel' }).click();
    expect(await page.getByRole('heading', { name: 'Items (4)' }).count()).toBe(1);
    expect(host.callsOf('save_workspace')).toHaveLength(0);
    await page.getByRole('link', { name: 'Varolin' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Discard' }).click();
    await page.getByRole('article', { name: 'Desk' }).waitFor();
  });
});

describe('launch and refresh', () => {
  it('launches and shows the banner of the summary', async () => {
    const { page } = await open({
      launch: () => ({ placed: 3, launched: 1, skipped: [], failed: [], monitorNotes: ['Display 2 is not connected'] }),
    });
    await page.getByRole('button', { name: 'Launch', exact: true }).click();
    const banner = page.locator('.launch-banner');
    await expect.poll(() => banner.locator('.banner-title').textContent()).toBe('Launched with notes');
    expect(await banner.locator('.banner-counts').textContent()).toBe('3placed1launched0skipped0failed');
    expect(await banner.locator('li').allTextContents()).toEqual(['Display 2 is not connected']);
    await banner.getByRole('button', { name: 'Dismiss' }).click();
    expect(await banner.count()).toBe(0);
  });

  it('updates from the screen through the menu, and offers it only when nothing is unsaved', async () => {
    const { page, host } = await open({
      updateFromScreen: (w) => ({ ...w, items: w.items.map((i) => ({ ...i, placement: { ...i.placement, rect: monitorRect(7, 8, 900, 700) } })) }),
    });
    await page.getByRole('button', { name: 'More actions' }).click();
    await page.getByRole('menuitem', { name: 'Update from screen' }).click();
    await expect.poll(() => toasts(page)).toContain('Positions and stacking updated from the screen');
    expect(host.workspaces[0].items[0].placement.rect).toEqual([7, 8, 900, 700]);
    await page.locator('.item-head').first().click();
    await expect.poll(() => page.locator('.placement-summary').textContent()).toContain('7, 8');

    await page.getByRole('switch', { name: 'Include beta.exe in launch' }).click();
    await page.getByRole('button', { name: 'More actions' }).click();
    expect(await page.getByRole('menuitem', { name: 'Update from screen' }).isDisabled()).toBe(true);
    expect(await page.getByRole('button', { name: 'Launch', exact: true }).isDisabled()).toBe(true);
  });
});
