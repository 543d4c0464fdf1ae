import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { FakeHost } from '../../fakehost/fakeHost.ts';
import { TWO_MONITORS, sampleWorkspaces } from '../../fakehost/fixtures.ts';
import { CommandClient } from '../model/commandClient.ts';
import type { ConnectionState, Host } from '../model/host.ts';
import { takePageToken } from '../model/pageToken.ts';
import { UiRoot, type UiViews } from './UiRoot.tsx';
import type { HomeViewProps, WorkspaceViewProps } from './viewProps.ts';

// The fake host behind a connection the test moves through its states, as the bridge does.
class ConnectedHost implements Host {
  private watchers = new Set<(s: ConnectionState) => void>();
  state: ConnectionState = 'open';
  reconnects = 0;
  constructor(readonly inner: FakeHost) {}
  invoke(command: string, args: Record<string, unknown>) {
    return this.inner.invoke(command, args);
  }
  listen(event: string, handler: (payload: unknown) => void) {
    return this.inner.listen(event, handler);
  }
  pick(options: Parameters<Host['pick']>[0]) {
    return this.inner.pick(options);
  }
  watchConnection(handler: (s: ConnectionState) => void) {
    this.watchers.add(handler);
    handler(this.state);
    return () => void this.watchers.delete(handler);
  }
  reconnect() {
    this.reconnects += 1;
  }
  set(state: ConnectionState) {
    this.state = state;
    act(() => this.watchers.forEach((w) => w(state)));
  }
}

function Home(p: HomeViewProps) {
  return (
    <div>
      {p.workspaces.map((w) => (
        <button key={w.id} onClick={() => p.onOpen(w.id)}>{`open ${w.name}`}</button>
      ))}
    </div>
  );
}
function WorkspaceStub(p: WorkspaceViewProps) {
  return (
    <div>
      <h2>{p.workspace.name}</h2>
      <button onClick={() => p.setDirty(true)}>edit</button>
      <button onClick={() => void p.onSaveFields({ name: 'Renamed' })}>rename</button>
    </div>
  );
}
const views: Partial<UiViews> = { HomeView: Home, WorkspaceView: WorkspaceStub };

async function start() {
  const inner = new FakeHost({ workspaces: sampleWorkspaces(), monitors: TWO_MONITORS });
  const host = new ConnectedHost(inner);
  const closeWindow = vi.fn();
  render(<UiRoot client={new CommandClient(host)} views={views} closeWindow={closeWindow} />);
  await waitFor(() => expect(inner.callsOf('list_monitors')).toHaveLength(1));
  await userEvent.click(screen.getByRole('button', { name: 'open Writing' }));
  return { host, inner, closeWindow };
}

/** Whether closing or reloading the page now would ask first. */
function leaveAsks(): boolean {
  const e = new Event('beforeunload', { cancelable: true });
  window.dispatchEvent(e);
  return e.defaultPrevented;
}

describe('leaving the page', () => {
  it('asks once there are unsaved item edits, and not before', async () => {
    await start();
    expect(leaveAsks()).toBe(false);
    await userEvent.click(screen.getByRole('button', { name: 'edit' }));
    expect(leaveAsks()).toBe(true);
  });

  it('asks while a save waits for its answer, and no longer once it came', async () => {
    const { inner } = await start();
    inner.delay('save_workspace', 300);
    await userEvent.click(screen.getByRole('button', { name: 'rename' }));
    expect(leaveAsks()).toBe(true);
    await waitFor(() => expect(inner.callsOf('save_workspace')).toHaveLength(1));
    await waitFor(() => expect(screen.getByRole('heading', { name: 'Renamed' })).toBeTruthy());
    expect(leaveAsks()).toBe(false);
  });
});

describe('the connection to the program', () => {
  it('covers the page with the not-running state once lost, and gives it back with its edits', async () => {
    const { host } = await start();
    await userEvent.click(screen.getByRole('button', { name: 'edit' }));
    host.set('lost');
    const alert = screen.getByRole('alert', { name: 'Corvella is not running' });
    expect(alert.textContent).toContain('Start Corvella again');
    expect(document.querySelector('.app')?.hasAttribute('inert')).toBe(true);
    await userEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(host.reconnects).toBe(1);
    host.set('open');
    expect(screen.queryByRole('alert', { name: 'Corvella is not running' })).toBeNull();
    expect(document.querySelector('.app')?.hasAttribute('inert')).toBe(false);
    expect(leaveAsks()).toBe(true);
  });

  it('says so when the program turned the page away', async () => {
    const { host } = await start();
    host.set('refused');
    expect(screen.getByRole('alert', { name: 'This window is not connected to Corvella' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Try again' })).toBeNull();
  });

  it('closes its window when the program quits, without asking about edits', async () => {
    const { host, closeWindow } = await start();
    await userEvent.click(screen.getByRole('button', { name: 'edit' }));
    host.set('ended');
    expect(closeWindow).toHaveBeenCalledTimes(1);
    expect(leaveAsks()).toBe(false);
    // Where the browser keeps the window open all the same, the page says why it is dead.
    expect(screen.getByRole('alert', { name: 'Corvella has quit' })).toBeTruthy();
  });
});

describe('the page token', () => {
  const place = (hash: string, state: unknown) => {
    const replaced: { data: unknown; url?: string }[] = [];
    return {
      replaced,
      location: { hash, pathname: '/', search: '' },
      history: {
        state,
        replaceState(data: unknown, _unused: string, url?: string) {
          replaced.push({ data, url });
        },
      },
    };
  };

  it('takes the token from the address, drops it from there and keeps it in the history entry', () => {
    const p = place('#abc', null);
    expect(takePageToken(p)).toBe('abc');
    expect(p.replaced).toEqual([{ data: { corvellaToken: 'abc' }, url: '/' }]);
  });

  it('finds it again in the history entry on a reload, where the address has none', () => {
    const p = place('', { corvellaToken: 'abc', other: 1 });
    expect(takePageToken(p)).toBe('abc');
    expect(p.replaced).toEqual([{ data: { corvellaToken: 'abc', other: 1 }, url: '/' }]);
  });

  it('answers an empty token for a page opened without one', () => {
    expect(takePageToken(place('', null))).toBe('');
  });
});
