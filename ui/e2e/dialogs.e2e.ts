// What Chromium paints: the dialog on top holds the keys, long names stay inside their
// dialog, and an unnamed monitor reads the same everywhere.
import type { Locator } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { LEFT, RIGHT, TWO_MONITORS, app, folder, workspace } from '../fakehost/fixtures.ts';
import { harnessPerFile } from './harness.ts';

const h = harnessPerFile();

const desk = (name = 'Desk') => workspace('desk', name, [app('C:\\a\\alpha.exe', LEFT.id, 0), folder('C:\\Right', RIGHT.id, 1)]);

/** Whether the element at the middle of the locator's box belongs to it: nothing covers it. */
const onTop = (target: Locator) =>
  target.evaluate((el) => {
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return hit !== null && el.contains(hit);
  });
const focusIn = (target: Locator) => target.evaluate((el) => el.contains(document.activeElement));

describe('stacked dialogs', () => {
  it('gives the keys to a tray capture drawn over a question, then back to the question', async () => {
    const { page, host } = await h.open({ workspaces: [desk()], monitors: TWO_MONITORS });
    await page.getByRole('article', { name: 'Desk', exact: true }).click();
    await page.getByRole('switch', { name: 'Include alpha.exe in launch' }).click();
    await page.getByRole('button', { name: 'Settings' }).click();
    const question = page.getByRole('alertdialog', { name: 'Discard unsaved changes?' });
    await question.waitFor();

    host.emit('open-capture');
    const capture = page.getByRole('dialog', { name: 'Capture workspace' });
    await capture.waitFor();
    await expect.poll(() => onTop(capture)).toBe(true);
    expect(await onTop(question)).toBe(false);
    await expect.poll(() => focusIn(capture)).toBe(true);
    await page.keyboard.type('Evening');
    expect(await capture.getByRole('textbox', { name: 'Name' }).inputValue()).toBe('Evening');
    for (let i = 0; i < 12; i++) {
      await page.keyboard.press('Tab');
      expect(await focusIn(capture)).toBe(true);
    }

    await page.keyboard.press('Escape'); // cancels the capture, not the question
    await capture.waitFor({ state: 'detached' });
    expect(await onTop(question)).toBe(true);
    await expect.poll(() => focusIn(question)).toBe(true);
    await page.keyboard.press('Tab');
    expect(await focusIn(question)).toBe(true);
    await page.keyboard.press('Escape');
    await question.waitFor({ state: 'detached' });
    expect(await page.getByRole('heading', { name: 'Items (2)' }).count()).toBe(1);
  });
});

describe('looks', () => {
  it('keeps a 60-letter name without spaces inside the narrow question', async () => {
    const name = 'W'.repeat(60);
    const { page } = await h.open({ workspaces: [desk(name)], monitors: TWO_MONITORS });
    await page.getByRole('button', { name: 'More actions' }).click();
    await page.getByRole('menuitem', { name: 'Delete workspace' }).click();
    const question = page.getByRole('alertdialog', { name: `Delete "${name}"?` });
    await question.waitFor();
    const size = await question.evaluate((el) => ({
      width: el.getBoundingClientRect().width,
      overflow: [...el.querySelectorAll('*')].some((c) => c.scrollWidth > c.clientWidth + 1),
    }));
    expect(size.width).toBeLessThanOrEqual(420);
    expect(size.overflow).toBe(false);
  });

  it('names an unnamed monitor "Display k" in the groups, the rows, the placement and the preview', async () => {
    const { page } = await h.open({ workspaces: [desk()], monitors: TWO_MONITORS });
    await page.getByRole('article', { name: 'Desk', exact: true }).click();
    await page.getByRole('region', { name: 'Display 2' }).waitFor();
    const row = page.locator('.item-row', { hasText: 'C:\\Right' });
    expect(await row.locator('.item-meta').textContent()).toBe('Folder on Display 2');
    await row.locator('.item-head').click();
    expect(await page.getByLabel('Placement').locator('dd').first().textContent()).toBe('Display 2');
    const labels = await page.locator('.layout-panel g.monitor text').allTextContents();
    expect(labels).toEqual(['DELL U2720Q', 'Display 2']);
  });
});
