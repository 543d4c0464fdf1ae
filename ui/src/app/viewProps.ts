// What UiRoot hands the views it draws. The views are written against these shapes.
import type { CaptureResult, Item, LaunchSummary, Workspace } from '../model/records.ts';
import type { FieldChanges } from '../model/saveQueue.ts';

export interface HomeViewProps {
  workspaces: Workspace[];
  /** true until the start-up load has ended. */
  loading: boolean;
  capturing: boolean;
  /** Ids of the monitors connected now; undefined until list_monitors has answered. */
  currentMonitorIds: string[] | undefined;
  onCapture: () => void;
  /** guardedNavigate to the workspace. */
  onOpen: (id: string) => void;
  /** launchFromHome: launch through guardedCall, then its toast. Settles when done. */
  onLaunch: (id: string) => Promise<void>;
  /** SaveQueue toggleFavourite. */
  onToggleFavourite: (id: string) => void;
  onUpdateFromScreen: (id: string) => Promise<void>;
  /** deleteWorkspace with its confirmation. */
  onDelete: (id: string) => Promise<void>;
}

export interface CaptureDialogProps {
  result: CaptureResult;
  /** The names of all workspaces (for the duplicate-name check). */
  workspaceNames: string[];
  /** Present only when the program is known not to run elevated. */
  onRestartAsAdmin?: () => Promise<void>;
  /** Empties the capture, which closes the dialog. */
  onCancel: () => void;
  /** saveCapture: true when it was stored (the dialog is then closed by UiRoot). */
  onSave: (name: string, items: Item[]) => Promise<boolean>;
}

export interface WorkspaceViewProps {
  workspace: Workspace;
  otherNames: string[];
  currentMonitorIds: string[] | undefined;
  setDirty: (dirty: boolean) => void;
  onHome: () => void;
  /** saveItems: the latest stored copy with these items; answers the stored copy, or null. */
  onSave: (workspace: Workspace) => Promise<Workspace | null>;
  /** saveFields: a merge of these fields into the latest stored copy (launch settings field
   * by field) when the queue's turn comes; true when stored. */
  onSaveFields: (fields: FieldChanges) => Promise<boolean>;
  onDelete: () => Promise<void>;
  onLaunch: () => Promise<LaunchSummary | null>;
  onUpdateFromScreen: () => Promise<void>;
  /** Registers the view's Ctrl+S handler (null to remove it). */
  setSaveShortcut: (save: (() => void) | null) => void;
}
