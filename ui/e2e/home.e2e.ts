import { describe, expect, it } from 'vitest';
import { FakeHost } from '../fakehost/fakeHost.ts';
import { sampleWorkspaces, TWO_MONITORS, workspace } from '../fakehost/fixtures.ts';
import { harnessPerFile, until } from './harness.ts';

const h = harnessPerFile();

const base = () => ({ workspaces: sampleWorkspaces(), monitors: TWO_MONITORS });

async function cardNames(page: import('playwright-core').Page) {
  return page.getByRole('article').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
}

describe('home', () => {
  it('shows the empty state with "Capture now" when there are no workspaces', async () => {
    const { page, host } = await h.open({ monitors: TWO_MONITORS });
    await page.getByRole('heading', { name: 'Capture your first workspace' }).waitFor();
    await page.getByRole('button', { name: 'Capture now' }).click();
    await until(() => host.callsOf('capture').length === 1, 'capture');
  });

  it('puts favourites first and moves a card when its star is clicked', async () => {
    const { page, host } = await h.open({
      ...base(),
      workspaces: [...sampleWorkspaces(), workspace('alpha', 'Alpha')],
    });
    await expect.poll(() => cardNames(page)).toEqual(['Research', 'Alpha', 'Writing']);
    const star = page.getByRole('article', { name: 'Writing' }).getByRole('button', { name: 'Favourite' });
    expect(await star.getAttribute('aria-pressed')).toBe('false');
    await star.click();
    await expect.poll(() => cardNames(page)).toEqual(['Research', 'Writing', 'Alpha']);
    expect(host.workspaces.find((w) => w.id === 'writing')?.favorite).toBe(true);
    expect(host.callsOf('save_workspace')).toHaveLength(1);
    // The click did not open the workspace.
    expect(await page.getByRole('heading', { name: 'Varolin', level: 1 }).count()).toBe(1);
    // A set star keeps its star colour under the pointer; an unset one takes the text colour.
    const colour = (name: string) =>
      page.getByRole('article', { name }).getByRole('button', { name: 'Favourite' }).evaluate((el) => getComputedStyle(el).color);
    const starColour = await colour('Research');
    await star.hover();
    await expect.poll(() => colour('Writing')).toBe(starColour);
    const unset = page.getByRole('article', { name: 'Alpha' }).getByRole('button', { name: 'Favourite' });
    await unset.hover();
    await expect.poll(() => colour('Alpha')).not.toBe(starColour);
  });

  it('launches from a card: running state, then the summary toast', async () => {
    const host = new FakeHost({
      ...base(),
      launch: (w) => ({ placed: w.items.length, launched: 1, skipped: [], failed: [], monitorNotes: ['ignored'] }),
    });
    const release = host.hold('launch');
    const { page } = await h.open(host);
    const launch = page.getByRole('article', { name: 'Writing' }).getByRole('button', { name: /^Launch/ });
    await launch.click();
    await expect.poll(() => launch.textContent()).toBe('Launching');
    expect(await launch.isDisabled()).toBe(true);
    // Another card is not held up by this launch.
    expect(await page.getByRole('article', { name: 'Research' }).getByRole('button', { name: 'Launch' }).isEnabled()).toBe(true);
    release();
    await expect.poll(() => page.locator('.toast-success').textContent()).toContain('Launched Writing: 2 placed, 1 launched');
    await expect.poll(() => launch.textContent()).toBe('Launch');
    expect(host.callsOf('launch')).toEqual([{ command: 'launch', args: { id: 'writing' } }]);
  });

  it('shows the first problem of a launch as an error toast', async () => {
    const { page } = await h.open({
      ...base(),
      launch: () => ({ placed: 0, launched: 0, skipped: [], failed: ['notepad.exe: file not found'], monitorNotes: [] }),
    });
    await page.getByRole('article', { name: 'Writing' }).getByRole('button', { name: 'Launch' }).click();
    await expect.poll(() => page.locator('.toast-error').textContent()).toContain(
      'Writing: 1 problem. notepad.exe: file not found',
    );
  });

  it('opens a workspace from its card and from its actions menu', async () => {
    const { page } = await h.open(base());
    await page.getByRole('article', { name: 'Research' }).click();
    await expect.poll(() => page.getByRole('heading', { name: 'Varolin', level: 1 }).count()).toBe(0);
    await page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Varolin' }).click();
    const card = page.getByRole('article', { name: 'Writing' });
    await card.getByRole('button', { name: 'More actions' }).click();
    await page.getByRole('menu', { name: 'Workspace actions' }).getByRole('menuitem', { name: 'Open' }).click();
    await expect.poll(() => page.getByRole('main').textContent()).toContain('Writing');
    expect(await page.getByRole('heading', { name: 'Varolin', level: 1 }).count()).toBe(0);
  });

  it('deletes a workspace from its actions menu after the confirmation', async () => {
    const { page, host } = await h.open(base());
    const card = page.getByRole('article', { name: 'Writing' });
    await card.getByRole('button', { name: 'More actions' }).click();
    await page.getByRole('menuitem', { name: 'Delete workspace' }).click();
    await page.getByRole('alertdialog', { name: 'Delete "Writing"?' }).getByRole('button', { name: 'Delete' }).click();
    await expect.poll(() => cardNames(page)).toEqual(['Research']);
    expect(host.workspaces.map((w) => w.id)).toEqual(['research']);
  });

  it('dashes a recorded monitor on the card picture once it is known not to be connected', async () => {
    const { page, host } = await h.open({ ...base(), monitors: [TWO_MONITORS[0]] });
    await until(() => host.callsOf('list_monitors').length === 1, 'monitor list');
    const picture = page.getByRole('article', { name: 'Writing' }).locator('svg.preview.compact');
    await expect.poll(() => picture.locator('.monitor.disconnected').count()).toBe(1);
    expect(await picture.locator('.monitor.disconnected').getAttribute('data-monitor')).toBe(TWO_MONITORS[1].id);
    expect(await picture.locator('g.window').count()).toBe(2);
  });
});
