// Geometry of the layout editor, in desktop pixels. An item's rect is relative to its
// monitor's bounds origin; absolute positions are the monitor origin plus the rect. Every
// function answers a new item and leaves the given one alone.
import type { Item, Monitor, Rect, WindowState } from './records.ts';

export const VISIBLE_MARGIN = 40;
export const MIN_WIDTH = 200;
export const MIN_HEIGHT = 120;
export const ZOOM_MIN = 1;
export const ZOOM_MAX = 4;
export const ZOOM_STEP = 0.25;
export const KEY_STEP = 10;
export const KEY_STEP_FINE = 1;

type Bounds = Pick<Monitor, 'id' | 'bounds'>;

function withRect<T extends Item>(item: T, monitor: string, rect: Rect): T {
  return { ...item, placement: { ...item.placement, monitor, rect } };
}

/** Keeps 40 px of the window on the monitor; the size is unchanged. */
export function clampVisible(rect: Rect, monitor: Bounds): Rect {
  const [x, y, w, h] = rect;
  const W = monitor.bounds[2];
  const H = monitor.bounds[3];
  return [
    Math.min(Math.max(x, VISIBLE_MARGIN - w), W - VISIBLE_MARGIN),
    Math.min(Math.max(y, VISIBLE_MARGIN - h), H - VISIBLE_MARGIN),
    w,
    h,
  ];
}

/**
 * Moves by (dx, dy) and re-homes the window to the monitor under its centre (the first in
 * list order; left and top edges belong to a monitor, right and bottom do not). A centre on
 * no monitor keeps the old one. An item whose monitor is not recorded is left alone.
 */
export function moveWindowBy<T extends Item>(item: T, monitors: readonly Bounds[], dx: number, dy: number): T {
  const own = monitors.find((m) => m.id === item.placement.monitor);
  if (!own) return item;
  const [x, y, w, h] = item.placement.rect;
  const X = own.bounds[0] + x + dx;
  const Y = own.bounds[1] + y + dy;
  const cx = X + w / 2;
  const cy = Y + h / 2;
  const target =
    monitors.find(
      (m) => m.bounds[0] <= cx && cx < m.bounds[0] + m.bounds[2] && m.bounds[1] <= cy && cy < m.bounds[1] + m.bounds[3],
    ) ?? own;
  return withRect(item, target.id, clampVisible([X - target.bounds[0], Y - target.bounds[1], w, h], target));
}

/** Grows or shrinks from the top left corner, never below 200 x 120; not clamped to the monitor. */
export function resizeWindowBy<T extends Item>(item: T, dw: number, dh: number): T {
  const [x, y, w, h] = item.placement.rect;
  return withRect(item, item.placement.monitor, [x, y, Math.max(MIN_WIDTH, w + dw), Math.max(MIN_HEIGHT, h + dh)]);
}

/** Typed values: the position as given, the size at least 200 x 120. */
export function setWindowRect<T extends Item>(item: T, rect: Rect): T {
  const [x, y, w, h] = rect;
  return withRect(item, item.placement.monitor, [x, y, Math.max(MIN_WIDTH, w), Math.max(MIN_HEIGHT, h)]);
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
export function typedRect(rect: Rect, field: 0 | 1 | 2 | 3, text: string): Rect | null {
  const n = typedNumber(text);
  if (n === null) return null;
  const next: Rect = [...rect];
  next[field] = n;
  return next;
}
