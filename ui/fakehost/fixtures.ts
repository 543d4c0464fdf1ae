// Small records for tests and the demo: two monitors side by side and workspaces on them.
import type { Item, Monitor, Workspace } from '../src/model/records.ts';
import { monitorRect, screenRect } from '../src/model/records.ts';

export const LEFT: Monitor = {
  id: 'MON-LEFT',
  name: 'DELL U2720Q',
  primary: true,
  bounds: screenRect(0, 0, 1920, 1080),
  workArea: screenRect(0, 0, 1920, 1040),
  scale: 1,
};
export const RIGHT: Monitor = {
  id: 'MON-RIGHT',
  name: '',
  primary: false,
  bounds: screenRect(1920, 0, 1280, 1024),
  workArea: screenRect(1920, 0, 1280, 1024),
  scale: 1,
};
export const TWO_MONITORS: Monitor[] = [LEFT, RIGHT];

export function app(exe: string, monitor = LEFT.id, z = 0, rect: Item['placement']['rect'] = monitorRect(100, 100, 1200, 800)): Item {
  return {
    type: 'app',
    exe,
    args: '',
    titleMatch: null,
    placement: { monitor, rect, state: 'normal', z, topmost: false, focused: false },
  };
}
export function folder(path: string, monitor = LEFT.id, z = 0): Item {
  return {
    type: 'folder',
    path,
    placement: { monitor, rect: monitorRect(200, 150, 900, 600), state: 'normal', z, topmost: false, focused: false },
  };
}
export function url(address: string, monitor = LEFT.id, z = 0): Item {
  return {
    type: 'url',
    url: address,
    placement: { monitor, rect: monitorRect(0, 0, 1280, 900), state: 'maximized', z, topmost: false, focused: false },
  };
}

export function workspace(id: string, name: string, items: Item[] = [], extra: Partial<Workspace> = {}): Workspace {
  return { id, name, monitors: structuredClone(TWO_MONITORS), items, ...extra };
}

export function sampleWorkspaces(): Workspace[] {
  return [
    workspace('writing', 'Writing', [
      app('C:\\Windows\\notepad.exe', LEFT.id, 0),
      folder('C:\\Users\\me\\Documents', RIGHT.id, 1),
    ]),
    workspace(
      'research',
      'Research',
      [url('https://example.com/', LEFT.id, 0), app('C:\\Tools\\calc.exe', RIGHT.id, 1, monitorRect(40, 40, 600, 500))],
      { favorite: true, description: 'Reading and notes' },
    ),
  ];
}

/** One item of every kind on two monitors: an excluded one, one run as administrator. */
export function everyKind(): Item[] {
  const at = (monitor: string, z: number, extra: Partial<Item['placement']> = {}): Item['placement'] => ({
    monitor,
    rect: monitorRect(120, 90, 1000, 700),
    state: 'normal',
    z,
    topmost: false,
    focused: z === 0,
    ...extra,
  });
  return [
    { type: 'app', exe: 'C:\\Windows\\notepad.exe', args: '', titleMatch: null, placement: at(LEFT.id, 0, { admin: true }) },
    { type: 'file', path: 'C:\\Notes\\todo.md', titleMatch: null, placement: at(LEFT.id, 1) },
    { type: 'url', url: 'https://example.com/', placement: at(RIGHT.id, 2, { state: 'maximized' }) },
    { type: 'folder', path: 'C:\\Projects', placement: at(LEFT.id, 3, { disabled: true }) },
    { type: 'console', shell: 'pwsh', cwd: 'C:\\Projects', command: 'git status', placement: at(RIGHT.id, 4) },
    {
      type: 'terminal',
      tabs: [
        { shell: 'cmd', cwd: 'C:\\Projects', command: '' },
        { shell: 'wsl', cwd: '\\\\wsl.localhost\\Ubuntu\\home\\me', command: 'htop' },
      ],
      placement: at(LEFT.id, 5, { state: 'minimized' }),
    },
    { type: 'store', appId: 'Microsoft.WindowsCalculator_8wekyb3d8bbwe!App', name: 'Calculator', titleMatch: null, placement: at(RIGHT.id, 6) },
  ];
}
