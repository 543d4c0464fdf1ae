// The delay field of the launch settings. The field keeps the user's text while it has the
// focus and commits only on blur, Enter or a spinner step, so a half-typed "2." is never
// read as 0 and a keystroke is never a file write.

export const MAX_DELAY_SECONDS = 30;

/**
 * The delay a committed text stands for: rounded to whole seconds (halves up) and held to
 * 0..30; an empty text is 0. Null when the text is no number: the stored value then stays.
 */
export function parseDelay(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return 0;
  const t = Math.round(Number(trimmed));
  if (!Number.isFinite(t)) return null;
  return Math.min(MAX_DELAY_SECONDS, Math.max(0, t));
}
