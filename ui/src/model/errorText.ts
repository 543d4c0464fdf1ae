/** The text of a failed command: the native side fails with a plain text, the page with Errors. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}
