// The icons a workspace can wear. `key` is what the workspace's `icon` stores; the label is
// the tooltip and accessible name. The glyphs are drawn by features/editor/iconGlyphs.tsx
// (this module stays free of React).

export interface IconChoice {
  key: string;
  label: string;
}

export const ICON_CHOICES: readonly IconChoice[] = [
  { key: 'code', label: 'Code' },
  { key: 'terminal', label: 'Terminal' },
  { key: 'browser', label: 'Browser' },
  { key: 'bug', label: 'Bug' },
  { key: 'database', label: 'Database' },
  { key: 'server', label: 'Server' },
  { key: 'cloud', label: 'Cloud' },
  { key: 'rocket', label: 'Rocket' },
  { key: 'flask', label: 'Lab' },
  { key: 'lightning', label: 'Lightning' },
  { key: 'design', label: 'Design' },
  { key: 'palette', label: 'Palette' },
  { key: 'pencil', label: 'Writing' },
  { key: 'camera', label: 'Camera' },
  { key: 'video', label: 'Video' },
  { key: 'film', label: 'Film' },
  { key: 'music', label: 'Music' },
  { key: 'headphones', label: 'Headphones' },
  { key: 'game', label: 'Game' },
  { key: 'briefcase', label: 'Work' },
  { key: 'chart', label: 'Chart' },
  { key: 'calendar', label: 'Calendar' },
  { key: 'mail', label: 'Mail' },
  { key: 'chat', label: 'Chat' },
  { key: 'book', label: 'Reading' },
  { key: 'school', label: 'Study' },
  { key: 'folder', label: 'Folder' },
  { key: 'globe', label: 'Globe' },
  { key: 'shield', label: 'Security' },
  { key: 'wrench', label: 'Tools' },
  { key: 'shopping', label: 'Shopping' },
  { key: 'travel', label: 'Travel' },
  { key: 'home', label: 'Home' },
  { key: 'coffee', label: 'Coffee' },
  { key: 'fitness', label: 'Fitness' },
  { key: 'heart', label: 'Heart' },
  { key: 'star', label: 'Star' },
  { key: 'leaf', label: 'Leaf' },
  { key: 'sun', label: 'Day' },
  { key: 'moon', label: 'Night' },
];

const BY_KEY = new Map(ICON_CHOICES.map((c) => [c.key, c]));

/** The choice a stored icon names; an unknown key counts as no icon. */
export function iconChoice(key: string | null | undefined): IconChoice | null {
  return key == null ? null : (BY_KEY.get(key) ?? null);
}

/** One option of the picker: "Layout preview" (key null) first, then the table. */
export interface PickerOption {
  key: string | null;
  label: string;
}

export const PICKER_OPTIONS: readonly PickerOption[] = [
  { key: null, label: 'Layout preview' },
  ...ICON_CHOICES,
];

export const PICKER_COLUMNS = 7;

/** Position of the current choice: the stored key's option, else "Layout preview". */
export function currentPickerIndex(icon: string | null | undefined): number {
  const choice = iconChoice(icon);
  return choice ? PICKER_OPTIONS.findIndex((o) => o.key === choice.key) : 0;
}

/**
 * Where the focus goes for an arrow key, clamped to the first and last option without
 * wrapping; null for any other key.
 */
export function pickerMove(
  from: number,
  key: string,
  count: number = PICKER_OPTIONS.length,
): number | null {
  const step: Record<string, number> = {
    ArrowRight: 1,
    ArrowLeft: -1,
    ArrowDown: PICKER_COLUMNS,
    ArrowUp: -PICKER_COLUMNS,
  };
  const delta = step[key];
  if (delta === undefined) return null;
  return Math.min(count - 1, Math.max(0, from + delta));
}
