import { useCallback, useEffect, useState } from 'react';

type Find = () => HTMLElement | null | undefined;

/**
 * Puts the focus, once the page has been drawn anew, on the element that `find` answers
 * then: the control that had the focus may be gone, and the one to take it may not exist yet.
 */
export function useFocusLater(): (find: Find) => void {
  const [find, setFind] = useState<Find | null>(null);
  useEffect(() => {
    if (!find) return;
    setFind(null);
    find()?.focus();
  }, [find]);
  return useCallback((next: Find) => setFind(() => next), []);
}
