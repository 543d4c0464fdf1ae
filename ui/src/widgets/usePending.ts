import { useRef } from 'react';

/**
 * For a control that saves each change through the queue and shows the stored value until
 * the save has answered: `current()` is the value the last change sent will store while any
 * of its saves runs, else the stored one. A toggle flips `current()`, so a second click
 * before the first answer undoes the first instead of sending the same value again.
 */
export function usePending<T>(stored: T) {
  const pending = useRef<{ value: T; running: number } | null>(null);
  const current = (): T => (pending.current ? pending.current.value : stored);
  const send = (next: T, save: (next: T) => unknown): void => {
    const p = pending.current ?? { value: next, running: 0 };
    p.value = next;
    p.running += 1;
    pending.current = p;
    void Promise.resolve(save(next)).finally(() => {
      p.running -= 1;
      if (p.running === 0 && pending.current === p) pending.current = null;
    });
  };
  return { current, send };
}
