import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { LEFT, RIGHT, TWO_MONITORS, app, workspace } from '../fakehost/fixtures.ts';
import type { Workspace } from '../src/model/records.ts';
import { monitorRect } from '../src/model/records.ts';
import { harnessPerFile, until } from './harness.ts';

const h = harnessPerFile();

// Notepad on the left monitor, a calculator maximized on the right one.
function desk(): Workspace {
  const calc = app('C:\\Tools\\calc.exe', RIGHT.id, 1, monitorRect(0, 0, 1280, 1024));
  calc.placement.state = 'maximized';
  return workspace('desk', 'Desk', [app('C:\\Windows\\notepad.exe', LEFT.id, 0, monitorRect(100, 100, 1200, 800)), calc]);
}

async function openLayout(page: Page) {
  await page.getByRole('article', { name: 'Desk' }).click();
  await page.getByRole('tab', { name: 'Layout' }).click();
  await page.getByRole('application', { name: 'Layout editor' }).waitFor();
}

/** Screen point of a desktop point, through the drawing's own transformation. */
function screenPoint(page: Page, x: number, y: number) {
  return page.evaluate(
    ([dx, dy]) => {
      const svg = document.querySelector('svg.preview.editing') as SVGSVGElement;
      const p = new DOMPoint(dx, dy).matrixTransform(svg.getScreenCTM()!);
      return { x: p.x, y: p.y };
    },
    [x, y],
  );
}

async function dragDesktop(page: Page, from: { x: number; y: number }, to: { x: number; y: number }) {
  const a = await screenPoint(page, from.x, from.y);
  const b = await screenPoint(page, to.x, to.y);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await page.mouse.up();
}

const field = (page: Page, name: string) => page.getByRole('textbox', { name, exact: true });

describe('layout editor', () => {
  it('drags a window onto the second monitor, re-homes it, and saves that', async () => {
    const { page, host } = await h.open({ workspaces: [desk()], monitors: TWO_MONITORS });
    await openLayout(page);
    // Press inside Notepad (absolute 300,300) and move it 1500 px right: its centre
    // (700 + 1500) lies on the right monitor, which starts at x 1920.
    await dragDesktop(page, { x: 300, y: 300 }, { x: 1800, y: 300 });
    await expect.poll(() => page.getByRole('combobox', { name: 'Monitor' }).inputValue()).toBe(RIGHT.id);
    const x = Number(await field(page, 'X').inputValue());
    expect(Math.abs(x - (100 + 1500 - 1920))).toBeLessThanOrEqual(3);
    await page.keyboard.press('Control+s');
    await until(() => host.callsOf('save_workspace').length === 1, 'save');
    const saved = host.workspaces[0].items.find((i) => i.type === 'app' && i.exe.endsWith('notepad.exe'))!;
    expect(saved.placement.monitor).toBe(RIGHT.id);
    expect(saved.placement.rect.slice(2)).toEqual([1200, 800]);
  });

  it('stops a resize by the corner at 200 x 120', async () => {
    const { page } = await h.open({ workspaces: [desk()], monitors: TWO_MONITORS });
    await openLayout(page);
    const handle = page.locator('g.window[data-window="0"] .handle');
    const box = (await handle.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x - 400, box.y - 300, { steps: 6 });
    await page.mouse.up();
    await expect.poll(() => field(page, 'Width').inputValue()).toBe('200');
    expect(await field(page, 'Height').inputValue()).toBe('120');
    expect([await field(page, 'X').inputValue(), await field(page, 'Y').inputValue()]).toEqual(['100', '100']);
  });

  it('zooms with Ctrl+wheel from 100% to 400% and no further', async () => {
    const { page } = await h.open({ workspaces: [desk()], monitors: TWO_MONITORS });
    await openLayout(page);
    const level = page.getByRole('status', { name: 'Zoom' });
    const box = (await page.locator('.layout-scroll').boundingBox())!;
    await page.mouse.move(box.x + 20, box.y + 20);
    await page.keyboard.down('Control');
    await page.mouse.wheel(0, -100);
    await expect.poll(() => level.textContent()).toBe('125%');
    for (let i = 0; i < 14; i++) await page.mouse.wheel(0, -100);
    await expect.poll(() => level.textContent()).toBe('400%');
    expect(await page.getByRole('button', { name: 'Zoom in' }).isDisabled()).toBe(true);
    await page.mouse.wheel(0, 100);
    await page.keyboard.up('Control');
    await expect.poll(() => level.textContent()).toBe('375%');
    await page.getByRole('button', { name: 'Fit' }).click();
    await expect.poll(() => level.textContent()).toBe('100%');
  });

  it('nudges the selected window with the arrows, but not a maximized one', async () => {
    const { page } = await h.open({ workspaces: [desk()], monitors: TWO_MONITORS });
    await openLayout(page);
    await page.getByRole('button', { name: 'notepad.exe', exact: true }).click();
    await page.getByRole('application', { name: 'Layout editor' }).focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowDown');
    await expect.poll(() => field(page, 'X').inputValue()).toBe('110');
    expect(await field(page, 'Y').inputValue()).toBe('101');

    await page.getByRole('button', { name: 'calc.exe', exact: true }).click();
    expect(await field(page, 'X').isDisabled()).toBe(true);
    await page.getByRole('application', { name: 'Layout editor' }).focus();
    await page.keyboard.press('ArrowRight');
    expect(await field(page, 'X').inputValue()).toBe('0');
    await page.getByRole('radio', { name: 'Window' }).check();
    await field(page, 'Width').fill('150');
    await page.keyboard.press('Enter');
    await expect.poll(() => field(page, 'Width').inputValue()).toBe('200');
    await field(page, 'X').fill('abc');
    await page.keyboard.press('Enter');
    expect(await field(page, 'X').inputValue()).toBe('0');
  });

  it('opens the display settings', async () => {
    const { page, host } = await h.open({ workspaces: [desk()], monitors: TWO_MONITORS });
    await openLayout(page);
    await page.getByRole('button', { name: 'Open display settings' }).click();
    await until(() => host.displaySettingsOpened === 1, 'display settings');
  });
});
