// Geometry of the layout preview: everything the drawing needs, worked out from the
// recorded monitors and the items, in desktop pixels (the drawing's user units).
// Pure functions only; the component in features/preview/ turns them into SVG.
//
// The types below are the few fields the preview reads. The page's full records fit them
// structurally, so the preview never depends on more of a record than it draws.

import { monitorName } from './grouping.ts';
import { toScreenRect } from './layoutGeometry.ts';
import type { MonitorRect, ScreenRect } from './records.ts';

/** A rectangle of the drawing (its view box), in desktop pixels. */
export type Rect = readonly [x: number, y: number, width: number, height: number];

export interface PreviewMonitor {
  id: string;
  name: string;
  bounds: ScreenRect;
  workArea: ScreenRect;
}

export interface PreviewPlacement {
  monitor: string;
  rect: MonitorRect;
  state: 'normal' | 'maximized' | 'minimized';
  z: number;
  disabled?: boolean;
}

export interface PreviewItem {
  type: string;
  placement: PreviewPlacement;
}

export interface PreviewMetrics {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
  /** One 45th of the larger side of the desktop: every size of the drawing is a multiple. */
  u: number;
  /** Gap between monitors and around windows. */
  g: number;
  /** Top margin, room for the monitor names in the full variant. */
  t: number;
  viewBox: Rect;
}

/** The metrics of a drawing, or null when there are no monitors to draw. */
export function previewMetrics(
  monitors: readonly PreviewMonitor[],
  compact: boolean,
): PreviewMetrics | null {
  if (monitors.length === 0) return null;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const m of monitors) {
    const [x, y, w, h] = m.bounds;
    minX = Math.min(minX, x);
    minY = Math.min(minY, y);
    maxX = Math.max(maxX, x + w);
    maxY = Math.max(maxY, y + h);
  }
  // A degenerate desktop (zero-sized monitors) would give u = 0 and an empty view box;
  // one unit keeps the drawing finite instead of dividing by zero in the browser.
  const u = Math.max(maxX - minX, maxY - minY) / 45 || 1;
  const g = compact ? 0.8 * u : 0.4 * u;
  const t = compact ? g : 2.2 * u;
  return {
    minX,
    minY,
    maxX,
    maxY,
    u,
    g,
    t,
    viewBox: [minX - g, minY - t, maxX - minX + 2 * g, maxY - minY + t + g],
  };
}

/**
 * Where an item's window lies on the desktop, or null when its monitor is not recorded
 * (such a window is not drawn). Maximized windows fill the work area; minimized ones are
 * drawn at their normal rectangle.
 */
export function windowRect(item: PreviewItem, monitors: readonly PreviewMonitor[]): ScreenRect | null {
  const p = item.placement;
  const monitor = monitors.find((m) => m.id === p.monitor);
  if (!monitor) return null;
  if (p.state === 'maximized') return monitor.workArea;
  return toScreenRect(p.rect, monitor);
}

export interface MonitorShape {
  id: string;
  disconnected: boolean;
  x: number;
  y: number;
  width: number;
  height: number;
  rx: number;
  label: { x: number; y: number; fontSize: number; text: string };
}

/**
 * A monitor's rectangle (inset sideways only, so neighbours stay apart) and its label: its
 * name, or "Display {k}" among `monitors` when it has none. A monitor counts as disconnected
 * only once the connected ids are known.
 */
export function monitorShape(
  monitor: PreviewMonitor,
  metrics: PreviewMetrics,
  currentMonitorIds?: readonly string[] | null,
  monitors: readonly PreviewMonitor[] = [monitor],
): MonitorShape {
  const { u, g } = metrics;
  const [x, y, w, h] = monitor.bounds;
  const disconnected = currentMonitorIds != null && !currentMonitorIds.includes(monitor.id);
  const name = monitorName(monitor, monitors);
  return {
    id: monitor.id,
    disconnected,
    x: x + g / 2,
    y,
    width: w - g,
    height: h,
    rx: 0.5 * u,
    label: {
      x: x + g,
      y: y - 0.6 * u,
      fontSize: 1.1 * u,
      text: disconnected ? `${name} (not connected)` : name,
    },
  };
}

export interface DrawnWindow {
  /** Position of the item in the workspace's list: its hue and data-window come from it. */
  index: number;
  rect: ScreenRect;
}

/**
 * The windows in drawing order: bottom of the stack first (highest z), equal z in list
 * order, and the hovered window, when it is drawn, last of all.
 */
export function drawOrder(
  items: readonly PreviewItem[],
  monitors: readonly PreviewMonitor[],
  hoveredIndex?: number | null,
): DrawnWindow[] {
  const drawn: DrawnWindow[] = [];
  items.forEach((item, index) => {
    const rect = windowRect(item, monitors);
    if (rect) drawn.push({ index, rect });
  });
  // Array.prototype.sort is stable, so equal z keeps list order.
  drawn.sort((a, b) => items[b.index].placement.z - items[a.index].placement.z);
  if (hoveredIndex != null) {
    const at = drawn.findIndex((d) => d.index === hoveredIndex);
    if (at >= 0) drawn.push(...drawn.splice(at, 1));
  }
  return drawn;
}

/** The class list of one window group. */
export function windowClasses(
  items: readonly PreviewItem[],
  index: number,
  drawnIndices: ReadonlySet<number>,
  selectedIndex?: number | null,
  hoveredIndex?: number | null,
): string {
  const p = items[index].placement;
  const classes = ['window'];
  if (index === selectedIndex) classes.push('selected');
  const hoverDrawn = hoveredIndex != null && drawnIndices.has(hoveredIndex);
  if (hoverDrawn && index === hoveredIndex) classes.push('hovered');
  if (hoverDrawn && index !== hoveredIndex && items[hoveredIndex].placement.monitor === p.monitor) {
    classes.push('faded');
  }
  if (p.state === 'minimized') classes.push('minimized');
  if (p.disabled === true) classes.push('off');
  return classes.join(' ');
}

export interface WindowFrame {
  x: number;
  y: number;
  w: number;
  h: number;
  rx: number;
}

/** The window's frame, inset by the gap and never thinner than one unit. */
export function windowFrame(rect: ScreenRect, metrics: PreviewMetrics): WindowFrame {
  const { g, u } = metrics;
  const [X, Y, W, H] = rect;
  return {
    x: X + g,
    y: Y + g,
    w: Math.max(W - 2 * g, 1),
    h: Math.max(H - 2 * g, 1),
    rx: 0.3 * u,
  };
}

export interface WindowContent {
  icon: { x: number; y: number; size: number };
  label: { x: number; y: number; fontSize: number };
  /** Only while hovered: the solid backing of the label. */
  chip: { x: number; y: number; width: number; height: number; rx: number } | null;
  /** Only when resizing is offered and the window is in its normal state. */
  handle: { x: number; y: number; size: number; rx: number } | null;
}

/**
 * Icon, label, chip and handle of a window in the full variant. The chip's width is an
 * estimate from the character count: measuring text would need a layout pass per render.
 */
export function windowContent(
  frame: WindowFrame,
  metrics: PreviewMetrics,
  label: string,
  hovered: boolean,
  withHandle: boolean,
): WindowContent {
  const { u } = metrics;
  const p = 0.5 * u;
  const s = 1.3 * u;
  const f = hovered ? 1.2 * u : u;
  const { x, y, w, h } = frame;
  const handleSize = 1.1 * u;
  return {
    icon: { x: x + p, y: y + p, size: s },
    label: { x: x + p + s + 0.6 * p, y: y + p + 0.78 * s, fontSize: f },
    chip: hovered
      ? {
          x: x + 0.4 * p,
          y: y + 0.4 * p,
          width: Math.min(w - 0.8 * p, s + 2 * p + [...label].length * f * 0.58),
          height: s + 1.2 * p,
          rx: 0.3 * u,
        }
      : null,
    handle: withHandle
      ? { x: x + w - handleSize, y: y + h - handleSize, size: handleSize, rx: 0.2 * u }
      : null,
  };
}

/** Clip path ids are page-unique; only these characters are safe inside url(#...). */
export function clipIdBase(raw: string): string {
  return raw.replace(/[^A-Za-z0-9_-]/g, '');
}

export function clipId(base: string, index: number): string {
  return `${base}-clip-${index}`;
}
