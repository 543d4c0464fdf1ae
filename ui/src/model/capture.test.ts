import { describe, expect, it } from 'vitest';
import {
  captureSubtitle,
  explorerTabMeta,
  footNote,
  keptItems,
  selectedCountText,
  selectionError,
  selectionState,
  storeSkippedSentence,
  submitAction,
  toggleSelection,
  withCommand,
} from './capture';

const folder = (monitor: string, z: number) => ({ type: 'folder', placement: { monitor, z } });
const app = (monitor: string, z: number) => ({ type: 'app', placement: { monitor, z } });

describe('captureSubtitle', () => {
  const cases = [
    { name: 'no windows', n: 0, text: 'No windows were found on your desktop.' },
    { name: 'one window', n: 1, text: '1 window found. Name the workspace and choose what to keep.' },
    { name: 'several', n: 5, text: '5 windows found. Name the workspace and choose what to keep.' },
  ];
  for (const c of cases) it(c.name, () => expect(captureSubtitle(c.n)).toBe(c.text));
});

describe('explorerTabMeta', () => {
  // Two tabs of one Explorer window (z 1 on A), a lone folder with the same z on B,
  // an app with the same z on A that is not a tab.
  const items = [folder('A', 1), app('A', 1), folder('B', 1), folder('A', 1), folder('A', 2)];
  const cases = [
    { name: 'first tab', index: 0, meta: 'Folder · Explorer tab 1 of 2' },
    { name: 'second tab counts in capture order', index: 3, meta: 'Folder · Explorer tab 2 of 2' },
    { name: 'same z on another monitor is its own window', index: 2, meta: null },
    { name: 'a lone folder', index: 4, meta: null },
    { name: 'not a folder', index: 1, meta: null },
  ];
  for (const c of cases) it(c.name, () => expect(explorerTabMeta(items, c.index)).toBe(c.meta));
});

describe('selection', () => {
  const cases = [
    { name: 'all of a group', selected: [true, false, true], indices: [0, 2], state: 'all', after: [false, false, false] },
    { name: 'some of a group', selected: [true, false, true], indices: [0, 1], state: 'some', after: [true, true, true] },
    { name: 'none', selected: [false, false, true], indices: [0, 1], state: 'none', after: [true, true, true] },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(selectionState(c.selected, c.indices)).toBe(c.state);
      expect(toggleSelection(c.selected, c.indices)).toEqual(c.after);
    });
  }

  it('counts and keeps the selected items in capture order', () => {
    const selected = [false, true, true];
    expect(selectedCountText(selected)).toBe('2 of 3 selected');
    expect(keptItems(['a', 'b', 'c'], selected)).toEqual(['b', 'c']);
  });

  it('asks for one window only when there were windows', () => {
    expect(selectionError([false, false])).toBe('Select at least one window to keep.');
    expect(selectionError([false, true])).toBeNull();
    expect(selectionError([])).toBeNull();
  });
});

describe('submit', () => {
  const cases = [
    { name: 'empty name moves the focus', nameErr: 'Name is required', sel: null, saving: false, action: 'focus-name' },
    { name: 'name error wins over selection', nameErr: 'Name is required', sel: 'Select at least one window to keep.', saving: false, action: 'focus-name' },
    { name: 'nothing selected saves nothing', nameErr: null, sel: 'Select at least one window to keep.', saving: false, action: 'nothing' },
    { name: 'a save under way is not doubled', nameErr: null, sel: null, saving: true, action: 'nothing' },
    { name: 'valid saves', nameErr: null, sel: null, saving: false, action: 'save' },
  ];
  for (const c of cases) it(c.name, () => expect(submitAction(c.nameErr, c.sel, c.saving)).toBe(c.action));

  it('shows errors in the foot only after the first submit', () => {
    expect(footNote(false, 'Name is required', null)).toEqual({ text: 'Press Enter to save', error: false });
    expect(footNote(true, 'Name is required', 'x')).toEqual({ text: 'Name is required', error: true });
    expect(footNote(true, null, 'Select at least one window to keep.').error).toBe(true);
    expect(footNote(true, null, null)).toEqual({ text: 'Press Enter to save', error: false });
  });
});

it('words the Store note for one app and for several', () => {
  expect(storeSkippedSentence(1)).toMatch(/^It's a Microsoft Store app and Windows didn't say/);
  expect(storeSkippedSentence(2)).toMatch(/^These are Microsoft Store apps and Windows/);
  expect(storeSkippedSentence(2)).toMatch(/Restore its window and capture again\.$/);
});

it('edits only the command of a console or of one tab', () => {
  const console_ = { type: 'console', shell: 'cmd', cwd: 'C:\\', command: '', placement: {} };
  expect(withCommand(console_, 'dir')).toEqual({ ...console_, command: 'dir' });
  const terminal = {
    type: 'terminal',
    tabs: [
      { shell: 'cmd', cwd: '', command: '' },
      { shell: 'wsl', cwd: '', command: '' },
    ],
  };
  const edited = withCommand(terminal, 'top', 1);
  expect(edited.tabs.map((t) => t.command)).toEqual(['', 'top']);
  expect(terminal.tabs[1].command).toBe('');
});
