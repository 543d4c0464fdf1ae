import { useCallback, useRef, useState } from 'react';

/**
 * State for flows that run across awaits: `now()` answers the value set last, even before
 * React has drawn it, so a flow never acts on the state as it was when it started. The
 * setter and `now` keep their identity for the life of the component.
 */
export function useStateNow<T>(initial: T): [T, (next: T) => void, () => T] {
  const [value, setValue] = useState(initial);
  const latest = useRef(value);
  latest.current = value;
  const set = useCallback((next: T) => {
    latest.current = next;
    setValue(() => next);
  }, []);
  const now = useCallback(() => latest.current, []);
  return [value, set, now];
}
