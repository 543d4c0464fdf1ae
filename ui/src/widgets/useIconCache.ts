import { useEffect, useState } from 'react';
import type { CachedCommand } from '../model/iconCache.ts';
import { itemLabel } from '../model/labels.ts';
import type { Item } from '../model/records.ts';
import { useServices } from './services.ts';

/**
 * The cached answer of one command for one value: null until the answer for the current
 * value is in; an answer that arrives after the value changed is dropped.
 */
export function useCachedAnswer(command: CachedCommand, value: string): string | null {
  const { icons } = useServices();
  const [state, setState] = useState<{ value: string; answer: string | null }>({ value: '', answer: null });
  useEffect(() => {
    if (icons.peek(command, value) !== undefined) return;
    let live = true;
    void icons.get(command, value).then((answer) => {
      if (live) setState({ value, answer });
    });
    return () => {
      live = false;
    };
  }, [command, value, icons]);
  const settled = icons.peek(command, value);
  if (settled !== undefined) return settled;
  return state.value === value ? state.answer : null;
}

const programOf = (item: Item) => (item.type === 'app' ? item.exe : '');

/**
 * The labels of a list: app items show their program's display name, but only once the
 * names of the whole list are in, so that the labels change together. Any change of the
 * list's programs starts over.
 */
export function useDisplayLabels(items: readonly Item[]): string[] {
  const { icons } = useServices();
  const programs = items.map(programOf);
  const key = JSON.stringify(programs);
  const [loaded, setLoaded] = useState<{ key: string; names: (string | null)[] } | null>(null);
  useEffect(() => {
    const paths: string[] = JSON.parse(key);
    if (paths.every((p) => icons.peek('program_name', p) !== undefined)) return;
    let live = true;
    void Promise.all(paths.map((p) => icons.get('program_name', p))).then((names) => {
      if (live) setLoaded({ key, names });
    });
    return () => {
      live = false;
    };
  }, [key, icons]);
  let names: (string | null)[] | null = null;
  const peeked = programs.map((p) => icons.peek('program_name', p));
  if (peeked.every((n) => n !== undefined)) names = peeked as (string | null)[];
  else if (loaded?.key === key) names = loaded.names;
  return items.map((item, i) => (item.type === 'app' && item.exe !== '' && names?.[i]) || itemLabel(item));
}

export function useDisplayLabel(item: Item): string {
  return useDisplayLabels([item])[0];
}
