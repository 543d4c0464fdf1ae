// The one seam between the page and whatever runs its commands: the program's bridge in the
// built page (bridge.ts), the in-memory fake host in tests and development (fakehost/).

export interface PickFilter {
  name: string;
  extensions: string[];
}
export interface PickOptions {
  folder: boolean;
  filters?: PickFilter[];
}

export interface Host {
  /** Answers the command's JSON result; fails with the command's error (a plain text). */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Registers a listener for one event; answers the function that removes it again. */
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  /** The host's file or folder picker: the chosen path, or null when cancelled. */
  pick(options: PickOptions): Promise<string | null>;
}
