// The only way workspaces are saved: one chain, so saves run strictly one after another in
// the order they were asked for, each applied to the copy the save before it stored. So a
// rename, a star and a Save of items made in quick succession never undo each other.
import { launchOf, type LaunchSettings, type Workspace } from './records.ts';

/**
 * Fields saved at once. Launch settings are three fields of their own: a change names only
 * the ones it changes, so an order and a clean-launch change made in quick succession both
 * stay.
 */
export type FieldChanges = Partial<Omit<Workspace, 'id' | 'launch'>> & { launch?: Partial<LaunchSettings> };

export interface SaveQueueDeps {
  /** save_workspace through guardedCall: the stored workspace, or null after a failure toast. */
  save: (workspace: Workspace) => Promise<Workspace | null>;
  /** update_from_screen through guardedCall: the refreshed workspace, or null. */
  refresh: (id: string) => Promise<Workspace | null>;
  /** Puts a stored answer into the page's list (replacing entries with its id). */
  stored: (workspace: Workspace) => void;
  success: (text: string) => void;
}

export class SaveQueue {
  private chain: Promise<unknown> = Promise.resolve();
  private latest: Workspace[] = [];
  private readonly favourites = new Set<string>();
  private waiting = 0;

  constructor(private readonly deps: SaveQueueDeps) {}

  /** Saves and refreshes asked for that have not ended yet (queued or running). */
  get pending(): number {
    return this.waiting;
  }

  /** The page's list as last drawn; called on every redraw. */
  setLatest(list: Workspace[]): void {
    this.latest = list;
  }

  /** Drops a workspace at once (deleted), so that a save queued for it sends nothing. */
  forget(id: string): void {
    this.latest = this.latest.filter((w) => w.id !== id);
  }

  private append<T>(job: () => Promise<T>): Promise<T> {
    this.waiting += 1;
    const run = this.chain.then(job, job).finally(() => {
      this.waiting -= 1;
    });
    this.chain = run.catch(() => undefined);
    return run;
  }

  private accept(answer: Workspace): void {
    this.latest = this.latest.map((w) => (w.id === answer.id ? answer : w));
    this.deps.stored(answer);
  }

  /** When its turn comes: change(latest stored copy), saved; null when missing or failed. */
  enqueue(id: string, change: (stored: Workspace) => Workspace): Promise<Workspace | null> {
    return this.append(async () => {
      const found = this.latest.find((w) => w.id === id);
      if (!found) return null;
      const answer = await this.deps.save(change(structuredClone(found)));
      if (answer) this.accept(answer);
      return answer;
    });
  }

  /** Merges the given fields into the latest stored copy, launch settings field by field. */
  async saveFields(id: string, fields: FieldChanges): Promise<boolean> {
    const { launch, ...rest } = structuredClone(fields);
    const merge = (stored: Workspace): Workspace => {
      const next = { ...stored, ...rest };
      if (launch) next.launch = { ...launchOf(stored), ...launch };
      return next;
    };
    return (await this.enqueue(id, merge)) !== null;
  }

  /** The latest stored copy with the given workspace's items; answers the stored copy. */
  async saveItems(workspace: Workspace): Promise<Workspace | null> {
    const items = structuredClone(workspace.items);
    const answer = await this.enqueue(workspace.id, (stored) => ({ ...stored, items }));
    if (answer) this.deps.success(`Saved "${answer.name}"`);
    return answer;
  }

  /** Flips the star; a click while the flip of that workspace is queued or running is ignored. */
  async toggleFavourite(id: string): Promise<void> {
    if (this.favourites.has(id) || !this.latest.some((w) => w.id === id)) return;
    this.favourites.add(id);
    try {
      await this.enqueue(id, (stored) => ({ ...stored, favorite: !(stored.favorite === true) }));
    } finally {
      this.favourites.delete(id);
    }
  }

  /**
   * The refresh from the screen takes its turn like a save, so a rename made while it runs
   * is applied to the refreshed copy instead of being overwritten by it (or overwriting it).
   */
  updateFromScreen(id: string): Promise<Workspace | null> {
    return this.append(async () => {
      const answer = await this.deps.refresh(id);
      if (answer) this.accept(answer);
      return answer;
    });
  }
}
