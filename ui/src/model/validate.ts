// Validation with the exact messages the user sees. Each validator answers one message or
// undefined; lengths count UTF-16 code units, as the inputs' maxlength would.
import type { Item } from './records.ts';

export type ItemErrors = Record<string, string>;

export const NAME_MAX = 60;
export const DESCRIPTION_MAX = 120;
export const URL_EXAMPLE_MESSAGE = 'Enter a valid URL, like https://example.com';

export function validateName(name: string, otherNames: readonly string[]): string | undefined {
  const trimmed = name.trim();
  if (trimmed === '') return 'Name is required';
  if (trimmed.length > NAME_MAX) return `Name must be at most ${NAME_MAX} characters`;
  const key = trimmed.toLowerCase();
  if (otherNames.some((n) => n.trim().toLowerCase() === key)) {
    return 'Another workspace already has this name';
  }
  return undefined;
}

export function validateDescription(description: string): string | undefined {
  return description.trim().length > DESCRIPTION_MAX
    ? `Description must be at most ${DESCRIPTION_MAX} characters`
    : undefined;
}

/** A drive path (C:\ or c:/...) or a network path with a server and a share (\\server\share). */
export function isFullPath(value: string): boolean {
  return /^[A-Za-z]:[\\/]/.test(value) || /^\\\\[^\\]+\\[^\\]/.test(value);
}

export function validateFullPath(value: string, label: string): string | undefined {
  const trimmed = value.trim();
  if (trimmed === '') return `${label} is required`;
  if (!isFullPath(trimmed)) return `${label} must be a full path, like C:\\Projects`;
  return undefined;
}

export function validateUrl(value: string): string | undefined {
  const trimmed = value.trim();
  if (trimmed === '') return 'URL is required';
  let url: URL;
  try {
    url = new URL(trimmed);
  } catch {
    return URL_EXAMPLE_MESSAGE;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') {
    return 'URL must start with http:// or https://';
  }
  return undefined;
}

export function validateItem(item: Item): ItemErrors {
  const errors: ItemErrors = {};
  const put = (key: string, message: string | undefined) => {
    if (message !== undefined) errors[key] = message;
  };
  switch (item.type) {
    case 'app':
      put('exe', item.exe.trim() === '' ? 'Program is required' : undefined);
      break;
    case 'file':
      put('path', validateFullPath(item.path, 'File'));
      break;
    case 'url':
      put('url', validateUrl(item.url));
      break;
    case 'folder':
      put('path', validateFullPath(item.path, 'Folder'));
      break;
    case 'console':
      put('cwd', validateFullPath(item.cwd, 'Working folder'));
      break;
    case 'store':
      put('appId', item.appId.trim() === '' ? 'App ID is required' : undefined);
      break;
    case 'terminal':
      if (item.tabs.length === 0) put('tabs', 'Add at least one tab');
      item.tabs.forEach((tab, i) => put(`tab${i}.cwd`, validateFullPath(tab.cwd, 'Folder')));
      break;
  }
  return errors;
}

export function countProblems(
  name: string,
  otherNames: readonly string[],
  items: readonly Item[],
  description = '',
): number {
  let n = 0;
  if (validateName(name, otherNames) !== undefined) n++;
  if (validateDescription(description) !== undefined) n++;
  for (const item of items) n += Object.keys(validateItem(item)).length;
  return n;
}
