import { FakeHost } from './fakeHost.ts';
import { LEFT, RIGHT, TWO_MONITORS, app, folder, sampleWorkspaces, url } from './fixtures.ts';

/** The fake host of `npm run fakehost`: two monitors, two workspaces, a capture of three windows. */
export function demoHost(): FakeHost {
  return new FakeHost({
    workspaces: sampleWorkspaces(),
    monitors: TWO_MONITORS,
    latency: 150,
    programNames: { 'C:\\Windows\\notepad.exe': 'Notepad' },
    capture: {
      monitors: TWO_MONITORS,
      items: [
        app('C:\\Windows\\notepad.exe', LEFT.id, 0),
        folder('C:\\Projects', LEFT.id, 1),
        url('https://example.org/', RIGHT.id, 2),
      ],
      skipped: [],
      needsAdmin: true,
      storeSkipped: [],
    },
  });
}
