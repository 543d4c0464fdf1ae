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

/**
 * The page's connection to the program:
 * - connecting, open: calls go through (they wait while connecting);
 * - reconnecting: the socket dropped while the program may still run; calls wait for the
 *   new socket;
 * - lost: the program did not answer a new connection (it ended without saying so, or was
 *   killed); calls fail at once, a few later tries may still bring it back;
 * - refused: the program turned this page away (it was not opened with this run's token);
 * - ended: the program said it is quitting; the page closes its window.
 */
export type ConnectionState = 'connecting' | 'open' | 'reconnecting' | 'lost' | 'refused' | 'ended';

export interface Host {
  /** Answers the command's JSON result; fails with the command's error (a plain text). */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Registers a listener for one event; answers the function that removes it again. */
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  /** The host's file or folder picker: the chosen path, or null when cancelled. */
  pick(options: PickOptions): Promise<string | null>;
  /**
   * Hosts with a connection that can end (the bridge): calls handler with the state now and
   * on every change; answers the function that stops it. Without it the host is always open.
   */
  watchConnection?(handler: (state: ConnectionState) => void): () => void;
  /** After the connection was lost: tries again at once. */
  reconnect?(): void;
}
