import { describe, expect, it } from 'vitest';
import type { FakeHost } from '../fakehost/fakeHost.ts';
import { sampleWorkspaces, TWO_MONITORS } from '../fakehost/fixtures.ts';
import { harnessPerFile, until } from './harness.ts';

const h = harnessPerFile();

const base = () => ({ workspaces: sampleWorkspaces(), monitors: TWO_MONITORS });
const stored = (host: FakeHost, id: string) => host.workspaces.find((w) => w.id === id)!;

describe('item editor', () => {
  it('takes the program the host picker answers, with the "Programs" filter, and saves it', async () => {
    const { page, host } = await h.open({ ...base(), pick: 'C:\\Tools\\editor.exe' });
    await page.getByRole('article', { name: 'Writing' }).click();
    await page.getByRole('button', { name: /notepad\.exe/, expanded: false }).click();
    await page.getByRole('button', { name: 'Browse for program' }).click();
    const program = page.getByRole('textbox', { name: 'Program' });
    await expect.poll(() => program.inputValue()).toBe('C:\\Tools\\editor.exe');
    expect(host.picks).toEqual([{ folder: false, filters: [{ name: 'Programs', extensions: ['exe'] }] }]);
    expect(host.callsOf('save_workspace')).toHaveLength(0); // item edits wait for Save

    host.pickAnswer = null; // a cancel changes nothing
    await page.getByRole('button', { name: 'Browse for program' }).click();
    await until(() => host.picks.length === 2, 'second pick');
    expect(await program.inputValue()).toBe('C:\\Tools\\editor.exe');

    await page.keyboard.press('Control+s');
    await until(() => stored(host, 'writing').items.some((i) => i.type === 'app' && i.exe === 'C:\\Tools\\editor.exe'), 'saved exe');
  });
});

describe('launch settings', () => {
  it('commits the delay on blur, Enter and a spinner step, rounded and held to 30', async () => {
    const { page, host } = await h.open(base());
    await page.getByRole('article', { name: 'Writing' }).click();
    await page.getByRole('tab', { name: 'Launch' }).click();
    const delay = page.getByRole('spinbutton', { name: 'Delay between apps (seconds)' });
    expect(await delay.isDisabled()).toBe(true);
    await page.getByRole('radio', { name: 'One by one' }).click(); // shown once stored
    await until(() => stored(host, 'writing').launch?.order === 'oneByOne', 'order saved');
    await expect.poll(() => delay.isEnabled()).toBe(true);
    const saves = () => host.callsOf('save_workspace').length;
    const before = saves();

    await delay.click();
    await page.keyboard.press('Control+a');
    await page.keyboard.type('2.');
    expect(saves()).toBe(before); // typing is not a save, and "2." is never 0
    await page.keyboard.press('Tab');
    await until(() => stored(host, 'writing').launch?.delaySeconds === 2, 'delay 2');

    await delay.click();
    await page.keyboard.press('Control+a');
    await page.keyboard.type('45');
    await page.keyboard.press('Enter');
    await until(() => stored(host, 'writing').launch?.delaySeconds === 30, 'delay 30');
    await expect.poll(() => delay.inputValue()).toBe('30');

    await page.keyboard.press('Control+a');
    await page.keyboard.type('2.5');
    await page.keyboard.press('Tab');
    await until(() => stored(host, 'writing').launch?.delaySeconds === 3, 'delay 3');

    await delay.click();
    await page.keyboard.press('ArrowUp');
    await until(() => stored(host, 'writing').launch?.delaySeconds === 4, 'delay 4');
    await page.keyboard.press('Tab');
    expect(saves()).toBe(before + 4);
  });
});

describe('icon picker', () => {
  it('chooses an icon with the keys, saves it and the card shows it', async () => {
    const { page, host } = await h.open(base());
    await page.getByRole('article', { name: 'Writing' }).click();
    await page.getByRole('button', { name: 'Change icon' }).click();
    const picker = page.getByRole('dialog', { name: 'Workspace icon' });
    await picker.waitFor();
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Layout preview');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowRight');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Rocket');
    await page.keyboard.press('Enter');
    await until(() => stored(host, 'writing').icon === 'rocket', 'icon saved');
    await picker.waitFor({ state: 'detached' });
    await page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Varolin' }).click();
    await page.getByRole('article', { name: 'Writing' }).locator('.workspace-icon-tile[data-icon="rocket"]').waitFor();
  });
});
