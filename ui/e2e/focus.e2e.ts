// The keyboard's view of the page: where the focus goes after each action, that it is never
// drawn under something else, and that it can be seen.
import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { everyKind, sampleWorkspaces, TWO_MONITORS, workspace } from '../fakehost/fixtures.ts';
import { focusPixels } from './focusLook.ts';
import { harnessPerFile } from './harness.ts';

const h = harnessPerFile();

const desk = () => workspace('desk', 'Morning desk', everyKind());
const base = () => ({ workspaces: [desk(), ...sampleWorkspaces()], monitors: TWO_MONITORS });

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
