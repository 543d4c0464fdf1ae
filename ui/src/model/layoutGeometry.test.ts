import { describe, expect, it } from 'vitest';
import { app } from '../../fakehost/fixtures.ts';
import {
  clampVisible,
  moveToMonitor,
  moveWindowBy,
  resizeWindowBy,
  setWindowRect,
  setWindowState,
  snapZoom,
  toMonitorRect,
  toScreenRect,
  typedRect,
} from './layoutGeometry.ts';
import type { Item, Monitor, MonitorRect, ScreenRect } from './records.ts';
import { monitorRect, screenRect } from './records.ts';

type Rect = [x: number, y: number, width: number, height: number];

const A = { id: 'A', bounds: [0, 0, 1920, 1080] as ScreenRect };
const B = { id: 'B', bounds: [1920, 0, 2560, 1440] as ScreenRect };
const monitors = [A, B] as unknown as Monitor[];
const on = (monitor: string, rect: Rect): Item => app('x.exe', monitor, 0, monitorRect(...rect));
const where = (item: Item) => [item.placement.monitor, item.placement.rect];

describe('moveWindowBy', () => {
  const cases: { name: string; sketch: string; from: Item; dx: number; dy: number; want: [string, Rect] }[] = [
    {
      name: 'centre on B re-homes',
      sketch: '[A   |##]B  ->  A|[####]B',
      from: on('A', [1500, 100, 800, 600]),
      dx: 600,
      dy: 0,
      want: ['B', [180, 100, 800, 600]],
    },
    {
      name: 'centre exactly on the left edge of B belongs to B, even without a move',
      sketch: 'cx = 1920',
      from: on('A', [1520, 100, 800, 600]),
      dx: 0,
      dy: 0,
      want: ['B', [-400, 100, 800, 600]],
    },
    {
      name: 'centre on no monitor keeps A and clamps x',
      sketch: '##[A ]  ->  #[A ]',
      from: on('A', [100, 100, 800, 600]),
      dx: -3000,
      dy: 0,
      want: ['A', [-760, 100, 800, 600]],
    },
    {
      name: 'centre below every monitor keeps A and clamps y',
      sketch: '[A]\n ##',
      from: on('A', [1500, 900, 800, 600]),
      dx: 0,
      dy: 1000,
      want: ['A', [1500, 1040, 800, 600]],
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const before = structuredClone(c.from);
      expect(where(moveWindowBy(c.from, monitors, c.dx, c.dy)), c.sketch).toEqual(c.want);
      expect(c.from).toEqual(before);
    });
  }

  it('leaves a window on an unrecorded monitor alone', () => {
    const item = on('GONE', [0, 0, 300, 300]);
    expect(moveWindowBy(item, monitors, 50, 50)).toBe(item);
  });

  it('keeps the key order of the placement', () => {
    const moved = moveWindowBy(on('A', [1500, 100, 800, 600]), monitors, 600, 0);
    expect(Object.keys(moved.placement)).toEqual(['monitor', 'rect', 'state', 'z', 'topmost', 'focused']);
  });
});

describe('sizes', () => {
  it('stops a resize at 200 x 120 and has no upper limit or clamp', () => {
    const item = on('A', [1800, 1000, 300, 200]);
    expect(resizeWindowBy(item, -150, -110).placement.rect).toEqual([1800, 1000, 200, 120]);
    expect(resizeWindowBy(item, 5000, 5000).placement.rect).toEqual([1800, 1000, 5300, 5200]);
  });

  it('takes typed values: size at least the minimum, position unclamped', () => {
    const item = on('A', [10, 20, 800, 600]);
    const cases: { name: string; field: 0 | 1 | 2 | 3; text: string; want: Rect | null }[] = [
      { name: 'width below minimum', field: 2, text: '150', want: [10, 20, 200, 600] },
      { name: 'far left x', field: 0, text: '-5000', want: [-5000, 20, 800, 600] },
      { name: 'exponent', field: 1, text: '1e3', want: [10, 1000, 800, 600] },
      { name: 'fraction rounds', field: 3, text: '12.6', want: [10, 20, 800, 120] },
      { name: 'fraction rounds, big enough', field: 0, text: '12.6', want: [13, 20, 800, 600] },
      { name: 'empty', field: 0, text: '', want: null },
      { name: 'spaces', field: 0, text: '  ', want: null },
      { name: 'not a number', field: 0, text: 'abc', want: null },
      { name: 'infinite', field: 0, text: 'Infinity', want: null },
    ];
    for (const c of cases) {
      const rect = typedRect(item.placement.rect, c.field, c.text);
      expect(rect === null ? null : setWindowRect(item, rect).placement.rect, c.name).toEqual(c.want);
    }
  });
});

describe('monitor and state', () => {
  it('moves to another monitor keeping the relative rect, clamped into it', () => {
    expect(where(moveToMonitor(on('B', [2500, 1300, 800, 600]), monitors, 'A'))).toEqual(['A', [1880, 1040, 800, 600]]);
    expect(where(moveToMonitor(on('A', [10, 10, 800, 600]), monitors, 'B'))).toEqual(['B', [10, 10, 800, 600]]);
    const item = on('A', [10, 10, 800, 600]);
    expect(moveToMonitor(item, monitors, 'nope')).toBe(item);
  });

  it('replaces the state only', () => {
    const item = on('A', [10, 10, 800, 600]);
    expect(setWindowState(item, 'maximized').placement).toEqual({ ...item.placement, state: 'maximized' });
  });

  it('clamps with the monitor size, not its origin', () => {
    expect(clampVisible(monitorRect(5000, -5000, 100, 100), B)).toEqual([2520, -60, 100, 100]);
  });
});

describe('screen and monitor rectangles', () => {
  it('converts by the monitor origin both ways', () => {
    const left = { bounds: screenRect(-1280, -200, 1280, 1024) };
    const cases: { name: string; monitor: { bounds: ScreenRect }; rect: Rect; screen: Rect }[] = [
      { name: 'right of the primary', monitor: B, rect: [80, 10, 640, 480], screen: [2000, 10, 640, 480] },
      { name: 'left of and above it', monitor: left, rect: [80, 50, 300, 200], screen: [-1200, -150, 300, 200] },
    ];
    for (const c of cases) {
      expect(toScreenRect(monitorRect(...c.rect), c.monitor), c.name).toEqual(c.screen);
      expect(toMonitorRect(screenRect(...c.screen), c.monitor), c.name).toEqual(c.rect);
    }
  });

  it('does not let one space pass for the other', () => {
    // @ts-expect-error a monitor's bounds are no placement rectangle
    const bounds: MonitorRect = A.bounds;
    // @ts-expect-error a placement rectangle is not on the screen until converted
    const placed: ScreenRect = on('A', [1, 2, 3, 4]).placement.rect;
    expect([bounds, placed]).toEqual([A.bounds, [1, 2, 3, 4]]);
  });
});

describe('snapZoom', () => {
  it('snaps to quarter steps between 1 and 4', () => {
    const cases: [number, number][] = [
      [1.13, 1.25],
      [1.1, 1],
      [0.2, 1],
      [9, 4],
      [2.5, 2.5],
    ];
    for (const [z, want] of cases) expect(snapZoom(z), String(z)).toBe(want);
    const steps = [1];
    while (steps.length < 20) steps.push(snapZoom(steps[steps.length - 1] + 0.25));
    expect(steps.slice(0, 14)).toEqual([1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.75, 4, 4]);
  });
});
