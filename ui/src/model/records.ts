// The records the page shares with the native side, in their compact JSON form. The page
// works on plain objects and always sends a whole Workspace back; keys it does not know are
// carried along untouched.

declare const space: unique symbol;
type RectTuple = [x: number, y: number, width: number, height: number];
/**
 * A rectangle of the virtual screen (monitor bounds and work areas), in physical pixels. The
 * brand exists only for the compiler: a screen rectangle never passes for a monitor one, and
 * the geometry modules are where one becomes the other.
 */
export type ScreenRect = RectTuple & { readonly [space]: 'screen' };
/** A rectangle relative to the origin of its monitor's bounds (a placement), in physical pixels. */
export type MonitorRect = RectTuple & { readonly [space]: 'monitor' };
/** A rectangle written out by hand (fixtures, the demo host) as one of that space. */
export const screenRect = (...r: RectTuple): ScreenRect => r as ScreenRect;
export const monitorRect = (...r: RectTuple): MonitorRect => r as MonitorRect;

export type ShellKind = 'cmd' | 'powershell' | 'pwsh' | 'wsl';
export type WindowState = 'normal' | 'maximized' | 'minimized';
export type LaunchOrder = 'together' | 'oneByOne';
export type CloseAction = 'tray' | 'quit';
export type ItemType = 'app' | 'file' | 'url' | 'folder' | 'console' | 'terminal' | 'store';

export const SHELL_KINDS: readonly ShellKind[] = ['cmd', 'powershell', 'pwsh', 'wsl'];
export const WINDOW_STATES: readonly WindowState[] = ['normal', 'maximized', 'minimized'];
export const ITEM_TYPES: readonly ItemType[] = [
  'app',
  'file',
  'url',
  'folder',
  'console',
  'terminal',
  'store',
];

export interface Placement {
  monitor: string;
  rect: MonitorRect;
  state: WindowState;
  /** Stacking position, 0 is the top window. */
  z: number;
  topmost: boolean;
  focused: boolean;
  /** Absent reads as false. */
  admin?: boolean;
  /** Absent or false: included in a launch. Including an item removes the key. */
  disabled?: boolean;
}

export interface TerminalTab {
  shell: ShellKind;
  cwd: string;
  command: string;
}

export interface AppItem {
  type: 'app';
  exe: string;
  args: string;
  titleMatch: string | null;
  placement: Placement;
}
export interface FileItem {
  type: 'file';
  path: string;
  titleMatch: string | null;
  placement: Placement;
}
export interface UrlItem {
  type: 'url';
  url: string;
  placement: Placement;
}
export interface FolderItem {
  type: 'folder';
  path: string;
  placement: Placement;
}
export interface ConsoleItem {
  type: 'console';
  shell: ShellKind;
  cwd: string;
  command: string;
  placement: Placement;
}
export interface TerminalItem {
  type: 'terminal';
  tabs: TerminalTab[];
  placement: Placement;
}
export interface StoreItem {
  type: 'store';
  appId: string;
  name: string;
  titleMatch: string | null;
  placement: Placement;
}
export type Item = AppItem | FileItem | UrlItem | FolderItem | ConsoleItem | TerminalItem | StoreItem;
export type ItemOf<T extends ItemType> = Extract<Item, { type: T }>;

export interface Monitor {
  id: string;
  name: string;
  primary: boolean;
  bounds: ScreenRect;
  workArea: ScreenRect;
  scale: number;
}

export interface LaunchSettings {
  order: LaunchOrder;
  /** At most 30. */
  delaySeconds: number;
  cleanLaunch: boolean;
}

export interface Workspace {
  id: string;
  name: string;
  /** Absent reads as empty. */
  description?: string;
  /** Absent reads as false. */
  favorite?: boolean;
  /** A key of the icon choices; absent, null or unknown shows the layout preview. */
  icon?: string | null;
  /** Absent reads as DEFAULT_LAUNCH. */
  launch?: LaunchSettings;
  monitors: Monitor[];
  items: Item[];
}

export interface Settings {
  closeAction: CloseAction;
}

export interface CaptureResult {
  monitors: Monitor[];
  items: Item[];
  skipped: string[];
  needsAdmin: boolean;
  storeSkipped: string[];
}

export interface LaunchSummary {
  placed: number;
  launched: number;
  skipped: string[];
  failed: string[];
  monitorNotes: string[];
}

export interface AppInfo {
  version: string;
  commit: string;
  admin: boolean;
}

export const DEFAULT_LAUNCH: LaunchSettings = { order: 'together', delaySeconds: 0, cleanLaunch: false };

/** The page's reading of the optional keys of a workspace. */
export function descriptionOf(w: Workspace): string {
  return w.description ?? '';
}
export function isFavorite(w: Workspace): boolean {
  return w.favorite === true;
}
export function launchOf(w: Workspace): LaunchSettings {
  return w.launch ?? DEFAULT_LAUNCH;
}
export function isIncluded(item: Item): boolean {
  return item.placement.disabled !== true;
}
/** Including removes the key `disabled`; excluding sets it to true. */
export function withIncluded<T extends Item>(item: T, included: boolean): T {
  const { disabled: _drop, ...rest } = item.placement;
  return { ...item, placement: included ? rest : { ...rest, disabled: true } };
}
