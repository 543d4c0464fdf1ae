import { describe, expect, it } from 'vitest';
import { FakeHost } from '../fakehost/fakeHost.ts';
import { sampleWorkspaces, TWO_MONITORS } from '../fakehost/fixtures.ts';
import { harnessPerFile, until } from './harness.ts';

const h = harnessPerFile();

const base = () => ({ workspaces: sampleWorkspaces(), monitors: TWO_MONITORS });

describe('start-up', () => {
  it('loads once over the bridge, drops the token from the address and shows the version line', async () => {
    const { page, host } = await h.open(base());
    await expect.poll(() => page.locator('.version-line').textContent()).toBe('v0.1.0 · abc1234');
    await until(() => host.callsOf('list_monitors').length === 1, 'list_monitors');
    expect(new URL(page.url()).hash).toBe('');
    for (const command of ['app_info', 'list_workspaces', 'list_monitors', 'take_startup_capture']) {
      expect(host.callsOf(command), command).toHaveLength(1);
    }
  });

  it('starts the one start-up capture when the program was started for it', async () => {
    const { host } = await h.open({ ...base(), startupCapture: true });
    await until(() => host.callsOf('capture').length === 1, 'capture');
    expect(host.callsOf('take_startup_capture')).toHaveLength(1);
  });

  it('shows the error of a failed list as a toast', async () => {
    const host = new FakeHost(base());
    host.fail('list_workspaces', 'Could not read the list');
    const { page } = await h.open(host);
    await expect.poll(() => page.locator('.toast-error').textContent()).toContain('Could not read the list');
    expect(host.callsOf('list_monitors')).toHaveLength(0);
  });

  it('is refused by the bridge with a wrong token, and says so over the whole page', async () => {
    const { page, host } = await h.open(base(), { url: `${h.server.origin}/#${'0'.repeat(64)}` });
    await page.getByRole('alert', { name: 'This window is not connected to Corvella' }).waitFor();
    expect(host.calls).toHaveLength(0);
    await expect.poll(() => page.locator('.version-line').count()).toBe(0);
  });

  it('captures on Ctrl+N and on the open-capture event, which replaces a capture shown', async () => {
    const { page, host } = await h.open(base());
    await until(() => host.callsOf('list_monitors').length === 1, 'start-up');
    await page.keyboard.press('Control+n');
    await until(() => host.callsOf('capture').length === 1, 'capture from Ctrl+N');
    host.emit('open-capture');
    await until(() => host.callsOf('capture').length === 2, 'capture from the event');
  });
});

describe('keys', () => {
  it('keeps Ctrl+S and Ctrl+N from the browser on every view', async () => {
    const { page } = await h.open(base());
    await page.evaluate(() => {
      (window as unknown as { seen: string[] }).seen = [];
      window.addEventListener('keydown', (e) => {
        if (e.ctrlKey) (window as unknown as { seen: string[] }).seen.push(`${e.key}:${e.defaultPrevented}`);
      });
    });
    for (const entry of ['Settings', 'About', 'Varolin']) {
      await page.getByRole('button', { name: entry, exact: true }).click();
      await page.keyboard.press('Control+s');
    }
    await page.keyboard.press('Control+Shift+S');
    const seen = await page.evaluate(() => (window as unknown as { seen: string[] }).seen);
    expect(seen.filter((s) => s.toLowerCase() === 's:true')).toHaveLength(3);
    expect(seen).toContain('S:false');
  });

  it('takes Ctrl+S and Ctrl+N also while a card\'s own buttons have the focus', async () => {
    const { page, host } = await h.open(base());
    const card = page.getByRole('article', { name: 'Writing' });
    await card.getByRole('button', { name: 'Favourite' }).focus();
    const defaultPrevented = await page.evaluate(() => {
      const e = new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true, cancelable: true });
      document.activeElement!.dispatchEvent(e);
      return e.defaultPrevented;
    });
    expect(defaultPrevented).toBe(true);
    await card.getByRole('button', { name: 'Launch' }).focus();
    await page.keyboard.press('Control+n');
    await until(() => host.callsOf('capture').length === 1, 'capture from Ctrl+N');
  });
});

describe('navigation', () => {
  it('marks the current entry and moves between home, settings and about', async () => {
    const { page } = await h.open(base());
    const nav = page.getByRole('navigation', { name: 'Pages' });
    const current = () => nav.locator('[aria-current="page"]').textContent();
    await expect.poll(current).toBe('Varolin');
    await nav.getByRole('button', { name: 'Settings' }).click();
    await expect.poll(current).toBe('Settings');
    await expect.poll(() => page.getByRole('heading', { level: 1 }).textContent()).toBe('Settings');
    await nav.getByRole('button', { name: 'About' }).click();
    await expect.poll(() => page.getByRole('heading', { level: 1 }).textContent()).toBe('About');
    await nav.getByRole('button', { name: 'Varolin' }).click();
    await expect.poll(current).toBe('Varolin');
  });
});

describe('settings', () => {
  it('switches start with Windows and the close action in the host', async () => {
    const { page, host } = await h.open(base());
    await page.getByRole('button', { name: 'Settings' }).click();
    const autostart = page.getByRole('switch', { name: 'Start with Windows' });
    await expect.poll(() => autostart.isEnabled()).toBe(true);
    await autostart.click();
    await until(() => host.autostart, 'autostart on');
    await page.getByRole('radio', { name: 'Quit Corvella' }).check();
    await until(() => host.settings.closeAction === 'quit', 'close action quit');
    expect(host.callsOf('set_settings')[0].args).toEqual({ settings: { closeAction: 'quit' } });
  });

  it('puts a switch back and shows the error when its call fails', async () => {
    const { page, host } = await h.open(base());
    host.fail('set_autostart', 'The registry said no');
    await page.getByRole('button', { name: 'Settings' }).click();
    const autostart = page.getByRole('switch', { name: 'Start with Windows' });
    await expect.poll(() => autostart.isEnabled()).toBe(true);
    await autostart.click();
    await expect.poll(() => page.locator('.toast-error').textContent()).toContain('The registry said no');
    await expect.poll(() => autostart.isChecked()).toBe(false);
    expect(host.autostart).toBe(false);
  });
});

describe('about', () => {
  it('shows the build and restarts as administrator when not elevated', async () => {
    const { page, host } = await h.open(base());
    await page.getByRole('button', { name: 'About' }).click();
    await expect.poll(() => page.locator('.about-text').textContent()).toContain('Build abc1234');
    await expect.poll(() => page.locator('.about-text').textContent()).toContain('Running as a standard user');
    await page.getByRole('button', { name: 'Restart as administrator' }).click();
    await until(() => host.restarts === 1, 'restart');
  });

  it('has no restart button and no version line when app_info fails', async () => {
    const host = new FakeHost(base());
    host.fail('app_info', 'no');
    const { page } = await h.open(host);
    await page.getByRole('button', { name: 'About' }).click();
    await expect.poll(() => page.locator('.about-text').textContent()).toBe('Corvella');
    expect(await page.getByRole('button', { name: 'Restart as administrator' }).count()).toBe(0);
    expect(await page.locator('.version-line').count()).toBe(0);
    expect(await page.locator('.toast').count()).toBe(0);
  });
});

describe('theme', () => {
  const bodyBackground = (page: import('playwright-core').Page) =>
    page.evaluate(() => getComputedStyle(document.body).backgroundColor);

  it('follows the system colour scheme', async () => {
    const light = await h.open(base(), { colorScheme: 'light' });
    expect(await bodyBackground(light.page)).toBe('rgb(232, 238, 247)');
    const dark = await h.open(base(), { colorScheme: 'dark' });
    expect(await bodyBackground(dark.page)).toBe('rgb(10, 18, 32)');
  });

  it('runs every animation in 1 ms when the system reduces motion', async () => {
    const host = new FakeHost(base());
    host.fail('list_workspaces', 'boom');
    const { page } = await h.open(host, { reducedMotion: 'reduce' });
    const toast = page.locator('.toast').first();
    await toast.waitFor();
    const timing = await toast.evaluate((el) => {
      const s = getComputedStyle(el);
      return [s.animationDuration, s.transitionDuration];
    });
    expect(timing).toEqual(['0.001s', '0.001s']);
  });
});
