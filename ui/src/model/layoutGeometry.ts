// Geometry of the layout editor, in desktop pixels. An item's rect is relative to its
// monitor's bounds origin; absolute positions are the monitor origin plus the rect, and the
// two conversions below are the only place one space becomes the other. Every function
// answers a new item and leaves the given one alone.
import type { Item, Monitor, MonitorRect, ScreenRect, WindowState } from './records.ts';

export const VISIBLE_MARGIN = 40;
export const MIN_WIDTH = 200;
export const MIN_HEIGHT = 120;
export const ZOOM_MIN = 1;
export const ZOOM_MAX = 4;
export const ZOOM_STEP = 0.25;
export const KEY_STEP = 10;
export const KEY_STEP_FINE = 1;

type Bounds = Pick<Monitor, 'id' | 'bounds'>;

/** A monitor-relative rectangle on the virtual screen. */
export function toScreenRect(rect: MonitorRect, monitor: Pick<Monitor, 'bounds'>): ScreenRect {
  const [x, y, w, h] = rect;
  return [monitor.bounds[0] + x, monitor.bounds[1] + y, w, h] as ScreenRect;
}

/** A rectangle of the virtual screen relative to the monitor's bounds origin. */
export function toMonitorRect(rect: ScreenRect, monitor: Pick<Monitor, 'bounds'>): MonitorRect {
  const [X, Y, w, h] = rect;
  return [X - monitor.bounds[0], Y - monitor.bounds[1], w, h] as MonitorRect;
}

function withRect<T extends Item>(item: T, monitor: string, rect: MonitorRect): T {
  return { ...item, placement: { ...item.placement, monitor, rect } };
}

/** Keeps 40 px of the window on the monitor; the size is unchanged. */
export function clampVisible(rect: MonitorRect, monitor: Bounds): MonitorRect {
  const [x, y, w, h] = rect;
  const W = monitor.bounds[2];
  const H = monitor.bounds[3];
  return [
    Math.min(Math.max(x, VISIBLE_MARGIN - w), W - VISIBLE_MARGIN),
    Math.min(Math.max(y, VISIBLE_MARGIN - h), H - VISIBLE_MARGIN),
    w,
    h,
  ] as MonitorRect;
}

/**
 * Moves by (dx, dy) and re-homes the window to the monitor under its centre (the first in
 * list order; left and top edges belong to a monitor, right and bottom do not). A centre on
 * no monitor keeps the old one. An item whose monitor is not recorded is left alone.
 */
export function moveWindowBy<T extends Item>(item: T, monitors: readonly Bounds[], dx: number, dy: number): T {
  const own = monitors.find((m) => m.id === item.placement.monitor);
  if (!own) return item;
  const [x, y, w, h] = toScreenRect(item.placement.rect, own);
  const X = x + dx;
  const Y = y + dy;
  const cx = X + w / 2;
  const cy = Y + h / 2;
  const target =
    monitors.find(
      (m) => m.bounds[0] <= cx && cx < m.bounds[0] + m.bounds[2] && m.bounds[1] <= cy && cy < m.bounds[1] + m.bounds[3],
    ) ?? own;
  return withRect(item, target.id, clampVisible(toMonitorRect([X, Y, w, h] as ScreenRect, target), target));
}

/** Grows or shrinks from the top left corner, never below 200 x 120; not clamped to the monitor. */
export function resizeWindowBy<T extends Item>(item: T, dw: number, dh: number): T {
  const [x, y, w, h] = item.placement.rect;
  return withRect(item, item.placement.monitor, [x, y, Math.max(MIN_WIDTH, w + dw), Math.max(MIN_HEIGHT, h + dh)] as MonitorRect);
}

/** Typed values: the position as given, the size at least 200 x 120. */
export function setWindowRect<T extends Item>(item: T, rect: MonitorRect): T {
  const [x, y, w, h] = rect;
  return withRect(item, item.placement.monitor, [x, y, Math.max(MIN_WIDTH, w), Math.max(MIN_HEIGHT, h)] as MonitorRect);
}

/** Keeps the relative position, clamped into the new monitor; an unknown id changes nothing. */
export function moveToMonitor<T extends Item>(item: T, monitors: readonly Bounds[], id: string): T {
  const target = monitors.find((m) => m.id === id);
  if (!target) return item;
  return withRect(item, id, clampVisible(item.placement.rect, target));
}

export function setWindowState<T extends Item>(item: T, state: WindowState): T {
  return { ...item, placement: { ...item.placement, state } };
}

export function snapZoom(z: number): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Math.round(z / ZOOM_STEP) * ZOOM_STEP));
}

/** A typed number field's text: the rounded number, or null for empty or not finite text. */
export function typedNumber(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) ? Math.round(n) : null;
}

/** The rect with field k (0 X, 1 Y, 2 Width, 3 Height) replaced by the typed text, or null. */
export function typedRect(rect: MonitorRect, field: 0 | 1 | 2 | 3, text: string): MonitorRect | null {
  const n = typedNumber(text);
  if (n === null) return null;
  const next = [...rect] as MonitorRect;
  next[field] = n;
  return next;
}
