import { describe, expect, it } from 'vitest';
import { newItem } from './itemTypes.ts';
import type { Item } from './records.ts';
import {
  URL_EXAMPLE_MESSAGE,
  countProblems,
  validateDescription,
  validateFullPath,
  validateItem,
  validateName,
  validateUrl,
} from './validate.ts';

const empty = { monitors: [], items: [] };

describe('validateName', () => {
  const cases: { name: string; value: string; others?: string[]; want: string | undefined }[] = [
    { name: 'plain name', value: 'Work', want: undefined },
    { name: 'spaces only', value: '   ', want: 'Name is required' },
    { name: 'exactly 60', value: 'x'.repeat(60), want: undefined },
    { name: '61', value: 'x'.repeat(61), want: 'Name must be at most 60 characters' },
    { name: '60 inside spaces', value: `  ${'x'.repeat(60)}  `, want: undefined },
    { name: 'emoji count as two units', value: '😀'.repeat(31), want: 'Name must be at most 60 characters' },
    {
      name: 'duplicate by case and spaces',
      value: ' WORK ',
      others: ['Home', '  work'],
      want: 'Another workspace already has this name',
    },
    { name: 'Unicode lower-casing', value: 'ÄRGER', others: ['ärger'], want: 'Another workspace already has this name' },
    { name: 'required comes before duplicate', value: '', others: [''], want: 'Name is required' },
  ];
  for (const c of cases) {
    it(c.name, () => expect(validateName(c.value, c.others ?? [])).toBe(c.want));
  }
});

describe('validateDescription', () => {
  it('allows 120 trimmed characters and empty, refuses 121', () => {
    expect(validateDescription('')).toBeUndefined();
    expect(validateDescription(` ${'d'.repeat(120)} `)).toBeUndefined();
    expect(validateDescription('d'.repeat(121))).toBe('Description must be at most 120 characters');
  });
});

describe('validateFullPath', () => {
  const bad = 'Folder must be a full path, like C:\\Projects';
  const cases: { name: string; value: string; want: string | undefined }[] = [
    { name: 'lower-case drive with slash', value: 'c:/work', want: undefined },
    { name: 'drive root', value: 'D:\\', want: undefined },
    { name: 'network share', value: '\\\\server\\share', want: undefined },
    { name: 'trimmed first', value: '  C:\\x  ', want: undefined },
    { name: 'empty', value: '  ', want: 'Folder is required' },
    { name: 'drive and colon only', value: 'C:', want: bad },
    { name: 'relative folder', value: 'Projects\\x', want: bad },
    { name: 'server only', value: '\\\\server', want: bad },
    { name: 'server and backslash only', value: '\\\\server\\', want: bad },
    { name: 'network path with forward slashes', value: '//server/share', want: bad },
    { name: 'digit as drive', value: '1:\\x', want: bad },
  ];
  for (const c of cases) {
    it(c.name, () => expect(validateFullPath(c.value, 'Folder')).toBe(c.want));
  }
});

describe('validateUrl', () => {
  const cases: { name: string; value: string; want: string | undefined }[] = [
    { name: 'https with spaces around', value: '  https://example.com/a?b  ', want: undefined },
    { name: 'http', value: 'http://localhost:8080', want: undefined },
    { name: 'empty', value: '', want: 'URL is required' },
    { name: 'not a URL', value: 'example.com', want: URL_EXAMPLE_MESSAGE },
    { name: 'ftp', value: 'ftp://example.com', want: 'URL must start with http:// or https://' },
    { name: 'upper-case scheme is lower-cased', value: 'HTTPS://EXAMPLE.COM', want: undefined },
  ];
  for (const c of cases) {
    it(c.name, () => expect(validateUrl(c.value)).toBe(c.want));
  }
  it('example message begins as promised', () => {
    expect(URL_EXAMPLE_MESSAGE.startsWith('Enter a valid URL, like https://')).toBe(true);
  });
});

describe('validateItem and countProblems', () => {
  it('answers one entry per problem with the keys of the item', () => {
    const cases: { name: string; item: Item; want: Record<string, string> }[] = [
      { name: 'new app', item: newItem('app', empty), want: { exe: 'Program is required' } },
      { name: 'app with a bare program name', item: { ...newItem('app', empty), exe: 'notepad.exe' }, want: {} },
      { name: 'new file', item: newItem('file', empty), want: { path: 'File is required' } },
      { name: 'new url', item: newItem('url', empty), want: { url: 'URL is required' } },
      { name: 'new console', item: newItem('console', empty), want: { cwd: 'Working folder is required' } },
      { name: 'new store', item: newItem('store', empty), want: { appId: 'App ID is required' } },
      { name: 'terminal without tabs', item: { ...newItem('terminal', empty), tabs: [] }, want: { tabs: 'Add at least one tab' } },
      {
        name: 'terminal with two empty tabs',
        item: {
          ...newItem('terminal', empty),
          tabs: [
            { shell: 'cmd', cwd: '', command: '' },
            { shell: 'wsl', cwd: 'home', command: '' },
          ],
        },
        want: { 'tab0.cwd': 'Folder is required', 'tab1.cwd': 'Folder must be a full path, like C:\\Projects' },
      },
    ];
    for (const c of cases) expect(validateItem(c.item), c.name).toEqual(c.want);
  });

  it('counts name, description and every item entry', () => {
    const terminal = { ...newItem('terminal', empty), tabs: [] };
    const items = [newItem('app', empty), terminal, { ...newItem('folder', empty), path: 'C:\\ok' }];
    expect(countProblems('', [], items)).toBe(3);
    expect(countProblems('ok', [], items, 'd'.repeat(121))).toBe(3);
    expect(countProblems('ok', ['OK'], [], 'd'.repeat(121))).toBe(2);
    expect(countProblems('ok', [], [])).toBe(0);
  });
});
