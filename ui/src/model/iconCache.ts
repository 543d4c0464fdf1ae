// One map of answers of program_icon, store_icon and program_name for the life of the page,
// so that twenty items of one program ask the native side once. A failed call settles as
// null, with no toast and no retry.
import type { CommandClient } from './commandClient.ts';

export type CachedCommand = 'program_icon' | 'store_icon' | 'program_name';

export class IconCache {
  private entries = new Map<string, Promise<string | null>>();
  private settled = new Map<string, string | null>();

  constructor(private readonly client: CommandClient) {}

  static key(command: CachedCommand, value: string): string {
    return `${command}\n${value}`;
  }

  /** The shared answer for this value; an empty value calls nothing and answers null. */
  get(command: CachedCommand, value: string): Promise<string | null> {
    if (value === '') return Promise.resolve(null);
    const key = IconCache.key(command, value);
    let entry = this.entries.get(key);
    if (!entry) {
      const call =
        command === 'program_icon'
          ? this.client.programIcon(value)
          : command === 'store_icon'
            ? this.client.storeIcon(value)
            : this.client.programName(value);
      entry = call.catch(() => null).then((answer) => {
        this.settled.set(key, answer);
        return answer;
      });
      this.entries.set(key, entry);
    }
    return entry;
  }

  /** The settled answer, or undefined while none is in (so a redraw can show it at once). */
  peek(command: CachedCommand, value: string): string | null | undefined {
    if (value === '') return null;
    return this.settled.get(IconCache.key(command, value));
  }
}
