// How items are named on the page, and the counting phrase.
import type { Item, TerminalTab } from './records.ts';

/** "1 window", "0 windows", "3 items". */
export function countText(n: number, noun: string): string {
  return `${n} ${noun}${n === 1 ? '' : 's'}`;
}

/** The last non-empty segment of a path split at "\" and "/"; the path itself without one. */
export function fileName(path: string): string {
  const parts = path.split(/[\\/]/).filter((s) => s !== '');
  return parts.length === 0 ? path : parts[parts.length - 1];
}

export function itemLabel(item: Item): string {
  switch (item.type) {
    case 'app':
      return item.exe ? fileName(item.exe) : 'New app';
    case 'file':
      return item.path ? fileName(item.path) : 'New file';
    case 'url':
      return item.url || 'New URL';
    case 'folder':
      return item.path || 'New folder';
    case 'console':
      return item.cwd ? `${item.shell} in ${item.cwd}` : `New ${item.shell} console`;
    case 'store':
      return item.name || item.appId || 'New Store app';
    case 'terminal':
      return item.tabs.length === 1 ? 'Terminal (1 tab)' : `Terminal (${item.tabs.length} tabs)`;
  }
}

// The share under which Windows serves the file systems of WSL distributions: the current
// server name and the older one.
const WSL_SHARE = /^\\\\(wsl\.localhost|wsl\$)\\([^\\]+)(.*)$/is;

/** "\\wsl.localhost\Ubuntu\home\me" reads "Ubuntu:/home/me"; other paths are unchanged. */
export function wslPlace(path: string): string {
  const m = WSL_SHARE.exec(path);
  if (!m) return path;
  const rest = m[3].replace(/\\/g, '/');
  return `${m[2]}:${rest === '' ? '/' : rest}`;
}

/** "{shell} · {place}", or the shell alone when the tab has no folder. */
export function tabPlace(tab: TerminalTab): string {
  return tab.cwd ? `${tab.shell} · ${wslPlace(tab.cwd)}` : tab.shell;
}
