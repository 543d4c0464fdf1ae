import { describe, expect, it } from 'vitest';
import { LEFT, RIGHT, app } from '../../fakehost/fixtures.ts';
import { groupByMonitor, reorderInGroup, sortIntoGroups, sortWorkspaces, windowHue } from './grouping.ts';
import { newItem } from './itemTypes.ts';
import type { Item, Monitor } from './records.ts';
import { screenRect } from './records.ts';

const unnamed = (id: string, x: number, y: number): Monitor => ({
  id,
  name: '',
  primary: false,
  bounds: screenRect(x, y, 100, 100),
  workArea: screenRect(x, y, 100, 100),
  scale: 1,
});

describe('groupByMonitor', () => {
  it('answers null for fewer than two monitors', () => {
    expect(groupByMonitor([LEFT], [app('a.exe')])).toBeNull();
    expect(groupByMonitor([], [])).toBeNull();
  });

  it('orders by x then y, names unnamed ones by position and puts strangers last', () => {
    // Right monitor listed first; two unnamed ones stacked at the same x.
    const monitors = [RIGHT, unnamed('LOW', -100, 500), unnamed('HIGH', -100, -500), LEFT];
    const items = [app('a', 'MON-RIGHT'), app('b', 'GONE'), app('c', 'LOW'), app('d', 'MON-LEFT'), app('e', 'HIGH')];
    expect(groupByMonitor(monitors, items)).toEqual([
      { id: 'HIGH', name: 'Display 1', primary: false, indices: [4] },
      { id: 'LOW', name: 'Display 2', primary: false, indices: [2] },
      { id: 'MON-LEFT', name: 'DELL U2720Q', primary: true, indices: [3] },
      { id: 'MON-RIGHT', name: 'Display 4', primary: false, indices: [0] },
      { id: '', name: 'Other display', primary: false, indices: [1] },
    ]);
  });

  it('drops groups without items, and an item with an empty monitor id is other', () => {
    const groups = groupByMonitor([LEFT, RIGHT], [app('a', ''), app('b', 'MON-LEFT')]);
    expect(groups?.map((g) => [g.name, g.indices])).toEqual([
      ['DELL U2720Q', [1]],
      ['Other display', [0]],
    ]);
  });
});

describe('sortIntoGroups and reorderInGroup', () => {
  const items: Item[] = [app('r1', 'MON-RIGHT'), app('l1', 'MON-LEFT'), app('r2', 'MON-RIGHT'), app('l2', 'MON-LEFT')];
  const names = (list: Item[]) => list.map((i) => (i.type === 'app' ? i.exe : ''));

  it('sorts into group order keeping relative order; unchanged without groups', () => {
    expect(names(sortIntoGroups([LEFT, RIGHT], items))).toEqual(['l1', 'l2', 'r1', 'r2']);
    expect(names(sortIntoGroups([LEFT], items))).toEqual(['r1', 'l1', 'r2', 'l2']);
  });

  it('moves into the slot of the target, up and down, within a group', () => {
    const groups = groupByMonitor([LEFT, RIGHT], items);
    expect(names(reorderInGroup(items, groups, 3, 1))).toEqual(['l2', 'l1', 'r1', 'r2']);
    expect(names(reorderInGroup(items, groups, 0, 2))).toEqual(['l1', 'l2', 'r2', 'r1']);
    const flat = [app('a'), app('b'), app('c')];
    expect(names(reorderInGroup(flat, null, 0, 2))).toEqual(['b', 'c', 'a']);
    expect(names(reorderInGroup(flat, null, 2, 0))).toEqual(['c', 'a', 'b']);
  });

  it('answers the very same list when nothing moves', () => {
    const groups = groupByMonitor([LEFT, RIGHT], items);
    const cases: [string, number, number][] = [
      ['across groups', 0, 1],
      ['onto itself', 2, 2],
      ['unknown position', 9, 0],
    ];
    for (const [name, from, to] of cases) expect(reorderInGroup(items, groups, from, to), name).toBe(items);
  });
});

describe('sortWorkspaces', () => {
  it('puts favourites first, compares names ignoring case and accents, stably', () => {
    const list = [
      { id: '1', name: 'beta' },
      { id: '2', name: 'Zulu', favorite: true },
      { id: '3', name: 'Élan' },
      { id: '4', name: 'elan' },
      { id: '5', name: 'Alpha', favorite: true },
    ];
    expect(sortWorkspaces(list).map((w) => w.id)).toEqual(['5', '2', '1', '3', '4']);
    expect(list[0].id).toBe('1');
  });
});

describe('windowHue', () => {
  it('walks the golden angle from 215', () => {
    expect([0, 1, 2, 3, 4, 5, 6, 7].map(windowHue)).toEqual([215, 353, 130, 268, 45, 183, 320, 98]);
  });
});

describe('newItem', () => {
  it('places on the primary monitor, above every item, with no admin or disabled key', () => {
    const item = newItem('app', { monitors: [RIGHT, LEFT], items: [app('a', 'x', 4), app('b', 'x', 9)] });
    expect(item.placement).toEqual({
      monitor: 'MON-LEFT',
      rect: [100, 100, 1200, 800],
      state: 'normal',
      z: 10,
      topmost: false,
      focused: false,
    });
  });

  it('falls back to the first monitor, then to none, and to z 0 without items', () => {
    expect(newItem('url', { monitors: [RIGHT], items: [] }).placement.monitor).toBe('MON-RIGHT');
    const bare = newItem('terminal', { monitors: [], items: [] });
    expect([bare.placement.monitor, bare.placement.z, bare.tabs]).toEqual(['', 0, [{ shell: 'cmd', cwd: '', command: '' }]]);
  });
});
