import { fireEvent, render, screen, within } from '@testing-library/react';
import { useState, type ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { FakeHost } from '../../../fakehost/fakeHost.ts';
import { LEFT, RIGHT } from '../../model/captureFixture.ts';
import { CommandClient } from '../../model/commandClient.ts';
import { IconCache } from '../../model/iconCache.ts';
import { newItem } from '../../model/itemTypes.ts';
import type { Item } from '../../model/records.ts';
import { ShowErrorsContext } from '../../widgets/FormField.tsx';
import { ServicesContext } from '../../widgets/services.ts';
import { ItemEditor } from './ItemEditor.tsx';

const workspace = { monitors: [LEFT, RIGHT], items: [] };

// Holds the item like WorkspaceView does and records every onChange.
function edit(start: Item, host = new FakeHost(), showErrors = false) {
  const changes: Item[] = [];
  const onDelete = vi.fn();
  let current = start;
  function Harness() {
    const [item, setItem] = useState(start);
    current = item;
    return (
      <ItemEditor
        item={item}
        monitors={[LEFT, RIGHT]}
        onDelete={onDelete}
        onChange={(next) => {
          changes.push(next);
          setItem(next);
        }}
      />
    );
  }
  const client = new CommandClient(host);
  const wrapper = ({ children }: { children: ReactNode }) => (
    <ServicesContext.Provider value={{ client, icons: new IconCache(client) }}>
      <ShowErrorsContext.Provider value={showErrors}>{children}</ShowErrorsContext.Provider>
    </ServicesContext.Provider>
  );
  render(<Harness />, { wrapper });
  return { changes, onDelete, host, item: () => current };
}

const input = (name: string) => screen.getByRole('textbox', { name }) as HTMLInputElement;

describe('ItemEditor fields', () => {
  const cases: { type: Item['type']; fields: string[] }[] = [
    { type: 'app', fields: ['Program', 'Arguments', 'Title match'] },
    { type: 'file', fields: ['File', 'Title match'] },
    { type: 'store', fields: ['App ID', 'Name', 'Title match'] },
    { type: 'url', fields: ['URL'] },
    { type: 'folder', fields: ['Folder'] },
    { type: 'console', fields: ['Working folder', 'Command'] },
    { type: 'terminal', fields: ['Folder', 'Command'] },
  ];
  for (const c of cases) {
    it(`${c.type} shows its fields in order`, () => {
      edit(newItem(c.type, workspace));
      expect(screen.getAllByRole('textbox').map(labelOf)).toEqual(c.fields);
      const admin = screen.queryByRole('checkbox', { name: 'Run as administrator' });
      expect(admin !== null).toBe(['app', 'console', 'terminal'].includes(c.type));
    });
  }

  it('stores a cleared title match as null and any other text as typed', () => {
    const t = edit({ ...newItem('app', workspace), titleMatch: 'Draft' });
    fireEvent.change(input('Title match'), { target: { value: '' } });
    expect(t.item()).toMatchObject({ titleMatch: null });
    fireEvent.change(input('Title match'), { target: { value: '  spaced ' } });
    expect(t.item()).toMatchObject({ titleMatch: '  spaced ' });
  });

  it('keeps the key order of the item when a field changes', () => {
    const t = edit(newItem('app', workspace));
    fireEvent.change(input('Arguments'), { target: { value: '--new-window' } });
    expect(Object.keys(t.item())).toEqual(['type', 'exe', 'args', 'titleMatch', 'placement']);
  });

  it('leaves admin false, not absent, after ticking and unticking', () => {
    const t = edit(newItem('console', workspace));
    const box = screen.getByRole('checkbox', { name: 'Run as administrator' });
    fireEvent.click(box);
    expect(t.item().placement.admin).toBe(true);
    fireEvent.click(box);
    expect(t.item().placement).toHaveProperty('admin', false);
  });

  it('switches a console to wsl without touching its working folder', () => {
    const t = edit({ ...newItem('console', workspace), cwd: 'C:\\Work' });
    expect(input('Working folder').placeholder).toBe('C:\\Projects');
    fireEvent.change(screen.getByRole('combobox', { name: 'Shell' }), { target: { value: 'wsl' } });
    expect(t.item()).toMatchObject({ shell: 'wsl', cwd: 'C:\\Work' });
    expect(input('Working folder').placeholder).toBe('\\\\wsl.localhost\\Ubuntu\\home\\me');
  });

  it('shows a field error only after the field was left, or at once under showErrors', () => {
    edit(newItem('url', workspace));
    expect(screen.queryByText('URL is required')).toBeNull();
    fireEvent.blur(input('URL'));
    expect(screen.getByText('URL is required')).toBeTruthy();
  });

  it('shows every error at once when the form asks for them', () => {
    edit(newItem('folder', workspace), new FakeHost(), true);
    expect(screen.getByText('Folder is required')).toBeTruthy();
  });

  it('summarises the placement', () => {
    const base = newItem('app', workspace);
    edit({ ...base, placement: { ...base.placement, monitor: RIGHT.id, z: 2, topmost: true, focused: true, state: 'maximized' } });
    const list = screen.getByLabelText('Placement');
    const terms = within(list).getAllByRole('term').map((t) => t.textContent);
    const values = within(list).getAllByRole('definition').map((d) => d.textContent);
    expect(terms).toEqual(['Monitor', 'Position', 'Size', 'State', 'Layer']);
    expect(values).toEqual(['LG UltraFine', '100, 100', '1200 × 800', 'Maximized', '2, always on top, focused']);
  });

  it('names an unknown monitor', () => {
    const base = newItem('url', workspace);
    edit({ ...base, placement: { ...base.placement, monitor: 'gone' } });
    expect(within(screen.getByLabelText('Placement')).getAllByRole('definition')[0].textContent).toBe('Unknown monitor');
  });

  it('deletes at once', () => {
    const t = edit(newItem('file', workspace));
    fireEvent.click(screen.getByRole('button', { name: 'Delete item' }));
    expect(t.onDelete).toHaveBeenCalledTimes(1);
  });
});

describe('PathField browse', () => {
  it('asks for a program with the "Programs" filter and takes the answer', async () => {
    const host = new FakeHost({ pick: 'C:\\Tools\\tool.exe' });
    const t = edit(newItem('app', workspace), host);
    fireEvent.click(screen.getByRole('button', { name: 'Browse for program' }));
    await vi.waitFor(() => expect(t.item()).toMatchObject({ exe: 'C:\\Tools\\tool.exe' }));
    expect(host.picks).toEqual([{ folder: false, filters: [{ name: 'Programs', extensions: ['exe'] }] }]);
  });

  it('asks for a folder without filter for a folder field', async () => {
    const host = new FakeHost({ pick: 'D:\\Data' });
    const t = edit(newItem('folder', workspace), host);
    fireEvent.click(screen.getByRole('button', { name: 'Browse for folder' }));
    await vi.waitFor(() => expect(t.item()).toMatchObject({ path: 'D:\\Data' }));
    expect(host.picks).toEqual([{ folder: true }]);
  });

  it('changes nothing on a cancel or a failure', async () => {
    const host = new FakeHost({ pick: null });
    const t = edit({ ...newItem('file', workspace), path: 'C:\\a.txt' }, host);
    fireEvent.click(screen.getByRole('button', { name: 'Browse for file' }));
    await vi.waitFor(() => expect(host.picks).toHaveLength(1));
    host.pickAnswer = () => {
      throw new Error('picker failed');
    };
    fireEvent.click(screen.getByRole('button', { name: 'Browse for file' }));
    await vi.waitFor(() => expect(host.picks).toHaveLength(2));
    await Promise.resolve();
    expect(t.changes).toEqual([]);
  });
});

describe('TerminalTabsEditor', () => {
  const terminal = (): Item => ({
    ...newItem('terminal', workspace),
    tabs: [
      { shell: 'pwsh', cwd: 'C:\\A', command: '' },
      { shell: 'wsl', cwd: '', command: 'top' },
    ],
  });

  it('moves, adds and removes tabs, the focus following the tab or going to its neighbour', () => {
    const t = edit(terminal());
    const card = (n: number) => screen.getByRole('region', { name: `Tab ${n}` });
    const button = (n: number, name: string) => within(card(n)).getByRole('button', { name });
    // The ends are marked, not disabled: they keep the focus and do nothing.
    expect(button(1, 'Move tab up').getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(button(1, 'Move tab up'));
    expect(t.changes).toEqual([]);
    fireEvent.click(button(1, 'Move tab down'));
    expect(t.item()).toMatchObject({ tabs: [{ shell: 'wsl' }, { shell: 'pwsh' }] });
    expect(document.activeElement).toBe(button(2, 'Move tab down'));
    expect(button(2, 'Move tab down').getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Add tab' }));
    expect(t.item()).toMatchObject({ tabs: [{}, {}, { shell: 'cmd', cwd: '', command: '' }] });
    fireEvent.click(button(1, 'Remove tab'));
    expect(t.item()).toMatchObject({ tabs: [{ shell: 'pwsh' }, { shell: 'cmd' }] });
    expect(document.activeElement).toBe(button(1, 'Remove tab'));
    fireEvent.click(button(2, 'Remove tab'));
    expect(document.activeElement).toBe(button(1, 'Remove tab'));
    fireEvent.click(button(1, 'Remove tab'));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Add tab' }));
  });

  it('names each shell select by its tab and shows the wsl placeholder', () => {
    edit(terminal());
    expect((screen.getByRole('combobox', { name: 'Tab 2 shell' }) as HTMLSelectElement).value).toBe('wsl');
    const folder = within(screen.getByRole('region', { name: 'Tab 2' })).getByRole('textbox', { name: 'Folder' });
    expect((folder as HTMLInputElement).placeholder).toBe('\\\\wsl.localhost\\Ubuntu\\home\\me');
  });

  it('asks for a tab at once when the last one is removed', () => {
    edit({ ...newItem('terminal', workspace) });
    expect(screen.queryByText('Add at least one tab')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Remove tab' }));
    expect(screen.getByRole('alert').textContent).toBe('Add at least one tab');
  });
});

function labelOf(el: HTMLElement): string {
  const label = [...document.querySelectorAll('label')].find((l) => l.htmlFor === el.id);
  return label?.textContent ?? '';
}
