// Texts of the item editor that are pure rules: the placement summary and the placeholder
// of a working folder.
import { monitorName } from './grouping.ts';
import type { Item, Monitor, ShellKind } from './records.ts';

/** A WSL distribution's home on the share Windows serves it under (its current name). */
export const WSL_FOLDER_PLACEHOLDER = '\\\\wsl.localhost\\Ubuntu\\home\\me';
export const FOLDER_PLACEHOLDER = 'C:\\Projects';

export function folderPlaceholder(shell: ShellKind): string {
  return shell === 'wsl' ? WSL_FOLDER_PLACEHOLDER : FOLDER_PLACEHOLDER;
}

const STATE_NAMES = { normal: 'Normal', maximized: 'Maximized', minimized: 'Minimized' } as const;

/** The five terms of the read-only placement summary, in order. */
export function placementSummary(item: Item, monitors: readonly Monitor[]): [string, string][] {
  const p = item.placement;
  const [x, y, w, h] = p.rect;
  const layer = [String(p.z)];
  if (p.topmost) layer.push('always on top');
  if (p.focused) layer.push('focused');
  const monitor = monitors.find((m) => m.id === p.monitor);
  return [
    ['Monitor', monitor ? monitorName(monitor, monitors) : 'Unknown monitor'],
    ['Position', `${x}, ${y}`],
    ['Size', `${w} × ${h}`],
    ['State', STATE_NAMES[p.state]],
    ['Layer', layer.join(', ')],
  ];
}
