// A capture of two 1920x1080 monitors side by side, for tests of the capture dialog and its
// save: windows of both monitors interleaved, two tabs of one Explorer window, a console,
// a terminal with two tabs and a window on a monitor the capture does not list.
import type { CaptureResult, Item, Monitor, Placement } from './records.ts';
import { monitorRect, screenRect } from './records.ts';

export const LEFT: Monitor = {
  id: 'MON-LEFT',
  name: 'Dell U2720Q',
  primary: true,
  bounds: screenRect(0, 0, 1920, 1080),
  workArea: screenRect(0, 0, 1920, 1040),
  scale: 1,
};
export const RIGHT: Monitor = {
  id: 'MON-RIGHT',
  name: 'LG UltraFine',
  primary: false,
  bounds: screenRect(1920, 0, 1920, 1080),
  workArea: screenRect(1920, 0, 1920, 1040),
  scale: 1,
};

function at(monitor: string, z: number, state: Placement['state'] = 'normal'): Placement {
  return { monitor, rect: monitorRect(100, 80, 1200, 800), state, z, topmost: false, focused: z === 0 };
}

export function twoMonitorItems(): Item[] {
  return [
    { type: 'app', exe: 'C:\\Program Files\\Editor\\editor.exe', args: '', titleMatch: null, placement: at(RIGHT.id, 0) },
    { type: 'folder', path: 'C:\\Projects', placement: at(LEFT.id, 1) },
    { type: 'console', shell: 'cmd', cwd: 'C:\\Projects', command: '', placement: at(RIGHT.id, 2) },
    { type: 'folder', path: 'C:\\Users\\me\\Downloads', placement: at(LEFT.id, 1) },
    {
      type: 'terminal',
      tabs: [
        { shell: 'pwsh', cwd: 'C:\\Projects', command: '' },
        { shell: 'wsl', cwd: '\\\\wsl.localhost\\Ubuntu\\home\\me', command: '' },
      ],
      placement: at(LEFT.id, 3, 'maximized'),
    },
    { type: 'url', url: 'https://example.com/', placement: at('MON-GONE', 4) },
  ];
}

export function twoMonitorCapture(): CaptureResult {
  return {
    monitors: [LEFT, RIGHT],
    items: twoMonitorItems(),
    skipped: ['Task Manager (access denied)'],
    needsAdmin: true,
    storeSkipped: ['Calculator'],
  };
}
