// Grouping of a workspace's items by monitor, their order, the order of workspace cards and
// the tint of the index-th item.
import type { Item, Monitor, Workspace } from './records.ts';

export interface MonitorGroup {
  id: string;
  name: string;
  primary: boolean;
  /** Positions in the item list, in list order. */
  indices: number[];
}

export const OTHER_DISPLAY = 'Other display';

type GroupMonitor = Pick<Monitor, 'id' | 'name' | 'primary' | 'bounds'>;
type GroupItem = Pick<Item, 'placement'>;

/** A monitor's name, or "Display {k}" by its place from the left (then top) when it has none. */
export function monitorName(
  monitor: Pick<Monitor, 'id' | 'name'>,
  monitors: readonly { id: string; bounds: readonly number[] }[],
): string {
  if (monitor.name) return monitor.name;
  const sorted = [...monitors].sort((a, b) => a.bounds[0] - b.bounds[0] || a.bounds[1] - b.bounds[1]);
  const k = sorted.findIndex((m) => m.id === monitor.id);
  return k >= 0 ? `Display ${k + 1}` : 'Display';
}

/** Null with fewer than two monitors; otherwise the groups left to right, "Other display" last. */
export function groupByMonitor(monitors: readonly GroupMonitor[], items: readonly GroupItem[]): MonitorGroup[] | null {
  if (monitors.length < 2) return null;
  const sorted = [...monitors].sort((a, b) => a.bounds[0] - b.bounds[0] || a.bounds[1] - b.bounds[1]);
  const groups: MonitorGroup[] = sorted.map((m) => ({
    id: m.id,
    name: monitorName(m, monitors),
    primary: m.primary,
    indices: [],
  }));
  const other: MonitorGroup = { id: '', name: OTHER_DISPLAY, primary: false, indices: [] };
  groups.push(other);
  items.forEach((item, i) => {
    // The first group whose id matches; "Other display" (empty id) only takes the rest.
    const g = groups.find((g) => g !== other && g.id === item.placement.monitor) ?? other;
    g.indices.push(i);
  });
  return groups.filter((g) => g.indices.length > 0);
}

/** The items in group order, each group keeping its relative order. */
export function sortIntoGroups<T extends GroupItem>(monitors: readonly GroupMonitor[], items: readonly T[]): T[] {
  return groupOrder(monitors, items).map((i) => items[i]);
}

/** Where each item of sortIntoGroups comes from: its j-th item is items[groupOrder(...)[j]]. */
export function groupOrder(monitors: readonly GroupMonitor[], items: readonly GroupItem[]): number[] {
  const groups = groupByMonitor(monitors, items);
  return groups ? groups.flatMap((g) => g.indices) : items.map((_, i) => i);
}

/**
 * Moves the item at `from` into the slot of the item at `to`, inside one group. Answers the
 * very same array when nothing moves (other group, unknown position, from === to), so that
 * callers can tell by identity.
 */
export function reorderInGroup<T>(items: T[], groups: readonly MonitorGroup[] | null, from: number, to: number): T[] {
  const lists = groups ? groups.map((g) => [...g.indices]) : [items.map((_, i) => i)];
  const list = lists.find((l) => l.includes(from));
  if (!list || !list.includes(to) || from === to) return items;
  const p = list.indexOf(to);
  list.splice(list.indexOf(from), 1);
  list.splice(p, 0, from);
  return lists.flatMap((l) => l.map((i) => items[i]));
}

/** Favourites first, then by name in the user's locale, ignoring case and accents (stable). */
export function sortWorkspaces<T extends Pick<Workspace, 'name' | 'favorite'>>(workspaces: readonly T[]): T[] {
  const collator = new Intl.Collator(undefined, { sensitivity: 'base' });
  return [...workspaces].sort(
    (a, b) => Number(b.favorite === true) - Number(a.favorite === true) || collator.compare(a.name, b.name),
  );
}

export const DEFAULT_HUE = 215;

/** The hue in degrees of the item at position i: 215, 353, 130, 268, 45, ... */
export function windowHue(i: number): number {
  return Math.round((i * 137.508 + DEFAULT_HUE) % 360);
}
