// How the page's window lives and ends with the program: it follows the bridge's connection,
// closes itself when the program quits, and asks before it is closed or reloaded while it
// holds work that would be lost.
import { useEffect, useState } from 'react';
import type { CommandClient } from '../model/commandClient.ts';
import type { ConnectionState } from '../model/host.ts';

/** The connection as it is now, redrawn on every change. */
export function useConnection(client: CommandClient): ConnectionState {
  const [state, setState] = useState<ConnectionState>('connecting');
  useEffect(() => client.watchConnection(setState), [client]);
  return state;
}

/**
 * While `holdsWork()` answers true, closing or reloading the page asks first (the browser's
 * own leave-page question). Read at the moment of the close, not at the last redraw.
 */
export function useLeaveGuard(holdsWork: () => boolean): void {
  useEffect(() => {
    const onBeforeUnload = (e: BeforeUnloadEvent) => {
      if (!holdsWork()) return;
      e.preventDefault();
      // Older engines ask only when returnValue is set.
      e.returnValue = '';
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => window.removeEventListener('beforeunload', onBeforeUnload);
  }, [holdsWork]);
}

/** The program has quit: its window goes too (an app window of one history entry may close itself). */
export function useCloseWhenEnded(state: ConnectionState, closeWindow: () => void): void {
  useEffect(() => {
    if (state === 'ended') closeWindow();
  }, [state, closeWindow]);
}
