import { describe, expect, it } from 'vitest';
import { FakeHost } from '../fakehost/fakeHost.ts';
import { LEFT, RIGHT, twoMonitorCapture } from '../src/model/captureFixture.ts';
import type { Workspace } from '../src/model/records.ts';
import { harnessPerFile, until } from './harness.ts';

const h = harnessPerFile();

const existing: Workspace = { id: 'work', name: 'Work', monitors: [LEFT], items: [] };

async function openCapture(host: FakeHost) {
  const { page } = await h.open(host);
  await until(() => host.callsOf('list_monitors').length === 1, 'start-up');
  await page.getByRole('button', { name: 'Capture workspace' }).first().click();
  const dialog = page.getByRole('dialog', { name: 'Capture workspace' });
  await dialog.waitFor();
  return { page, dialog };
}

describe('capture', () => {
  it('captures two monitors, keeps what was picked under its name and lands on the new workspace', async () => {
    const host = new FakeHost({ workspaces: [existing], monitors: [LEFT, RIGHT], capture: twoMonitorCapture() });
    const { page, dialog } = await openCapture(host);

    // The name field has the focus at once; a taken name is refused.
    await page.keyboard.type('work');
    await page.keyboard.press('Enter');
    await expect.poll(() => dialog.getByRole('alert').textContent()).toBe('Another workspace already has this name');
    expect(host.callsOf('save_workspace')).toHaveLength(0);

    expect(await dialog.getByRole('region').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')))).toEqual(
      ['Dell U2720Q', 'LG UltraFine', 'Other display'],
    );
    await dialog.getByRole('checkbox', { name: 'Select all on Other display' }).uncheck();
    await dialog.getByRole('checkbox', { name: 'cmd in C:\\Projects' }).uncheck();
    await dialog.getByRole('textbox', { name: 'Terminal (2 tabs) tab 1 command' }).fill('git status');
    await expect.poll(() => dialog.getByText('4 of 6 selected').count()).toBe(1);

    await dialog.getByRole('textbox', { name: 'Name' }).fill('Dev');
    await page.keyboard.press('Enter');
    await until(() => host.workspaces.length === 2, 'the saved workspace');
    await dialog.waitFor({ state: 'detached' });

    const stored = host.workspaces.find((w) => w.id === 'dev')!;
    expect(stored.name).toBe('Dev');
    expect(stored.monitors.map((m) => m.id)).toEqual([LEFT.id, RIGHT.id]);
    // Grouped by monitor (left first), the commands as typed, the unpicked left out.
    expect(stored.items.map((i) => i.type)).toEqual(['folder', 'folder', 'terminal', 'app']);
    expect(stored.items[2]).toMatchObject({ tabs: [{ command: 'git status' }, { command: '' }] });

    await expect.poll(() => page.locator('.toast-success').last().textContent()).toContain('Saved "Dev" with 4 items');
    await expect.poll(() => page.getByRole('heading', { name: 'Varolin', level: 1 }).count()).toBe(0);
    await expect.poll(() => page.getByRole('main').textContent()).toContain('Dev');
  });

  it('closes after saving even when the monitor list that follows fails', async () => {
    const host = new FakeHost({ monitors: [LEFT, RIGHT], capture: twoMonitorCapture() });
    const { page, dialog } = await openCapture(host);
    host.fail('list_monitors', 'Could not read the monitors (os error 31)');
    await dialog.getByRole('textbox', { name: 'Name' }).fill('Dev');
    await dialog.getByRole('button', { name: 'Save workspace' }).click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(() => page.locator('.toast-error').textContent()).toContain('os error 31');
    expect(host.callsOf('save_workspace')).toHaveLength(1);
    expect(host.workspaces).toHaveLength(1);
  });

  it('keeps the dialog and its entries when the save fails', async () => {
    const host = new FakeHost({ monitors: [LEFT, RIGHT], capture: twoMonitorCapture() });
    const { page, dialog } = await openCapture(host);
    host.fail('save_workspace', 'Access is denied. (os error 5)', 1);
    await dialog.getByRole('textbox', { name: 'Name' }).fill('Dev');
    await dialog.getByRole('button', { name: 'Save workspace' }).click();
    await expect.poll(() => page.locator('.toast-error').textContent()).toContain('os error 5');
    expect(await dialog.getByRole('textbox', { name: 'Name' }).inputValue()).toBe('Dev');
    await dialog.getByRole('button', { name: 'Save workspace' }).click();
    await until(() => host.workspaces.length === 1, 'the second attempt');
  });

  it('replaces an open dialog with the capture from the tray, but not on Ctrl+N', async () => {
    const host = new FakeHost({ monitors: [LEFT, RIGHT], capture: twoMonitorCapture() });
    const { page, dialog } = await openCapture(host);
    await dialog.getByRole('textbox', { name: 'Name' }).fill('half typed');
    await page.keyboard.press('Control+n');
    // Messages on the bridge keep their order: a capture sent for Ctrl+N would arrive
    // before this restart request.
    await dialog.getByRole('button', { name: 'Restart as administrator' }).click();
    await until(() => host.callsOf('restart_as_admin').length === 1, 'restart request');
    expect(host.callsOf('capture')).toHaveLength(1);
    host.emit('open-capture');
    await until(() => host.callsOf('capture').length === 2, 'the tray capture');
    await expect.poll(() => dialog.getByRole('textbox', { name: 'Name' }).inputValue()).toBe('');
    expect(host.callsOf('capture')).toHaveLength(2);
  });
});
