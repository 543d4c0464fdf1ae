import { useCallback, useRef } from 'react';

/**
 * A function of fixed identity that calls the `fn` of the latest drawing: for listeners and
 * effects that must not be set up again on each drawing, yet must act on its props and state.
 */
export function useLatestCallback<A extends unknown[], R>(fn: (...args: A) => R): (...args: A) => R {
  const latest = useRef(fn);
  latest.current = fn;
  return useCallback((...args: A) => latest.current(...args), []);
}
