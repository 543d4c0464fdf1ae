// The item type table (its order is the order of the Add item menu) and the item that Add
// item appends for each type.
import type { Item, ItemOf, ItemType, MonitorRect, Placement, Workspace } from './records.ts';

/** Roles of the Icon widget for the seven types (widgets/Icon.tsx draws them). */
export type ItemTypeIconRole =
  | 'type-app'
  | 'type-file'
  | 'type-url'
  | 'type-folder'
  | 'type-console'
  | 'type-terminal'
  | 'type-store';

export interface ItemTypeInfo {
  type: ItemType;
  name: string;
  icon: ItemTypeIconRole;
}

export const ITEM_TYPE_INFO: readonly ItemTypeInfo[] = [
  { type: 'app', name: 'App', icon: 'type-app' },
  { type: 'file', name: 'File', icon: 'type-file' },
  { type: 'url', name: 'URL', icon: 'type-url' },
  { type: 'folder', name: 'Folder', icon: 'type-folder' },
  { type: 'console', name: 'Console', icon: 'type-console' },
  { type: 'terminal', name: 'Terminal', icon: 'type-terminal' },
  { type: 'store', name: 'Store app', icon: 'type-store' },
];

export function itemTypeInfo(type: ItemType): ItemTypeInfo {
  return ITEM_TYPE_INFO.find((t) => t.type === type) ?? ITEM_TYPE_INFO[0];
}

export function newItem<T extends ItemType>(type: T, workspace: Pick<Workspace, 'monitors' | 'items'>): ItemOf<T> {
  const monitor =
    workspace.monitors.find((m) => m.primary)?.id ?? workspace.monitors[0]?.id ?? '';
  const z = workspace.items.length === 0 ? 0 : Math.max(...workspace.items.map((i) => i.placement.z)) + 1;
  const placement: Placement = {
    monitor,
    rect: [100, 100, 1200, 800] as MonitorRect,
    state: 'normal',
    z,
    topmost: false,
    focused: false,
  };
  const items: { [K in ItemType]: ItemOf<K> } = {
    app: { type: 'app', exe: '', args: '', titleMatch: null, placement },
    file: { type: 'file', path: '', titleMatch: null, placement },
    url: { type: 'url', url: '', placement },
    folder: { type: 'folder', path: '', placement },
    console: { type: 'console', shell: 'cmd', cwd: '', command: '', placement },
    terminal: { type: 'terminal', tabs: [{ shell: 'cmd', cwd: '', command: '' }], placement },
    store: { type: 'store', appId: '', name: '', titleMatch: null, placement },
  };
  return items[type] as Item as ItemOf<T>;
}
