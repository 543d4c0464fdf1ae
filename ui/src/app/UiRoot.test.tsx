import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { FakeHost } from '../../fakehost/fakeHost.ts';
import { LEFT, RIGHT, TWO_MONITORS, app, sampleWorkspaces } from '../../fakehost/fixtures.ts';
import { CommandClient } from '../model/commandClient.ts';
import type { Workspace } from '../model/records.ts';
import { FocusTrap } from '../widgets/FocusTrap.tsx';
import { UiRoot, type UiViews } from './UiRoot.tsx';
import type { CaptureDialogProps, HomeViewProps, WorkspaceViewProps } from './viewProps.ts';

// Stand-ins for the views, so that the shell's flows are tested on their own.
function Home(p: HomeViewProps) {
  return (
    <div>
      {p.loading ? 'loading' : `${p.workspaces.length} workspaces`}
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
      <button onClick={() => void p.onDelete()}>delete</button>
    </div>
  );
}
function Capture(p: CaptureDialogProps) {
  return (
    <FocusTrap onEscape={p.onCancel}>
      <div role="dialog" aria-label="Capture workspace">
        <button onClick={() => void p.onSave('Captured', p.result.items)}>save capture</button>
      </div>
    </FocusTrap>
  );
}
const views: Partial<UiViews> = { HomeView: Home, WorkspaceView: WorkspaceStub, CaptureDialog: Capture };

async function start(host: FakeHost) {
  render(<UiRoot client={new CommandClient(host)} views={views} />);
  await waitFor(() => expect(host.callsOf('take_startup_capture')).toHaveLength(1));
  await waitFor(() => expect(screen.queryByText('loading')).toBeNull());
}
const toastTexts = () => [...document.querySelectorAll('.toast-text')].map((t) => t.textContent);
const host = (extra: ConstructorParameters<typeof FakeHost>[0] = {}) =>
  new FakeHost({ workspaces: sampleWorkspaces(), monitors: TWO_MONITORS, ...extra });

describe('start-up', () => {
  it('shows one error toast when the list fails, and asks for no monitors', async () => {
    const h = host();
    h.fail('list_workspaces', 'workspaces.json is busy');
    await start(h);
    expect(screen.getByText('0 workspaces')).toBeTruthy();
    expect(toastTexts()).toEqual(['workspaces.json is busy']);
    expect(h.callsOf('list_monitors')).toHaveLength(0);
  });
});

describe('navigation guard', () => {
  it('asks before leaving unsaved edits; Cancel stays, Discard goes', async () => {
    const h = host();
    await start(h);
    await userEvent.click(screen.getByRole('button', { name: 'open Writing' }));
    await userEvent.click(screen.getByRole('button', { name: 'Settings' }));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Settings' })).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: 'Varolin' }));
    await userEvent.click(screen.getByRole('button', { name: 'open Writing' }));
    await userEvent.click(screen.getByRole('button', { name: 'edit' }));
    await userEvent.click(screen.getByRole('button', { name: 'Settings' }));
    const question = screen.getByRole('alertdialog', { name: 'Discard unsaved changes?' });
    expect(question.textContent).toContain('Your edits to "Writing" will be lost.');
    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.getByRole('heading', { name: 'Writing' })).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: 'Varolin' }));
    await userEvent.click(screen.getByRole('button', { name: 'Discard' }));
    expect(screen.getByText('2 workspaces')).toBeTruthy();
  });

  it('goes home without asking when the open workspace is deleted', async () => {
    const h = host();
    await start(h);
    await userEvent.click(screen.getByRole('button', { name: 'open Research' }));
    await userEvent.click(screen.getByRole('button', { name: 'edit' }));
    await userEvent.click(screen.getByRole('button', { name: 'delete' }));
    const question = screen.getByRole('alertdialog', { name: 'Delete "Research"?' });
    expect(document.activeElement?.textContent).toBe('Cancel');
    await userEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(screen.getByText('1 workspaces')).toBeTruthy());
    expect(question.isConnected).toBe(false);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(toastTexts()).toEqual(['Deleted "Research"']);
    expect(h.workspaces.map((w) => w.id)).toEqual(['writing']);
  });
});

describe('captures', () => {
  it('ignores Ctrl+N while a capture is shown but still suppresses the key', async () => {
    const h = host({ capture: { monitors: TWO_MONITORS, items: [], skipped: [], needsAdmin: false, storeSkipped: [] } });
    await start(h);
    fireEvent.keyDown(window, { key: 'n', ctrlKey: true });
    await screen.findByRole('dialog', { name: 'Capture workspace' });
    const second = fireEvent.keyDown(window, { key: 'N', ctrlKey: true });
    expect(second).toBe(false); // default prevented
    await act(async () => {});
    expect(h.callsOf('capture')).toHaveLength(1);
  });

  it('lets only the topmost dialog answer Escape when the tray captures over a question', async () => {
    const h = host();
    await start(h);
    await userEvent.click(screen.getByRole('button', { name: 'open Writing' }));
    await userEvent.click(screen.getByRole('button', { name: 'edit' }));
    await userEvent.click(screen.getByRole('button', { name: 'About' }));
    screen.getByRole('alertdialog');
    act(() => h.emit('open-capture'));
    await screen.findByRole('dialog', { name: 'Capture workspace' });
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Capture workspace' })).toBeNull();
    expect(screen.getByRole('alertdialog', { name: 'Discard unsaved changes?' })).toBeTruthy();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Writing' })).toBeTruthy();
  });

  it('saves a capture with an empty id in group order, then opens it', async () => {
    const items = [app('C:\\r.exe', RIGHT.id, 0), app('C:\\l.exe', LEFT.id, 1)];
    const h = host({ capture: { monitors: TWO_MONITORS, items, skipped: [], needsAdmin: false, storeSkipped: [] } });
    await start(h);
    await userEvent.click(screen.getByRole('button', { name: /Capture workspace/ }));
    await userEvent.click(await screen.findByRole('button', { name: 'save capture' }));
    await screen.findByRole('heading', { name: 'Captured' });
    const sent = h.callsOf('save_workspace')[0].args.workspace as Workspace;
    expect(sent.id).toBe('');
    expect(sent.items.map((i) => (i.type === 'app' ? i.exe : ''))).toEqual(['C:\\l.exe', 'C:\\r.exe']);
    expect(Object.keys(sent)).toEqual(['id', 'name', 'monitors', 'items']);
    expect(h.workspaces.at(-1)?.id).toBe('captured');
    expect(toastTexts()).toContain('Saved "Captured" with 2 items');
    expect(h.callsOf('list_monitors')).toHaveLength(2);
  });

  it('closes the dialog after a stored capture even when the monitors cannot be listed', async () => {
    const h = host({ capture: { monitors: TWO_MONITORS, items: [app('a.exe')], skipped: [], needsAdmin: false, storeSkipped: [] } });
    await start(h);
    h.fail('list_monitors', 'no monitors today');
    await userEvent.click(screen.getByRole('button', { name: /Capture workspace/ }));
    await userEvent.click(await screen.findByRole('button', { name: 'save capture' }));
    await screen.findByRole('heading', { name: 'Captured' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(toastTexts()).toContain('no monitors today');
    expect(h.callsOf('save_workspace')).toHaveLength(1);
  });
});

describe('settings', () => {
  it('keeps a switch inert while its call runs, so a failure puts back the right state', async () => {
    const h = host();
    await start(h);
    await userEvent.click(screen.getByRole('button', { name: 'Settings' }));
    const sw = screen.getByRole('switch', { name: 'Start with Windows' }) as HTMLInputElement;
    const inert = () => sw.getAttribute('aria-disabled') === 'true';
    await waitFor(() => expect(inert()).toBe(false));
    h.fail('set_autostart', 'Access is denied. (os error 5)');
    const release = h.hold('set_autostart');
    await userEvent.click(sw);
    expect(sw.checked).toBe(true);
    expect(inert()).toBe(true);
    // A second flip while the call runs changes nothing; the switch keeps the focus.
    await userEvent.click(sw);
    expect(sw.checked).toBe(true);
    expect(document.activeElement).toBe(sw);
    release();
    await waitFor(() => expect(inert()).toBe(false));
    expect(sw.checked).toBe(false);
    expect(h.callsOf('set_autostart')).toHaveLength(1);
    expect(toastTexts()).toEqual(['Access is denied. (os error 5)']);
  });

  it('leaves the close choices inert when the settings cannot be read', async () => {
    const h = host();
    h.fail('get_settings', 'unreadable');
    await start(h);
    await userEvent.click(screen.getByRole('button', { name: 'Settings' }));
    await waitFor(() => expect(toastTexts()).toEqual(['unreadable']));
    const radio = screen.getByRole('radio', { name: 'Quit Corvella' }) as HTMLInputElement;
    expect(radio.getAttribute('aria-disabled')).toBe('true');
    await userEvent.click(radio);
    expect(radio.checked).toBe(false);
    expect(h.callsOf('set_settings')).toHaveLength(0);
    expect(radio.getAttribute('aria-describedby')).toBe(screen.getByText('Closing the window ends Corvella').id);
  });
});
