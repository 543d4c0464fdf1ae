import { describe, expect, it, vi } from 'vitest';
import { FakeHost } from '../../fakehost/fakeHost.ts';
import { CaptureFlow, saveCapture, type GuardedCall, type SaveCaptureDeps } from './captureFlow.ts';
import { LEFT, RIGHT, twoMonitorCapture } from './captureFixture.ts';
import { CommandClient } from './commandClient.ts';
import { errorText } from './errorText.ts';
import { launchFromHome } from './launchToast.ts';
import type { CaptureResult, Workspace } from './records.ts';

function setup(host: FakeHost) {
  const client = new CommandClient(host);
  const toasts: [string, string][] = [];
  const guardedCall: GuardedCall = async (action) => {
    try {
      return await action();
    } catch (e) {
      toasts.push(['error', errorText(e)]);
      return null;
    }
  };
  return { client, toasts, guardedCall, toast: (k: string, t: string) => toasts.push([k, t]) };
}

describe('CaptureFlow', () => {
  it('runs one capture at a time and clears capturing at the end', async () => {
    const host = new FakeHost({ monitors: [LEFT], capture: twoMonitorCapture() });
    const { client, guardedCall } = setup(host);
    const capturing: boolean[] = [];
    const results: CaptureResult[] = [];
    const flow = new CaptureFlow({
      client,
      guardedCall,
      setCapturing: (f) => capturing.push(f),
      showResult: (r) => results.push(r),
    });
    const first = flow.run();
    const second = flow.run(); // same tick: ignored by the guard
    await Promise.all([first, second]);
    expect(host.callsOf('capture')).toHaveLength(1);
    expect(results).toHaveLength(1);
    expect(capturing).toEqual([true, false]);
    await flow.run(); // and a later one runs again
    expect(host.callsOf('capture')).toHaveLength(2);
  });

  it('opens no dialog when the capture fails', async () => {
    const host = new FakeHost();
    host.fail('capture', 'Could not list windows (os error 5)');
    const { client, guardedCall, toasts } = setup(host);
    const showResult = vi.fn();
    const setCapturing = vi.fn();
    await new CaptureFlow({ client, guardedCall, setCapturing, showResult }).run();
    expect(showResult).not.toHaveBeenCalled();
    expect(setCapturing).toHaveBeenLastCalledWith(false);
    expect(toasts).toEqual([['error', 'Could not list windows (os error 5)']]);
  });
});

describe('saveCapture', () => {
  function deps(host: FakeHost) {
    const s = setup(host);
    let open: CaptureResult | null = twoMonitorCapture();
    let monitorIds = ['OLD'];
    const list: Workspace[] = [];
    const opened: string[] = [];
    const d: SaveCaptureDeps = {
      client: s.client,
      guardedCall: s.guardedCall,
      captureResult: () => open,
      closeDialog: () => (open = null),
      putWorkspace: (w) => list.push(w),
      setMonitorIds: (ids) => (monitorIds = ids),
      toast: s.toast,
      openWorkspace: (id) => void opened.push(id),
    };
    return { d, s, list, opened, isOpen: () => open !== null, monitorIds: () => monitorIds };
  }

  it('stores a new workspace with the items in monitor groups and lands on it', async () => {
    const host = new FakeHost({ monitors: [LEFT, RIGHT] });
    const t = deps(host);
    const items = twoMonitorCapture().items;
    expect(await saveCapture(t.d, 'Dev', items)).toBe(true);

    const sent = host.callsOf('save_workspace')[0].args.workspace as Workspace;
    expect(Object.keys(sent)).toEqual(['id', 'name', 'monitors', 'items']);
    expect(sent.id).toBe('');
    // Left monitor's windows first, then the right's, then "Other display".
    expect(sent.items.map((i) => i.type)).toEqual(['folder', 'folder', 'terminal', 'app', 'console', 'url']);

    expect(t.isOpen()).toBe(false);
    expect(t.list.map((w) => w.id)).toEqual(['dev']);
    expect(t.opened).toEqual(['dev']);
    expect(t.monitorIds()).toEqual([LEFT.id, RIGHT.id]);
    expect(t.s.toasts).toEqual([['success', 'Saved "Dev" with 6 items']]);
  });

  it('finishes the success path when only the monitor list fails', async () => {
    const host = new FakeHost({ monitors: [LEFT] });
    host.fail('list_monitors', 'Could not read monitors (os error 31)');
    const t = deps(host);
    expect(await saveCapture(t.d, 'Dev', twoMonitorCapture().items.slice(0, 1))).toBe(true);
    expect(t.isOpen()).toBe(false);
    expect(t.opened).toEqual(['dev']);
    expect(t.monitorIds()).toEqual(['OLD']);
    expect(t.s.toasts).toEqual([
      ['error', 'Could not read monitors (os error 31)'],
      ['success', 'Saved "Dev" with 1 item'],
    ]);
    // Nothing left to press Save on: one stored copy only.
    expect(host.workspaces).toHaveLength(1);
  });

  it('keeps the dialog open when the save fails', async () => {
    const host = new FakeHost();
    host.fail('save_workspace', 'Access is denied. (os error 5)');
    const t = deps(host);
    expect(await saveCapture(t.d, 'Dev', [])).toBe(false);
    expect(t.isOpen()).toBe(true);
    expect(t.list).toEqual([]);
    expect(host.callsOf('list_monitors')).toHaveLength(0);
    expect(t.s.toasts).toEqual([['error', 'Access is denied. (os error 5)']]);
  });

  it('leaves a newer capture open when the save of the one before it ends', async () => {
    const host = new FakeHost({ monitors: [LEFT] });
    const release = host.hold('save_workspace');
    const t = deps(host);
    const saving = saveCapture(t.d, 'Dev', []);
    const newer = twoMonitorCapture();
    t.d.captureResult = () => newer; // the tray's capture replaced the dialog meanwhile
    let closed = false;
    t.d.closeDialog = () => (closed = true);
    release();
    expect(await saving).toBe(true);
    expect(closed).toBe(false);
    expect(t.list.map((w) => w.id)).toEqual(['dev']);
    expect(t.s.toasts).toEqual([['success', 'Saved "Dev" with 0 items']]);
  });

  it('stores a capture without windows', async () => {
    const host = new FakeHost();
    const t = deps(host);
    expect(await saveCapture(t.d, 'Empty', [])).toBe(true);
    expect(host.workspaces[0].items).toEqual([]);
    expect(t.s.toasts.at(-1)).toEqual(['success', 'Saved "Empty" with 0 items']);
  });
});

describe('launchFromHome', () => {
  const ws: Workspace = { id: 'dev', name: 'Dev', monitors: [LEFT], items: [] };

  it('toasts the summary of the launch', async () => {
    const host = new FakeHost({
      workspaces: [ws],
      launch: () => ({ placed: 1, launched: 0, skipped: [], failed: ['editor.exe: not found'], monitorNotes: [] }),
    });
    const s = setup(host);
    await launchFromHome({ ...s, workspaces: () => [ws] }, 'dev');
    expect(host.callsOf('launch')[0].args).toEqual({ id: 'dev' });
    expect(s.toasts).toEqual([['error', 'Dev: 1 problem. editor.exe: not found']]);
  });

  it('shows only the error of a failed launch, and nothing for an unknown id', async () => {
    const host = new FakeHost({ workspaces: [ws] });
    host.fail('launch', 'Workspace not found');
    const s = setup(host);
    await launchFromHome({ ...s, workspaces: () => [ws] }, 'dev');
    await launchFromHome({ ...s, workspaces: () => [ws] }, 'other');
    expect(s.toasts).toEqual([['error', 'Workspace not found']]);
    expect(host.callsOf('launch')).toHaveLength(1);
  });
});
