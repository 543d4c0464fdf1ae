import { describe, expect, it } from 'vitest';
import { newItem } from './itemTypes.ts';
import { countText, itemLabel, tabPlace, wslPlace } from './labels.ts';
import type { Item } from './records.ts';

const empty = { monitors: [], items: [] };

describe('countText', () => {
  it('adds s unless one', () => {
    expect([countText(1, 'window'), countText(0, 'window'), countText(3, 'item')]).toEqual([
      '1 window',
      '0 windows',
      '3 items',
    ]);
  });
});

describe('itemLabel', () => {
  const cases: { name: string; item: Item; want: string }[] = [
    { name: 'app file name', item: { ...newItem('app', empty), exe: 'C:\\Windows\\notepad.exe' }, want: 'notepad.exe' },
    { name: 'app path ending in a backslash', item: { ...newItem('app', empty), exe: 'C:\\Tools\\Editor\\' }, want: 'Editor' },
    { name: 'app path of separators only', item: { ...newItem('app', empty), exe: '\\\\' }, want: '\\\\' },
    { name: 'new app', item: newItem('app', empty), want: 'New app' },
    { name: 'file with forward slashes', item: { ...newItem('file', empty), path: 'C:/a/b/report.docx' }, want: 'report.docx' },
    { name: 'new file', item: newItem('file', empty), want: 'New file' },
    { name: 'url', item: { ...newItem('url', empty), url: 'https://example.com' }, want: 'https://example.com' },
    { name: 'new url', item: newItem('url', empty), want: 'New URL' },
    { name: 'folder is its path', item: { ...newItem('folder', empty), path: 'C:\\Projects' }, want: 'C:\\Projects' },
    { name: 'new folder', item: newItem('folder', empty), want: 'New folder' },
    { name: 'console in', item: { ...newItem('console', empty), shell: 'pwsh', cwd: 'C:\\src' }, want: 'pwsh in C:\\src' },
    { name: 'new console', item: { ...newItem('console', empty), shell: 'wsl' }, want: 'New wsl console' },
    { name: 'store name', item: { ...newItem('store', empty), appId: 'A!b', name: 'Calculator' }, want: 'Calculator' },
    { name: 'store id', item: { ...newItem('store', empty), appId: 'A!b' }, want: 'A!b' },
    { name: 'new store', item: newItem('store', empty), want: 'New Store app' },
    { name: 'terminal one tab', item: newItem('terminal', empty), want: 'Terminal (1 tab)' },
    { name: 'terminal no tabs', item: { ...newItem('terminal', empty), tabs: [] }, want: 'Terminal (0 tabs)' },
  ];
  for (const c of cases) it(c.name, () => expect(itemLabel(c.item)).toBe(c.want));
});

describe('wslPlace and tabPlace', () => {
  const cases: { name: string; path: string; want: string }[] = [
    { name: 'current share', path: '\\\\wsl.localhost\\Ubuntu\\home\\me', want: 'Ubuntu:/home/me' },
    { name: 'older share, any case', path: '\\\\WSL$\\Debian\\etc', want: 'Debian:/etc' },
    { name: 'distribution root', path: '\\\\wsl.localhost\\Ubuntu', want: 'Ubuntu:/' },
    { name: 'Windows path unchanged', path: 'C:\\Users\\me', want: 'C:\\Users\\me' },
    { name: 'other server unchanged', path: '\\\\server\\share\\x', want: '\\\\server\\share\\x' },
  ];
  for (const c of cases) it(c.name, () => expect(wslPlace(c.path)).toBe(c.want));

  it('puts the shell before the place, alone without a folder', () => {
    expect(tabPlace({ shell: 'wsl', cwd: '\\\\wsl$\\Ubuntu\\srv', command: '' })).toBe('wsl · Ubuntu:/srv');
    expect(tabPlace({ shell: 'cmd', cwd: '', command: 'dir' })).toBe('cmd');
  });
});
