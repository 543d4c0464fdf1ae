import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { FakeHost } from '../../../fakehost/fakeHost.ts';
import { LEFT, RIGHT, TWO_MONITORS, app, workspace } from '../../../fakehost/fixtures.ts';
import { UiRoot } from '../../app/UiRoot.tsx';
import { CommandClient } from '../../model/commandClient.ts';

// The real shell and view over the fake host: saves go through the real queue.
async function openDesk() {
  const host = new FakeHost({
    monitors: TWO_MONITORS,
    workspaces: [workspace('desk', 'Desk', [app('C:\\r.exe', RIGHT.id, 0), app('C:\\l.exe', LEFT.id, 1), app('C:\\m.exe', RIGHT.id, 2)])],
  });
  render(<UiRoot client={new CommandClient(host)} />);
  await userEvent.click(await screen.findByRole('article', { name: 'Desk' }));
  await screen.findByRole('heading', { name: 'Items (3)' });
  return host;
}
const include = (label: string) => screen.getByRole('switch', { name: `Include ${label} in launch` }) as HTMLInputElement;
const dirty = () => screen.queryByText('Unsaved changes') !== null;

describe('WorkspaceView saving', () => {
  it('sends the items in monitor order and takes them back so', async () => {
    const host = await openDesk();
    await userEvent.click(include('r.exe'));
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(dirty()).toBe(false));
    const sent = host.callsOf('save_workspace')[0].args.workspace as { items: { exe: string }[] };
    expect(sent.items.map((i) => i.exe)).toEqual(['C:\\l.exe', 'C:\\r.exe', 'C:\\m.exe']);
    const rows = [...document.querySelectorAll('.item-row .item-label')].map((e) => e.textContent);
    expect(rows).toEqual(['l.exe', 'r.exe', 'm.exe']);
  });

  it('keeps edits made while a Save runs after its answer', async () => {
    const host = await openDesk();
    await userEvent.click(include('r.exe'));
    const release = host.hold('save_workspace');
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await userEvent.click(include('m.exe'));
    await act(async () => release());
    await waitFor(() => expect(host.workspaces[0].items.find((i) => i.type === 'app' && i.exe === 'C:\\r.exe')?.placement.disabled).toBe(true));
    await waitFor(() => expect((screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement).disabled).toBe(false));
    expect(include('m.exe').checked).toBe(false);
    expect(include('r.exe').checked).toBe(false);
    expect(dirty()).toBe(true);
  });

  it('keeps the edits of a Save queued behind a rename when that Save fails', async () => {
    const host = await openDesk();
    await userEvent.click(include('l.exe'));
    const release = host.hold('save_workspace');
    const name = screen.getByRole('textbox', { name: 'Name' });
    await userEvent.clear(name);
    await userEvent.type(name, 'Desk 2{Enter}');
    await userEvent.keyboard('{Control>}s{/Control}');
    // The rename has reached the host (its answer is held); the items Save waits its turn and fails.
    host.fail('save_workspace', 'disk full', 1);
    await act(async () => release());
    await waitFor(() => expect(screen.getByText('disk full')).toBeTruthy());
    expect(host.workspaces[0].name).toBe('Desk 2');
    expect(host.callsOf('save_workspace')).toHaveLength(2);
    expect(include('l.exe').checked).toBe(false);
    expect(dirty()).toBe(true);
  });
});
