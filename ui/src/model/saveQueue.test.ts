import { describe, expect, it } from 'vitest';
import { FakeHost } from '../../fakehost/fakeHost.ts';
import { app, workspace } from '../../fakehost/fixtures.ts';
import { CommandClient } from './commandClient.ts';
import type { Workspace } from './records.ts';
import { monitorRect } from './records.ts';
import { SaveQueue } from './saveQueue.ts';

// The queue over the fake host, the way UiRoot wires it (guardedCall: failures become null).
function setup(list: Workspace[]) {
  const host = new FakeHost({ workspaces: list });
  const client = new CommandClient(host);
  const page = { list: structuredClone(host.workspaces), toasts: [] as string[], errors: [] as string[] };
  const guarded = async <T,>(call: () => Promise<T>) => {
    try {
      return await call();
    } catch (e) {
      page.errors.push(String(e));
      return null;
    }
  };
  const queue = new SaveQueue({
    save: (w) => guarded(() => client.saveWorkspace(w)),
    refresh: (id) => guarded(() => client.updateFromScreen(id)),
    stored: (w) => (page.list = page.list.map((x) => (x.id === w.id ? w : x))),
    success: (t) => page.toasts.push(t),
  });
  queue.setLatest(page.list);
  const saved = () => host.callsOf('save_workspace').map((c) => c.args.workspace as Workspace);
  return { host, queue, page, saved };
}

describe('SaveQueue', () => {
  it('runs a rename and a Save of items given at once as two saves in order, the second carrying the name', async () => {
    const { queue, saved, page } = setup([workspace('w', 'Old', [app('a.exe')])]);
    const rename = queue.saveFields('w', { name: 'New' });
    const items = queue.saveItems({ ...page.list[0], name: 'Old', items: [app('a.exe'), app('b.exe')] });
    expect(await rename).toBe(true);
    expect((await items)?.items).toHaveLength(2);
    expect(saved().map((w) => [w.name, w.items.length])).toEqual([
      ['New', 1],
      ['New', 2],
    ]);
    expect(page.list[0].name).toBe('New');
    expect(page.toasts).toEqual(['Saved "New"']);
  });

  it('makes one save of two quick star clicks, and takes a later click again', async () => {
    const { host, queue, saved } = setup([workspace('w', 'W')]);
    const release = host.hold('save_workspace');
    const first = queue.toggleFavourite('w');
    const second = queue.toggleFavourite('w');
    release();
    await Promise.all([first, second]);
    expect(host.workspaces[0].favorite).toBe(true);
    await queue.toggleFavourite('w');
    expect(saved().map((w) => w.favorite)).toEqual([true, false]);
    expect(host.workspaces[0].favorite).toBeUndefined();
  });

  it('keeps launch setting changes made in quick succession: each replaces only its field', async () => {
    const { host, queue, saved } = setup([workspace('w', 'W')]);
    const release = host.hold('save_workspace');
    const order = queue.saveFields('w', { launch: { order: 'oneByOne' } });
    const delay = queue.saveFields('w', { launch: { delaySeconds: 5 } });
    const clean = queue.saveFields('w', { launch: { cleanLaunch: true } });
    release();
    expect(await Promise.all([order, delay, clean])).toEqual([true, true, true]);
    expect(saved().map((w) => w.launch)).toEqual([
      { order: 'oneByOne', delaySeconds: 0, cleanLaunch: false },
      { order: 'oneByOne', delaySeconds: 5, cleanLaunch: false },
      { order: 'oneByOne', delaySeconds: 5, cleanLaunch: true },
    ]);
    expect(host.workspaces[0].launch).toEqual({ order: 'oneByOne', delaySeconds: 5, cleanLaunch: true });
  });

  it('sends nothing for a workspace that was deleted before its turn', async () => {
    const { host, queue, saved } = setup([workspace('w', 'W'), workspace('v', 'V')]);
    const release = host.hold('save_workspace');
    const first = queue.saveFields('v', { name: 'V2' });
    const queued = queue.saveFields('w', { name: 'gone' });
    queue.forget('w');
    release();
    expect(await first).toBe(true);
    expect(await queued).toBe(false);
    expect(saved().map((w) => w.id)).toEqual(['v']);
  });

  it('goes on after a failed save from the unchanged stored copy', async () => {
    const { host, queue, page, saved } = setup([workspace('w', 'W')]);
    host.fail('save_workspace', 'Could not save workspaces.json: disk full', 1);
    expect(await queue.saveFields('w', { name: 'Lost' })).toBe(false);
    expect(await queue.saveFields('w', { description: 'kept' })).toBe(true);
    expect(page.errors).toEqual(['Could not save workspaces.json: disk full']);
    expect(saved()[1]).toMatchObject({ name: 'W', description: 'kept' });
    expect(page.list[0]).toMatchObject({ name: 'W', description: 'kept' });
  });

  it('runs the refresh from the screen in turn, so a rename made meanwhile lands on the refreshed copy', async () => {
    const { host, queue, page } = setup([workspace('w', 'W', [app('a.exe')])]);
    host.updateAnswer = (w) => ({ ...w, items: w.items.map((i) => ({ ...i, placement: { ...i.placement, rect: monitorRect(5, 6, 7, 8) } })) });
    const release = host.hold('update_from_screen');
    const refresh = queue.updateFromScreen('w');
    const rename = queue.saveFields('w', { name: 'Renamed' });
    release();
    await Promise.all([refresh, rename]);
    expect(host.workspaces[0].name).toBe('Renamed');
    expect(host.workspaces[0].items[0].placement.rect).toEqual([5, 6, 7, 8]);
    expect(page.list[0]).toEqual(host.workspaces[0]);
  });
});

