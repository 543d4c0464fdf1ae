import { describe, expect, it } from 'vitest';
import { FakeHost, REFUSAL, slugify, uniqueWorkspaceId } from './fakeHost.ts';
import { app, workspace } from './fixtures.ts';

describe('workspace ids', () => {
  const cases: { name: string; ids: string[]; slug: string; id: string }[] = [
    { name: 'My Work Space!', ids: [], slug: 'my-work-space', id: 'my-work-space' },
    { name: '  --Dev--  ', ids: [], slug: 'dev', id: 'dev' },
    { name: 'my_space', ids: [], slug: 'my-space', id: 'my-space' },
    { name: 'Ärger 2', ids: [], slug: 'ärger-2', id: 'ärger-2' },
    { name: '!!!', ids: [], slug: '', id: 'workspace' },
    { name: '!!!', ids: ['workspace'], slug: '', id: 'workspace-2' },
    { name: 'Dev', ids: ['dev', 'dev-2'], slug: 'dev', id: 'dev-3' },
    { name: 'Dev', ids: ['dev', 'dev-3'], slug: 'dev', id: 'dev-2' },
    { name: 'dev 2', ids: ['dev-2'], slug: 'dev-2', id: 'dev-2-2' },
    { name: 'Dev', ids: ['Dev'], slug: 'dev', id: 'dev' },
  ];
  for (const c of cases) {
    it(`${c.name} against [${c.ids}]`, () => {
      expect(slugify(c.name)).toBe(c.slug);
      expect(uniqueWorkspaceId(c.name, c.ids.map((id) => ({ id })))).toBe(c.id);
    });
  }
});

describe('FakeHost commands', () => {
  it('replaces in place, appends unknown ids, and stores the compact form', async () => {
    const host = new FakeHost({ workspaces: [workspace('a', 'A'), workspace('b', 'B')] });
    await host.invoke('save_workspace', { workspace: { ...workspace('a', 'A2'), description: '', favorite: false, icon: null } });
    const added = await host.invoke('save_workspace', {
      workspace: { ...workspace('', 'A2'), launch: { order: 'oneByOne', delaySeconds: 45, cleanLaunch: false } },
    });
    expect(host.workspaces.map((w) => w.id)).toEqual(['a', 'b', 'a2']);
    expect(Object.keys(host.workspaces[0])).toEqual(['id', 'name', 'monitors', 'items']);
    expect(added).toMatchObject({ id: 'a2', launch: { order: 'oneByOne', delaySeconds: 30, cleanLaunch: false } });
  });

  it('answers failures as the native texts', async () => {
    const host = new FakeHost({ savesAllowed: false, workspaces: [workspace('a', 'A', [app('x')])] });
    const cases: [string, Record<string, unknown>, string][] = [
      ['Launch', { id: 'a' }, 'Command Launch not found'],
      ['launch', {}, 'invalid args `id` for command `launch`: command launch missing required key id'],
      ['launch', { id: 5 }, 'invalid args `id` for command `launch`: invalid type: integer `5`, expected a string'],
      ['launch', { id: 'zz' }, "Workspace 'zz' not found"],
      ['update_from_screen', { id: 'a' }, REFUSAL],
      ['delete_workspace', { id: 'a' }, REFUSAL],
      ['set_autostart', { enabled: 'true' }, 'invalid args `enabled` for command `set_autostart`: invalid type: string "true", expected a boolean'],
    ];
    for (const [command, args, message] of cases) {
      await expect(host.invoke(command, args), command).rejects.toBe(message);
    }
    expect(await host.invoke('list_workspaces', {})).toHaveLength(1);
  });

  it('answers the start-up capture once', async () => {
    const host = new FakeHost({ startupCapture: true });
    expect([await host.invoke('take_startup_capture', {}), await host.invoke('take_startup_capture', {})]).toEqual([true, false]);
  });
});
