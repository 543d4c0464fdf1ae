import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { FakeHost } from '../../../fakehost/fakeHost.ts';
import type { CaptureDialogProps } from '../../app/viewProps.ts';
import { LEFT, twoMonitorCapture, twoMonitorItems } from '../../model/captureFixture.ts';
import { CommandClient } from '../../model/commandClient.ts';
import { IconCache } from '../../model/iconCache.ts';
import type { CaptureResult, Item } from '../../model/records.ts';
import { ServicesContext } from '../../widgets/services.ts';
import { CaptureDialog } from './CaptureDialog.tsx';

function open(result: CaptureResult, props: Partial<CaptureDialogProps> = {}) {
  const client = new CommandClient(new FakeHost());
  const wrapper = ({ children }: { children: ReactNode }) => (
    <ServicesContext.Provider value={{ client, icons: new IconCache(client) }}>{children}</ServicesContext.Provider>
  );
  const onSave = vi.fn<CaptureDialogProps['onSave']>(async () => true);
  const onCancel = vi.fn();
  const all: CaptureDialogProps = { result, workspaceNames: ['Work'], onCancel, onSave, ...props };
  render(<CaptureDialog {...all} />, { wrapper });
  return all as CaptureDialogProps & { onSave: typeof onSave; onCancel: typeof onCancel };
}

const none: CaptureResult = { monitors: [LEFT], items: [], skipped: [], needsAdmin: false, storeSkipped: [] };
const oneMonitor = (): CaptureResult => ({
  ...none,
  items: twoMonitorItems()
    .slice(0, 4)
    .map((it) => ({ ...it, placement: { ...it.placement, monitor: LEFT.id } })),
});
const nameField = () => screen.getByRole('textbox', { name: 'Name' }) as HTMLInputElement;
const save = () => fireEvent.click(screen.getByRole('button', { name: 'Save workspace' }));

describe('CaptureDialog', () => {
  it('with no windows: the empty text, and a save without items', async () => {
    const p = open(none);
    expect(screen.getByText('No windows were found on your desktop.')).toBeTruthy();
    expect(screen.getByText('Open the apps, folders and consoles you want, then capture again.')).toBeTruthy();
    expect(document.activeElement).toBe(nameField());
    fireEvent.change(nameField(), { target: { value: '  Empty  ' } });
    await act(async () => save());
    expect(p.onSave).toHaveBeenCalledWith('Empty', []);
  });

  it('on one monitor: one list without group sections', () => {
    open(oneMonitor());
    expect(screen.getByText('4 windows found. Name the workspace and choose what to keep.')).toBeTruthy();
    expect(screen.queryAllByRole('region')).toEqual([]);
    expect(screen.getAllByRole('listitem')).toHaveLength(4);
  });

  it('on two monitors: one section per monitor with windows, then "Other display"', () => {
    open(twoMonitorCapture());
    const sections = screen.getAllByRole('region');
    expect(sections.map((s) => s.getAttribute('aria-label'))).toEqual(['Dell U2720Q', 'LG UltraFine', 'Other display']);
    expect(within(sections[0]).getByText('Primary')).toBeTruthy();
    expect(within(sections[0]).getByText('3 windows')).toBeTruthy();
    expect(within(sections[2]).getByText('1 window')).toBeTruthy();
  });

  it('reads two folders of one Explorer window as its tabs', () => {
    open(twoMonitorCapture());
    expect(screen.getByText('Folder · Explorer tab 1 of 2')).toBeTruthy();
    expect(screen.getByText('Folder · Explorer tab 2 of 2')).toBeTruthy();
    expect(screen.getAllByText('Console')).toHaveLength(1);
  });

  it('refuses an empty name: the foot says so, the focus goes to the name, nothing is sent', async () => {
    const p = open(twoMonitorCapture());
    expect(screen.getByText('Press Enter to save')).toBeTruthy();
    screen.getByRole('checkbox', { name: 'Select all' }).focus();
    await act(async () => save());
    expect(screen.getByRole('alert').textContent).toBe('Name is required');
    expect(document.activeElement).toBe(nameField());
    expect(p.onSave).not.toHaveBeenCalled();
  });

  it('refuses a name another workspace has, whatever its case and spaces', async () => {
    const p = open(none);
    fireEvent.change(nameField(), { target: { value: ' work ' } });
    await act(async () => save());
    expect(screen.getByRole('alert').textContent).toBe('Another workspace already has this name');
    expect(p.onSave).not.toHaveBeenCalled();
  });

  it('asks for one window when none is selected', async () => {
    const p = open(twoMonitorCapture());
    fireEvent.change(nameField(), { target: { value: 'Dev' } });
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select all' })); // all -> none
    expect(screen.getByText('0 of 6 selected')).toBeTruthy();
    await act(async () => save());
    expect(screen.getByRole('alert').textContent).toBe('Select at least one window to keep.');
    expect(p.onSave).not.toHaveBeenCalled();
  });

  it('selects by group, shows half-checked boxes, and saves the kept items in capture order with their commands', async () => {
    const p = open(twoMonitorCapture());
    const right = screen.getByRole('checkbox', { name: 'Select all on LG UltraFine' }) as HTMLInputElement;
    fireEvent.click(right); // clears the right monitor's two windows
    const all = screen.getByRole('checkbox', { name: 'Select all' }) as HTMLInputElement;
    expect(all.checked).toBe(false);
    expect(all.indeterminate).toBe(true);
    expect(screen.getByText('4 of 6 selected')).toBeTruthy();

    fireEvent.click(screen.getByRole('checkbox', { name: 'cmd in C:\\Projects' })); // the console back on
    expect(right.indeterminate).toBe(true);
    fireEvent.change(screen.getByRole('textbox', { name: 'cmd in C:\\Projects command' }), {
      target: { value: 'npm run dev' },
    });
    fireEvent.change(screen.getByRole('textbox', { name: 'Terminal (2 tabs) tab 2 command' }), {
      target: { value: 'htop' },
    });
    fireEvent.change(nameField(), { target: { value: 'Dev' } });
    fireEvent.submit(nameField().form!); // Enter in the name field
    await act(async () => {});
    const [name, kept] = p.onSave.mock.calls[0];
    expect(name).toBe('Dev');
    expect(kept.map((i: Item) => i.type)).toEqual(['folder', 'console', 'folder', 'terminal', 'url']);
    expect(kept[1]).toMatchObject({ command: 'npm run dev' });
    expect(kept[3]).toMatchObject({ tabs: [{ command: '' }, { command: 'htop' }] });
  });

  it('shows the tab lines of a terminal and a warning for a kept item with problems', () => {
    const result = twoMonitorCapture();
    result.items[1] = { type: 'folder', path: 'relative', placement: result.items[1].placement };
    open(result);
    expect(screen.getByText('Tab 2 · wsl · Ubuntu:/home/me')).toBeTruthy();
    expect(screen.getByText('Folder must be a full path, like C:\\Projects. You can fix this after saving.')).toBeTruthy();
  });

  it('shows the notes: administrator, Store apps, skipped windows', () => {
    const onRestartAsAdmin = vi.fn(async () => {});
    open(twoMonitorCapture(), { onRestartAsAdmin });
    fireEvent.click(screen.getByRole('button', { name: 'Restart as administrator' }));
    expect(onRestartAsAdmin).toHaveBeenCalled();
    const store = screen.getByRole('note', { name: 'Store apps not captured' });
    expect(store.textContent).toMatch(/^Calculator wasn't captured\.It's a Microsoft Store app and/);
    expect(screen.getByText('1 window skipped')).toBeTruthy();
    expect(screen.getByText('Task Manager (access denied)')).toBeTruthy();
  });

  it('has no administrator note when the program may be elevated', () => {
    open(twoMonitorCapture());
    expect(screen.queryByRole('button', { name: 'Restart as administrator' })).toBeNull();
  });

  it('cancels on Escape, Close and a press on the backdrop, but not while saving', async () => {
    let finish!: (ok: boolean) => void;
    const onSave = vi.fn(() => new Promise<boolean>((r) => (finish = r)));
    const p = open(none, { onSave });
    fireEvent.keyDown(nameField(), { key: 'Escape' });
    fireEvent.mouseDown(document.querySelector('.backdrop')!);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(p.onCancel).toHaveBeenCalledTimes(3);

    fireEvent.change(nameField(), { target: { value: 'New' } });
    save();
    save(); // a second press while saving sends nothing
    expect(onSave).toHaveBeenCalledTimes(1);
    expect((screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(nameField(), { key: 'Escape' });
    fireEvent.mouseDown(document.querySelector('.backdrop')!);
    expect(p.onCancel).toHaveBeenCalledTimes(3);

    await act(async () => finish(false)); // a failed save leaves the dialog editable
    expect(nameField().value).toBe('New');
    expect((screen.getByRole('button', { name: 'Save workspace' }) as HTMLButtonElement).disabled).toBe(false);
  });
});
