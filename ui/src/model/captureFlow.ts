// The capture flow and the saving of a capture, as UiRoot runs them. The root hands in its
// state setters and its guardedCall; nothing here knows React.
import type { CommandClient } from './commandClient.ts';
import { sortIntoGroups } from './grouping.ts';
import { countText } from './labels.ts';
import type { CaptureResult, Item, Monitor, Workspace } from './records.ts';

/** guardedCall of the root: the result, or null after an error toast. */
export type GuardedCall = <T>(action: () => Promise<T>) => Promise<T | null>;

export interface CaptureFlowDeps {
  client: Pick<CommandClient, 'capture'>;
  guardedCall: GuardedCall;
  /** capturing on and off: every capture button shows "Capturing" meanwhile. */
  setCapturing(flag: boolean): void;
  /** The result becomes captureResult and captureCount rises by one (a fresh dialog). */
  showResult(result: CaptureResult): void;
}

/**
 * One capture at a time. The guard is read and set at once, not through a redraw, so a
 * second request that arrives in the same tick (Ctrl+N racing the tray's event) is ignored.
 */
export class CaptureFlow {
  private running = false;

  constructor(private readonly deps: CaptureFlowDeps) {}

  get busy(): boolean {
    return this.running;
  }

  async run(): Promise<void> {
    if (this.running) return;
    this.running = true;
    this.deps.setCapturing(true);
    try {
      const result = await this.deps.guardedCall(() => this.deps.client.capture());
      if (result) this.deps.showResult(result);
    } finally {
      this.running = false;
      this.deps.setCapturing(false);
    }
  }
}

export interface SaveCaptureDeps {
  client: Pick<CommandClient, 'saveWorkspace' | 'listMonitors'>;
  guardedCall: GuardedCall;
  /** The capture the dialog shows, or null when none is open. */
  captureResult(): CaptureResult | null;
  /** Empties captureResult, which closes the dialog (only called while it shows this capture). */
  closeDialog(): void;
  /** Takes any entry with the stored id out of the list and appends the stored workspace. */
  putWorkspace(stored: Workspace): void;
  setMonitorIds(ids: string[]): void;
  toast(kind: 'success' | 'error', text: string): void;
  /** guardedNavigate to the new workspace (it may ask about unsaved edits first). */
  openWorkspace(id: string): void | Promise<void>;
}

/** The workspace a capture is saved as: a new id, the capture's monitors, items grouped. */
export function captureWorkspace(name: string, monitors: Monitor[], items: Item[]): Workspace {
  return { id: '', name, monitors, items: sortIntoGroups(monitors, items) };
}

/**
 * Saves the kept items of the open capture. Answers true when the workspace was stored.
 *
 * Once `save_workspace` has succeeded the workspace exists, so the success path finishes
 * whatever `list_monitors` does: a failure there only shows its own toast and keeps the
 * old monitor ids. Leaving the dialog open would invite a second Save, and a second copy.
 */
export async function saveCapture(
  deps: SaveCaptureDeps,
  name: string,
  items: Item[],
): Promise<boolean> {
  const capture = deps.captureResult();
  if (!capture) return false;
  const workspace = captureWorkspace(name, capture.monitors, items);
  const stored = await deps.guardedCall(() => deps.client.saveWorkspace(workspace));
  if (!stored) return false;
  const monitors = await deps.guardedCall(() => deps.client.listMonitors());
  if (monitors) deps.setMonitorIds(monitors.map((m) => m.id));
  // A capture from the tray may have replaced the dialog while this save ran: that newer
  // dialog stays, or its capture would be lost with nothing on screen to say so.
  if (deps.captureResult() === capture) deps.closeDialog();
  deps.putWorkspace(stored);
  deps.toast('success', `Saved "${stored.name}" with ${countText(stored.items.length, 'item')}`);
  await deps.openWorkspace(stored.id);
  return true;
}
