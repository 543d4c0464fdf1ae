import { describe, expect, it } from 'vitest';
import {
  clipIdBase,
  drawOrder,
  monitorShape,
  previewMetrics,
  windowClasses,
  windowContent,
  windowFrame,
  windowRect,
  type PreviewItem,
  type PreviewMonitor,
  type Rect,
} from './preview';
import { monitorRect, screenRect } from './records.ts';

const left: PreviewMonitor = {
  id: 'A',
  name: 'Left',
  bounds: screenRect(0, 0, 1920, 1080),
  workArea: screenRect(0, 0, 1920, 1040),
};
const right: PreviewMonitor = {
  id: 'B',
  name: 'Right',
  bounds: screenRect(1920, 0, 1920, 1080),
  workArea: screenRect(1920, 0, 1920, 1040),
};
const twoMonitors = [left, right];

function item(
  monitor: string,
  z: number,
  extra: Partial<PreviewItem['placement']> = {},
): PreviewItem {
  return {
    type: 'app',
    placement: { monitor, rect: monitorRect(100, 50, 800, 600), state: 'normal', z, ...extra },
  };
}

function expectRect(actual: Rect | readonly number[], expected: readonly number[]) {
  expect(actual).toHaveLength(expected.length);
  expected.forEach((v, i) => expect(actual[i]).toBeCloseTo(v, 2));
}

describe('previewMetrics', () => {
  const cases = [
    {
      name: 'full variant of two 1920x1080 side by side',
      compact: false,
      u: 85.333,
      g: 34.133,
      t: 187.733,
      viewBox: [-34.13, -187.73, 3908.27, 1301.87],
    },
    {
      name: 'compact variant of the same desktop',
      compact: true,
      u: 85.333,
      g: 68.267,
      t: 68.267,
      viewBox: [-68.27, -68.27, 3976.53, 1216.53],
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const m = previewMetrics(twoMonitors, c.compact)!;
      expect(m.u).toBeCloseTo(c.u, 2);
      expect(m.g).toBeCloseTo(c.g, 2);
      expect(m.t).toBeCloseTo(c.t, 2);
      expectRect(m.viewBox, c.viewBox);
    });
  }

  it('spans monitors left of and above the primary', () => {
    const above: PreviewMonitor = {
      id: 'C',
      name: '',
      bounds: screenRect(-1280, -1024, 1280, 1024),
      workArea: screenRect(-1280, -1024, 1280, 1024),
    };
    const m = previewMetrics([left, above], false)!;
    expect([m.minX, m.minY, m.maxX, m.maxY]).toEqual([-1280, -1024, 1920, 1080]);
    expect(m.u).toBeCloseTo(3200 / 45, 5);
  });

  it('has nothing to draw without monitors', () => {
    expect(previewMetrics([], false)).toBeNull();
    expect(previewMetrics([], true)).toBeNull();
  });
});

describe('windowRect', () => {
  const cases: { name: string; item: PreviewItem; rect: Rect | null }[] = [
    { name: 'normal window is offset by its monitor origin', item: item('B', 0), rect: [2020, 50, 800, 600] },
    {
      name: 'maximized window fills the work area whatever its rect',
      item: item('B', 0, { state: 'maximized', rect: monitorRect(5, 5, 10, 10) }),
      rect: [1920, 0, 1920, 1040],
    },
    {
      name: 'minimized window keeps its normal rect',
      item: item('A', 0, { state: 'minimized' }),
      rect: [100, 50, 800, 600],
    },
    { name: 'unknown monitor is not drawn', item: item('gone', 0), rect: null },
  ];
  for (const c of cases) {
    it(c.name, () => expect(windowRect(c.item, twoMonitors)).toEqual(c.rect));
  }
});

describe('drawOrder', () => {
  const cases: { name: string; items: PreviewItem[]; hovered?: number; order: number[] }[] = [
    {
      name: 'highest z first, top of the stack last',
      items: [item('A', 0), item('A', 2), item('B', 1)],
      order: [1, 2, 0],
    },
    {
      name: 'equal z keeps list order so the later item covers the earlier',
      items: [item('A', 1), item('B', 1), item('A', 1)],
      order: [0, 1, 2],
    },
    {
      name: 'hovered window comes last of all',
      items: [item('A', 0), item('A', 2), item('B', 1)],
      hovered: 1,
      order: [2, 0, 1],
    },
    {
      name: 'unmatched monitors leave gaps but keep positions',
      items: [item('gone', 0), item('A', 1), item('B', 0)],
      order: [1, 2],
    },
    {
      name: 'hover on an undrawn window changes nothing',
      items: [item('gone', 0), item('A', 1), item('B', 0)],
      hovered: 0,
      order: [1, 2],
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(drawOrder(c.items, twoMonitors, c.hovered).map((d) => d.index)).toEqual(c.order);
    });
  }
});

describe('windowClasses', () => {
  const items = [
    item('A', 0),
    item('A', 1, { state: 'minimized' }),
    item('B', 2),
    item('A', 3, { disabled: true }),
    item('gone', 4),
  ];
  const drawn = new Set([0, 1, 2, 3]);
  const cases: { name: string; index: number; selected?: number; hovered?: number; classes: string }[] = [
    { name: 'plain window', index: 0, classes: 'window' },
    { name: 'selected', index: 0, selected: 0, classes: 'window selected' },
    { name: 'hovered is not faded', index: 0, hovered: 0, classes: 'window hovered' },
    { name: 'same monitor as the hovered fades', index: 1, hovered: 0, classes: 'window faded minimized' },
    { name: 'other monitor keeps full opacity', index: 2, hovered: 0, classes: 'window' },
    { name: 'excluded item is off', index: 3, classes: 'window off' },
    { name: 'hover on an undrawn window fades nothing', index: 0, hovered: 4, classes: 'window' },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(windowClasses(items, c.index, drawn, c.selected, c.hovered)).toBe(c.classes);
    });
  }
});

describe('window frame and content', () => {
  const m = previewMetrics(twoMonitors, false)!;

  it('insets the frame by the gap', () => {
    const f = windowFrame(screenRect(100, 50, 800, 600), m);
    expectRect([f.x, f.y, f.w, f.h], [100 + m.g, 50 + m.g, 800 - 2 * m.g, 600 - 2 * m.g]);
  });

  it('never draws a window thinner than one unit', () => {
    const f = windowFrame(screenRect(0, 0, 40, 10), m);
    expect(f.w).toBe(1);
    expect(f.h).toBe(1);
  });

  it('draws the chip only while hovered, and never wider than the frame', () => {
    const f = windowFrame(screenRect(0, 0, 800, 600), m);
    expect(windowContent(f, m, 'notepad.exe', false, false).chip).toBeNull();
    const wide = windowContent(f, m, 'x'.repeat(200), true, false).chip!;
    expect(wide.width).toBeCloseTo(f.w - 0.8 * 0.5 * m.u, 5);
    const short = windowContent(f, m, 'ab', true, false).chip!;
    expect(short.width).toBeCloseTo(1.3 * m.u + m.u + 2 * 1.2 * m.u * 0.58, 5);
    expect(windowContent(f, m, 'ab', true, false).label.fontSize).toBeCloseTo(1.2 * m.u, 5);
  });

  it('puts the resize handle in the bottom-right inner corner', () => {
    const f = windowFrame(screenRect(0, 0, 800, 600), m);
    const h = windowContent(f, m, 'a', false, true).handle!;
    expect(h.x + h.size).toBeCloseTo(f.x + f.w, 5);
    expect(h.y + h.size).toBeCloseTo(f.y + f.h, 5);
  });
});

describe('monitorShape', () => {
  const m = previewMetrics(twoMonitors, false)!;
  const cases = [
    { name: 'before the first monitor list nothing is disconnected', ids: undefined, text: 'Right', off: false },
    { name: 'connected monitor', ids: ['A', 'B'], text: 'Right', off: false },
    { name: 'recorded but not connected', ids: ['A'], text: 'Right (not connected)', off: true },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const s = monitorShape(right, m, c.ids);
      expect(s.label.text).toBe(c.text);
      expect(s.disconnected).toBe(c.off);
    });
  }

  it('names an unnamed monitor by its place from the left, as the item groups do', () => {
    const unnamed = twoMonitors.map((x) => ({ ...x, name: '' }));
    expect(monitorShape(unnamed[1], m, ['A'], unnamed).label.text).toBe('Display 2 (not connected)');
  });

  it('is inset sideways only', () => {
    const s = monitorShape(right, m);
    expectRect([s.x, s.y, s.width, s.height], [1920 + m.g / 2, 0, 1920 - m.g, 1080]);
  });
});

it('keeps only safe characters in clip ids', () => {
  expect(clipIdBase(':r1: a/b_c-9')).toBe('r1ab_c-9');
});
