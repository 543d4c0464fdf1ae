// The keyboard's view of the page: where the focus goes after each action, that it is never
// drawn under something else, and that it can be seen.
import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { FakeHost } from '../fakehost/fakeHost.ts';
import { everyKind, sampleWorkspaces, TWO_MONITORS, workspace } from '../fakehost/fixtures.ts';
import { twoMonitorCapture } from '../src/model/captureFixture.ts';
import { focusPixels } from './focusLook.ts';
import { harnessPerFile, until } from './harness.ts';

const h = harnessPerFile();

const desk = () => workspace('desk', 'Morning desk', everyKind());
const base = () => ({ workspaces: [desk(), ...sampleWorkspaces()], monitors: TWO_MONITORS });

/** What has the focus, in words: "body" when it fell to the page. */
const focusedNow = (page: Page) =>
  page.evaluate(() => {
    const a = document.activeElement;
    if (!a || a === document.body) return 'body';
    return `${a.tagName.toLowerCase()} "${a.getAttribute('aria-label') ?? a.textContent?.trim().slice(0, 40)}"`;
  });

/** Waits until `control` has the focus; fails naming what has it instead. */
async function expectFocus(page: Page, control: Locator) {
  await expect
    .poll(async () => ((await control.evaluate((el) => el === document.activeElement).catch(() => false)) ? 'there' : await focusedNow(page)))
    .toBe('there');
}

/**
 * Whether something is drawn over the focused control: its centre and four points half way
 * to its edges (clear of rounded corners) must each hit the control itself and lie inside
 * the window. Answers what covers it, or null.
 */
const coverOfFocus = (page: Page) =>
  page.evaluate(() => {
    const a = document.activeElement;
    if (!(a instanceof HTMLElement) || a === document.body) return 'no focus';
    const r = a.getBoundingClientRect();
    const [cx, cy] = [r.left + r.width / 2, r.top + r.height / 2];
    const points = [
      [cx, cy],
      [r.left + r.width / 4, cy],
      [r.right - r.width / 4, cy],
      [cx, r.top + r.height / 4],
      [cx, r.bottom - r.height / 4],
    ].filter(([x, y]) => x >= 0 && y >= 0 && x < innerWidth && y < innerHeight);
    const name = a.getAttribute('aria-label') ?? a.getAttribute('class') ?? a.tagName;
    if (points.length < 5) return `${name} partly outside the window`;
    for (const [x, y] of points) {
      const hit = document.elementFromPoint(x, y);
      const over = hit?.closest('[class]')?.getAttribute('class') ?? hit?.tagName;
      if (hit && hit !== a && !a.contains(hit)) return `${name} under ${over}`;
    }
    return null;
  });

/** Focus by script, as after a key: the browser then shows it as keyboard focus. */
async function keyFocus(page: Page, control: Locator) {
  await page.keyboard.press('Shift');
  await control.focus();
}

async function openDesk(page: Page) {
  await page.getByRole('button', { name: 'Morning desk', exact: true }).click();
  await page.locator('.items-panel').waitFor();
}

describe('focus can be seen', () => {
  // Each case: what to show, the control, and a neighbour to take the focus away to.
  const cases: { name: string; scheme: 'light' | 'dark'; setUp: (page: Page) => Promise<[Locator, Locator]> }[] = [];
  for (const scheme of ['light', 'dark'] as const) {
    cases.push(
      {
        name: `a menu entry (${scheme})`,
        scheme,
        setUp: async (page) => {
          await page.getByRole('button', { name: 'More actions for Writing' }).click();
          const menu = page.getByRole('menu');
          return [menu.getByRole('menuitem', { name: 'Update from screen' }), menu.getByRole('menuitem', { name: 'Open' })];
        },
      },
      {
        name: `the chosen segment of Window state (${scheme})`,
        scheme,
        setUp: async (page) => {
          await openDesk(page);
          await page.getByRole('tab', { name: 'Layout' }).click();
          await page.getByRole('button', { name: 'todo.md', exact: true }).click();
          const chosen = page.getByRole('radio', { name: 'Window' });
          expect(await chosen.isChecked()).toBe(true);
          return [chosen.locator('xpath=..'), page.getByRole('button', { name: 'todo.md', exact: true })];
        },
      },
      {
        name: `a card (${scheme})`,
        scheme,
        setUp: async (page) => [page.locator('.workspace-card', { hasText: 'Writing' }), page.getByRole('button', { name: 'Favourite Writing' })],
      },
      {
        name: `the current tab (${scheme})`,
        scheme,
        setUp: async (page) => {
          await openDesk(page);
          return [page.getByRole('tab', { name: 'Applications' }), page.getByRole('button', { name: 'Add item' })];
        },
      },
    );
  }

  it.each(cases)('on $name', async ({ scheme, setUp }) => {
    const { page } = await h.open(base(), { colorScheme: scheme, reducedMotion: 'reduce' });
    await page.locator('.workspace-card').first().waitFor();
    const [shown, neighbour] = await setUp(page);
    // The card shows the focus of its name button; every other control shows its own.
    const target = (await shown.evaluate((el) => el.classList.contains('workspace-card')))
      ? shown.locator('.card-open')
      : (await shown.evaluate((el) => el.tagName === 'LABEL'))
        ? shown.locator('input')
        : shown;
    const { changed, perimeter } = await focusPixels(
      page,
      shown,
      () => keyFocus(page, target),
      () => keyFocus(page, neighbour),
    );
    // At least a one-pixel ring all round that differs from the unfocused look by 3:1.
    expect(changed).toBeGreaterThanOrEqual(perimeter);
  });
});

describe('the focus stays on the page', () => {
  it('stays on a Launch that runs, on the card and in the header', async () => {
    const host = new FakeHost(base());
    const release = host.hold('launch');
    const { page } = await h.open(host);
    const launch = page.getByRole('button', { name: 'Launch Writing' });
    await keyFocus(page, launch);
    await page.keyboard.press('Enter');
    const running = page.getByRole('button', { name: 'Launching Writing' });
    await expectFocus(page, running);
    expect(await running.getAttribute('aria-disabled')).toBe('true');
    release();
    await expectFocus(page, launch);

    const held = host.hold('launch');
    await keyFocus(page, page.getByRole('button', { name: 'Morning desk', exact: true }));
    await page.keyboard.press('Enter');
    const header = page.locator('.ws-actions').getByRole('button', { name: /^Launch/ });
    await keyFocus(page, header);
    await page.keyboard.press('Enter');
    await expect.poll(() => header.textContent()).toBe('Launching');
    await expectFocus(page, header);
    held();
    await page.locator('.launch-banner').waitFor();
    await expectFocus(page, header);
    // The banner's Dismiss hands the focus back to Launch.
    await keyFocus(page, page.locator('.launch-banner').getByRole('button', { name: 'Dismiss' }));
    await page.keyboard.press('Enter');
    await expectFocus(page, header);
  });

  it('goes to the next card after a confirmed delete, and to the heading after the last', async () => {
    const { page } = await h.open(base());
    const more = page.getByRole('button', { name: 'More actions for Writing' });
    await keyFocus(page, more);
    await page.keyboard.press('Enter');
    await expectFocus(page, page.getByRole('menuitem', { name: 'Open' }));
    await page.keyboard.press('End');
    await expectFocus(page, page.getByRole('menuitem', { name: 'Delete workspace' }));
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('alertdialog', { name: 'Delete "Writing"?' });
    await expectFocus(page, dialog.getByRole('button', { name: 'Cancel' }));
    await page.keyboard.press('Escape');
    await expectFocus(page, more); // answered no: back where it was
    await page.keyboard.press('Enter');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    // Cards: Research (a favourite), Morning desk, Writing. Writing was the last card: the
    // one before it takes the focus.
    await expectFocus(page, page.getByRole('button', { name: 'Morning desk', exact: true }));
    const remove = async (name: string) => {
      await keyFocus(page, page.getByRole('button', { name: `More actions for ${name}` }));
      await page.keyboard.press('Enter');
      await page.keyboard.press('End');
      await page.keyboard.press('Enter');
      await page.getByRole('alertdialog').getByRole('button', { name: 'Delete' }).press('Enter');
    };
    // Research was the first: the one after it takes the focus.
    await remove('Research');
    await expectFocus(page, page.getByRole('button', { name: 'Morning desk', exact: true }));
    await remove('Morning desk');
    await expectFocus(page, page.getByRole('heading', { name: 'Capture your first workspace' }));
  });

  it('goes to the new view\'s heading, and says which view it is', async () => {
    const { page } = await h.open(base());
    const announced = page.locator('.visually-hidden[role="status"]');
    await keyFocus(page, page.getByRole('button', { name: 'Morning desk', exact: true }));
    await page.keyboard.press('Enter');
    await expectFocus(page, page.getByRole('heading', { level: 1, name: 'Morning desk' }));
    await expect.poll(() => announced.textContent()).toBe('Morning desk');
    await keyFocus(page, page.getByRole('navigation', { name: 'Breadcrumb' }).getByRole('link', { name: 'Varolin' }));
    await page.keyboard.press('Enter');
    await expectFocus(page, page.getByRole('heading', { level: 1, name: 'Varolin' }));
    await expect.poll(() => announced.textContent()).toBe('Varolin');
    // Space on a card's name opens it too.
    await keyFocus(page, page.getByRole('button', { name: 'Writing', exact: true }));
    await page.keyboard.press('Space');
    await expectFocus(page, page.getByRole('heading', { level: 1, name: 'Writing' }));
    // Deleting the open workspace from its own page goes home, to the heading.
    await keyFocus(page, page.locator('.ws-actions').getByRole('button', { name: 'More actions' }));
    await page.keyboard.press('Enter');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.getByRole('alertdialog').getByRole('button', { name: 'Delete' }).press('Enter');
    await expectFocus(page, page.getByRole('heading', { level: 1, name: 'Varolin' }));
  });

  it('stays on Save through a save, goes to Save after Discard and to the next row after Delete item', async () => {
    const { page, host } = await h.open(base());
    await openDesk(page);
    const save = page.locator('.ws-actions').getByRole('button', { name: 'Save', exact: true });
    await keyFocus(page, page.getByRole('switch', { name: 'Include todo.md in launch' }));
    await page.keyboard.press('Space');
    await keyFocus(page, save);
    await page.keyboard.press('Enter');
    await until(() => host.callsOf('save_workspace').length === 1, 'save');
    await expect.poll(() => save.getAttribute('aria-disabled')).toBe('true');
    await expectFocus(page, save);

    await keyFocus(page, page.getByRole('switch', { name: 'Include todo.md in launch' }));
    await page.keyboard.press('Space');
    await keyFocus(page, page.getByRole('button', { name: 'Discard' }));
    await page.keyboard.press('Enter');
    await expectFocus(page, save);

    // Rows of the left monitor: notepad.exe, todo.md, C:\Projects, the terminal.
    await keyFocus(page, page.getByRole('button', { name: /^todo\.md File/ }));
    await page.keyboard.press('Enter');
    await keyFocus(page, page.getByRole('button', { name: 'Delete item' }));
    await page.keyboard.press('Enter');
    await expectFocus(page, page.getByRole('button', { name: /^C:\\Projects Folder/ }));
  });

  it('keeps Escape in the name and the description at the field', async () => {
    const { page } = await h.open(base());
    await openDesk(page);
    for (const label of ['Name', 'Description']) {
      const field = page.getByRole('textbox', { name: label });
      await field.fill('Something else');
      await field.press('Escape');
      await expectFocus(page, page.locator('.inline-edit', { has: field }));
      expect(await field.inputValue()).toBe(label === 'Name' ? 'Morning desk' : '');
      // Tab goes back into the field, not past it.
      await page.keyboard.press('Tab');
      await expectFocus(page, field);
    }
  });

  it('gives the focus back to "Change icon" from the icon picker, and closes it when Tab leaves', async () => {
    const { page, host } = await h.open(base());
    await openDesk(page);
    const thumb = page.getByRole('button', { name: 'Change icon' });
    const picker = page.getByRole('dialog', { name: 'Workspace icon' });
    await keyFocus(page, thumb);
    await page.keyboard.press('Enter');
    await expectFocus(page, picker.getByRole('option', { name: 'Layout preview' }));
    await page.keyboard.press('Escape');
    await expectFocus(page, thumb);
    expect(await picker.count()).toBe(0);
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    await expectFocus(page, thumb);
    await until(() => host.workspaces.find((w) => w.id === 'desk')?.icon === 'code', 'icon saved');
    await page.keyboard.press('Enter');
    await expectFocus(page, picker.getByRole('option', { name: 'Code' }));
    await page.keyboard.press('Tab');
    await expect.poll(() => picker.count()).toBe(0);
    expect(await coverOfFocus(page)).toBeNull();
  });

  it('gives the focus back to the Capture button that opened the capture dialog', async () => {
    const host = new FakeHost({ ...base(), capture: twoMonitorCapture() });
    const release = host.hold('capture');
    const { page } = await h.open(host);
    const capture = page.locator('.home-head').getByRole('button', { name: 'Capture workspace' });
    await keyFocus(page, capture);
    await page.keyboard.press('Enter');
    await expectFocus(page, page.locator('.home-head').getByRole('button', { name: 'Capturing' }));
    release();
    const dialog = page.getByRole('dialog', { name: 'Capture workspace' });
    await expectFocus(page, dialog.getByRole('textbox', { name: 'Name' }));
    await page.keyboard.press('Escape');
    await expectFocus(page, capture);
  });

  it('stays on a setting while its call runs', async () => {
    const host = new FakeHost(base());
    const { page } = await h.open(host);
    await page.getByRole('button', { name: 'Settings' }).click();
    const autostart = page.getByRole('switch', { name: 'Start with Windows' });
    await expect.poll(() => autostart.getAttribute('aria-disabled')).toBe(null);
    let release = host.hold('set_autostart');
    await keyFocus(page, autostart);
    await page.keyboard.press('Space');
    await expect.poll(() => autostart.getAttribute('aria-disabled')).toBe('true');
    await expectFocus(page, autostart);
    release();
    await until(() => host.autostart, 'autostart on');
    await expectFocus(page, autostart);

    release = host.hold('set_settings');
    await keyFocus(page, page.getByRole('radio', { name: 'Keep running in the tray' }));
    await page.keyboard.press('ArrowDown');
    const quit = page.getByRole('radio', { name: 'Quit Corvella' });
    await expect.poll(() => quit.getAttribute('aria-disabled')).toBe('true');
    await expectFocus(page, quit);
    release();
    await until(() => host.settings.closeAction === 'quit', 'close action');
    await expectFocus(page, quit);
  });

  it('stays on Restart as administrator while it runs', async () => {
    const host = new FakeHost(base());
    const release = host.hold('restart_as_admin');
    const { page } = await h.open(host);
    await page.getByRole('button', { name: 'About' }).click();
    const restart = page.getByRole('button', { name: 'Restart as administrator' });
    await keyFocus(page, restart);
    await page.keyboard.press('Enter');
    await expect.poll(() => restart.getAttribute('aria-disabled')).toBe('true');
    await expectFocus(page, restart);
    release();
    await until(() => host.restarts === 1, 'restart');
    await expectFocus(page, restart);
  });

  it('moves from a dismissed toast to the next one, then back to where it came from', async () => {
    const host = new FakeHost(base());
    host.fail('launch', 'The first failure');
    const { page } = await h.open(host);
    await page.getByRole('button', { name: 'Launch Writing' }).click();
    await expect.poll(() => page.locator('.toast').count()).toBe(1);
    host.fail('launch', 'The second failure');
    await page.getByRole('button', { name: 'Launch Research' }).click();
    await expect.poll(() => page.locator('.toast').count()).toBe(2);
    const star = page.getByRole('button', { name: 'Favourite Writing' });
    await keyFocus(page, star);
    await keyFocus(page, page.locator('.toast').nth(0).getByRole('button', { name: 'Dismiss' }));
    await page.keyboard.press('Enter');
    await expectFocus(page, page.locator('.toast', { hasText: 'The second failure' }).getByRole('button', { name: 'Dismiss' }));
    await page.keyboard.press('Enter');
    await expectFocus(page, star);
    await expect.poll(() => page.locator('.toast').count()).toBe(0);
  });
});

describe('the focus is never drawn over', () => {
  it('by the Layout panel, all the way up through a terminal editor at 1100 x 720', async () => {
    const { page } = await h.open(base(), { viewport: { width: 1100, height: 720 } });
    await openDesk(page);
    await page.getByRole('button', { name: /^Terminal \(2 tabs\)/ }).click();
    await keyFocus(page, page.getByRole('button', { name: 'Add tab' }));
    const covered: string[] = [];
    for (let stop = 0; stop < 40; stop++) {
      const cover = await coverOfFocus(page);
      if (cover) covered.push(`stop ${stop}: ${cover}`);
      if (await page.evaluate(() => document.activeElement?.classList.contains('ws-thumb'))) break;
      await page.keyboard.press('Shift+Tab');
    }
    expect(covered).toEqual([]);
  });

  it('by a toast, through the home view at 760 x 520', async () => {
    const host = new FakeHost(base());
    host.fail('launch', 'Could not launch: the desktop is locked');
    const { page } = await h.open(host, { viewport: { width: 760, height: 520 } });
    await page.getByRole('button', { name: 'Launch Writing' }).click();
    await page.locator('.toast-error').waitFor();
    await keyFocus(page, page.getByRole('button', { name: 'Varolin', exact: true }));
    const covered: string[] = [];
    let stops = 0;
    for (; stops < 40; stops++) {
      await page.keyboard.press('Tab');
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const cover = await coverOfFocus(page);
      if (cover === 'no focus') break; // past the last control of the page
      if (cover) covered.push(`stop ${stops}: ${cover}`);
    }
    expect(covered).toEqual([]);
    // Every card's four controls were on the way, and the toast's Dismiss last.
    expect(stops).toBeGreaterThanOrEqual(13);
  });

  it('by a toast, inside the capture dialog at 760 x 520', async () => {
    const host = new FakeHost({ ...base(), capture: twoMonitorCapture() });
    host.fail('save_workspace', 'Could not save workspaces.json: disk full');
    const { page } = await h.open(host, { viewport: { width: 760, height: 520 } });
    await page.locator('.home-head').getByRole('button', { name: 'Capture workspace' }).click();
    const dialog = page.getByRole('dialog', { name: 'Capture workspace' });
    await page.keyboard.type('Evening');
    await page.keyboard.press('Enter');
    await page.locator('.toast-error').waitFor();
    const covered: string[] = [];
    for (let stop = 0; stop < 25; stop++) {
      await page.keyboard.press('Shift+Tab');
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const cover = await coverOfFocus(page);
      if (cover && !cover.endsWith('partly outside the window')) covered.push(`stop ${stop}: ${cover}`);
    }
    expect(await dialog.count()).toBe(1);
    expect(covered).toEqual([]);
  });
});

describe('keys of lists and forms', () => {
  it('moves through a menu with Home and End, and closes it when Tab leaves', async () => {
    const { page } = await h.open(base());
    const more = page.getByRole('button', { name: 'More actions for Writing' });
    await keyFocus(page, more);
    await page.keyboard.press('Enter');
    const menu = page.getByRole('menu');
    await page.keyboard.press('End');
    await expectFocus(page, menu.getByRole('menuitem', { name: 'Delete workspace' }));
    await page.keyboard.press('Home');
    await expectFocus(page, menu.getByRole('menuitem', { name: 'Open' }));
    await page.keyboard.press('Tab');
    await expect.poll(() => menu.count()).toBe(0);
    expect(await more.getAttribute('aria-expanded')).toBe('false');
    expect(await focusedNow(page)).not.toBe('body');
  });

  it('moves through the tabs with Home and End', async () => {
    const { page } = await h.open(base());
    await openDesk(page);
    await keyFocus(page, page.getByRole('tab', { name: 'Applications' }));
    await page.keyboard.press('End');
    await expectFocus(page, page.getByRole('tab', { name: 'Launch', selected: true }));
    await page.keyboard.press('Home');
    await expectFocus(page, page.getByRole('tab', { name: 'Applications', selected: true }));
  });

  it('puts the focus in the first field of an added item', async () => {
    const { page } = await h.open(base());
    await openDesk(page);
    await keyFocus(page, page.getByRole('button', { name: 'Add item' }));
    await page.keyboard.press('Enter');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await expectFocus(page, page.locator('.item-row.open').getByRole('textbox', { name: 'App ID' }));
    expect(await coverOfFocus(page)).toBeNull();
  });

  it('takes a refused Save to the first bad field, in view, and says how many problems are left', async () => {
    const { page, host } = await h.open(base(), { viewport: { width: 1100, height: 720 } });
    await openDesk(page);
    await page.getByRole('button', { name: /^https:\/\/example\.com\/ URL/ }).click();
    await page.getByRole('textbox', { name: 'URL' }).fill('');
    await page.getByRole('button', { name: /^New URL URL/ }).click(); // closed again
    await keyFocus(page, page.getByRole('button', { name: 'Add item' }));
    await page.keyboard.press('Enter');
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter'); // a new, empty File: a second problem
    await page.keyboard.press('Control+s');
    const url = page.getByRole('textbox', { name: 'URL' });
    await expectFocus(page, url);
    expect(await url.getAttribute('aria-invalid')).toBe('true');
    expect(await coverOfFocus(page)).toBeNull();
    await expect.poll(() => page.locator('.ws-status[role="status"]').textContent()).toBe('2 problems to fix');
    expect(host.callsOf('save_workspace')).toHaveLength(0);
  });
});
