// The capture dialog's rules, apart from its drawing: texts, selection, the Explorer tab
// line and what a submit does. The dialog (features/capture/CaptureDialog.tsx) only draws
// what these answer.
import { countText } from './labels.ts';

export const SELECTION_ERROR = 'Select at least one window to keep.';
export const SAVE_HINT = 'Press Enter to save';

/** The line under the dialog's heading. */
export function captureSubtitle(itemCount: number): string {
  return itemCount === 0
    ? 'No windows were found on your desktop.'
    : `${countText(itemCount, 'window')} found. Name the workspace and choose what to keep.`;
}

interface TabbedItem {
  type: string;
  placement: { monitor: string; z: number };
}

/**
 * "Folder · Explorer tab k of n" for a folder whose stacking index and monitor it shares
 * with other captured folders: those are the tabs of one Explorer window. Null otherwise,
 * and the row shows the type's name.
 */
export function explorerTabMeta(items: readonly TabbedItem[], index: number): string | null {
  const item = items[index];
  if (item.type !== 'folder') return null;
  const siblings: number[] = [];
  items.forEach((other, i) => {
    if (
      other.type === 'folder' &&
      other.placement.z === item.placement.z &&
      other.placement.monitor === item.placement.monitor
    ) {
      siblings.push(i);
    }
  });
  if (siblings.length < 2) return null;
  return `Folder · Explorer tab ${siblings.indexOf(index) + 1} of ${siblings.length}`;
}

export type SelectionState = 'all' | 'some' | 'none';

/** Whether all, some or none of the given rows are selected. */
export function selectionState(
  selected: readonly boolean[],
  indices: readonly number[],
): SelectionState {
  const n = indices.filter((i) => selected[i]).length;
  if (n === 0) return 'none';
  return n === indices.length ? 'all' : 'some';
}

/** A select-all box: selects all the given rows, or clears them when all were selected. */
export function toggleSelection(
  selected: readonly boolean[],
  indices: readonly number[],
): boolean[] {
  const value = selectionState(selected, indices) !== 'all';
  const next = [...selected];
  for (const i of indices) next[i] = value;
  return next;
}

export function selectionError(selected: readonly boolean[]): string | null {
  return selected.length > 0 && !selected.some(Boolean) ? SELECTION_ERROR : null;
}

export function selectedCountText(selected: readonly boolean[]): string {
  return `${selected.filter(Boolean).length} of ${selected.length} selected`;
}

/** The note at the left of the foot: an error (announced) after the first submit, else the hint. */
export function footNote(
  submitted: boolean,
  nameError: string | null,
  selError: string | null,
): { text: string; error: boolean } {
  const error = submitted ? (nameError ?? selError) : null;
  return error ? { text: error, error: true } : { text: SAVE_HINT, error: false };
}

export type SubmitAction = 'focus-name' | 'save' | 'nothing';

/** What a submit does once submitted is set. Invalid items never block it. */
export function submitAction(
  nameError: string | null,
  selError: string | null,
  saving: boolean,
): SubmitAction {
  if (nameError) return 'focus-name';
  if (selError || saving) return 'nothing';
  return 'save';
}

/** The items to keep, in capture order. */
export function keptItems<T>(items: readonly T[], selected: readonly boolean[]): T[] {
  return items.filter((_, i) => selected[i]);
}

export function itemWarning(firstMessage: string): string {
  return `${firstMessage}. You can fix this after saving.`;
}

export function storeSkippedSentence(entries: number): string {
  const who = entries === 1 ? "It's a Microsoft Store app" : 'These are Microsoft Store apps';
  return (
    `${who} and Windows didn't say which app right now (this happens while it's minimized ` +
    'or still starting). Restore its window and capture again.'
  );
}

export function skippedSummary(n: number): string {
  return `${countText(n, 'window')} skipped`;
}

/** Sets one item's command, or one tab's command, leaving the rest of the capture as taken. */
export function withCommand<T extends { type: string }>(item: T, command: string, tab?: number): T {
  if (tab === undefined) return { ...item, command };
  const tabs = (item as unknown as { tabs: { command: string }[] }).tabs.map((t, i) =>
    i === tab ? { ...t, command } : t,
  );
  return { ...item, tabs };
}
