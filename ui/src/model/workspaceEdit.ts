// The rules of the workspace view that are not drawing: when a new stored copy replaces the
// local item list, what dirty means, where Save points at a problem, how rows reorder by
// keyboard, and what a launch's banner says.
import { itemTypeInfo } from './itemTypes.ts';
import { countText } from './labels.ts';
import { groupOrder, monitorName, type MonitorGroup } from './grouping.ts';
import type { Item, LaunchSummary, Monitor } from './records.ts';
import { validateItem } from './validate.ts';

/** Exact JSON text comparison, key order included: the stored form is the reference. */
export function sameItems(a: readonly Item[] | null, b: readonly Item[] | null): boolean {
  return a !== null && b !== null && JSON.stringify(a) === JSON.stringify(b);
}

export interface LocalItems {
  local: Item[];
  /** The stored items as last seen. */
  previousStored: Item[];
  /** The items the Save under way sent; null when none runs. */
  justSaved: Item[] | null;
}

/**
 * A new stored copy arrived. Local items that are still the old stored ones, or exactly what
 * the Save under way sent, give way to it; anything else is an edit the copy does not hold,
 * and stays.
 *
 * A copy whose items did not change (the answer of a name, star, icon or launch save) takes
 * nothing and keeps the mark of the Save under way: a rename answered while a Save waits in
 * the queue must not put the old items back on screen, or a failure of that Save would lose
 * the edits it carried.
 */
export function takeStored(state: LocalItems, stored: Item[]): LocalItems {
  if (sameItems(stored, state.previousStored)) return { ...state, previousStored: stored };
  const untouched = sameItems(state.local, state.previousStored) || sameItems(state.local, state.justSaved);
  return { local: untouched ? stored : state.local, previousStored: stored, justSaved: null };
}

/**
 * The end of a Save, with the items it stored (null when it failed): clears its mark; after a
 * success, items it sent that are still shown become the stored ones. The answer may or may
 * not have been taken yet (it may have held exactly the stored items already, and a redraw
 * may take it only after this), so they come from the answer itself.
 */
export function endSave(state: LocalItems, stored: Item[] | null): LocalItems {
  if (stored !== null && state.justSaved !== null && sameItems(state.local, state.justSaved)) {
    return { local: stored, previousStored: stored, justSaved: null };
  }
  return { ...state, justSaved: null };
}

/**
 * When a stored copy took the place of the local items (takeStored, endSave): for each new
 * position, the position its item had in the local list, so that the open row and the focus
 * stay with their item. A Save's answer holds the items it sent in group order; any other
 * copy that replaces untouched items keeps their positions. Null when the lengths differ.
 */
export function carriedPositions(
  monitors: readonly Pick<Monitor, 'id' | 'name' | 'primary' | 'bounds'>[],
  before: LocalItems,
  taken: readonly Item[],
): number[] | null {
  if (taken.length !== before.local.length) return null;
  if (sameItems(before.local, before.justSaved)) return groupOrder(monitors, before.local);
  return before.local.map((_, i) => i);
}

/** The first item, in list order, with any problem; -1 when none has one. */
export function firstBadItem(items: readonly Item[]): number {
  return items.findIndex((item) => Object.keys(validateItem(item)).length > 0);
}

/** The row before (-1) or after (+1) position i in its group, or null at the group's edge. */
export function neighbourInGroup(count: number, groups: readonly MonitorGroup[] | null, i: number, step: -1 | 1): number | null {
  const list = groups ? groups.find((g) => g.indices.includes(i))?.indices : Array.from({ length: count }, (_, k) => k);
  if (!list) return null;
  const at = list.indexOf(i) + step;
  return at >= 0 && at < list.length ? list[at] : null;
}

/** "{type} on {monitor}", with ", {state}" when not normal. */
export function itemMeta(item: Item, monitors: readonly Pick<Monitor, 'id' | 'name' | 'primary' | 'bounds'>[]): string {
  const found = monitors.find((m) => m.id === item.placement.monitor);
  const monitor = found ? monitorName(found, monitors) : 'unknown monitor';
  const state = item.placement.state === 'normal' ? '' : `, ${item.placement.state}`;
  return `${itemTypeInfo(item.type).name} on ${monitor}${state}`;
}

/** The arguments of an app, the command or folder of a console, the tab count of a terminal. */
export function itemDetail(item: Item): string {
  switch (item.type) {
    case 'app':
      return item.args;
    case 'console':
      return item.command || item.cwd;
    case 'terminal':
      return countText(item.tabs.length, 'tab');
    default:
      return '';
  }
}

export type BannerKind = 'success' | 'warn' | 'error';

export interface LaunchBannerText {
  kind: BannerKind;
  title: string;
  counts: [number, string][];
  notes: string[];
}

export function launchBannerText(s: LaunchSummary): LaunchBannerText {
  const kind: BannerKind =
    s.failed.length > 0 ? 'error' : s.skipped.length > 0 || s.monitorNotes.length > 0 ? 'warn' : 'success';
  const title =
    kind === 'error'
      ? 'Launched with errors'
      : kind === 'warn'
        ? 'Launched with notes'
        : s.placed === 0 && s.launched === 0
          ? 'Nothing to launch'
          : 'Workspace launched';
  return {
    kind,
    title,
    counts: [
      [s.placed, 'placed'],
      [s.launched, 'launched'],
      [s.skipped.length, 'skipped'],
      [s.failed.length, 'failed'],
    ],
    notes: [...s.failed.map((f) => `Failed: ${f}`), ...s.skipped.map((k) => `Skipped: ${k}`), ...s.monitorNotes],
  };
}
