import { describe, expect, it } from 'vitest';
import { LEFT, RIGHT, app, folder } from '../../fakehost/fixtures.ts';
import { groupByMonitor } from './grouping.ts';
import { newItem } from './itemTypes.ts';
import type { Item } from './records.ts';
import { withIncluded } from './records.ts';
import { carriedPositions, endSave, firstBadItem, itemDetail, itemMeta, launchBannerText, neighbourInGroup, sameItems, takeStored } from './workspaceEdit.ts';

const stored = [app('C:\\a.exe'), folder('C:\\b')];
const edited = [app('C:\\a.exe'), folder('C:\\edited')];

describe('takeStored', () => {
  it('takes a new copy over untouched local items, keeps edits, and takes the copy of the running Save', () => {
    const renamed = structuredClone(stored); // a field save answers the same items
    const cases: { name: string; local: Item[]; justSaved: Item[] | null; incoming: Item[]; want: Item[] }[] = [
      { name: 'pending edits survive a field save', local: edited, justSaved: null, incoming: renamed, want: edited },
      { name: 'an update from screen replaces untouched items', local: stored, justSaved: null, incoming: edited, want: edited },
      { name: 'the Save answer replaces what it sent', local: edited, justSaved: edited, incoming: [edited[1], edited[0]], want: [edited[1], edited[0]] },
      {
        name: 'edits made while the Save ran survive its answer',
        local: [...edited, app('C:\\new.exe')],
        justSaved: edited,
        incoming: edited,
        want: [...edited, app('C:\\new.exe')],
      },
    ];
    for (const c of cases) {
      const next = takeStored({ local: c.local, previousStored: stored, justSaved: c.justSaved }, c.incoming);
      expect(next.local, c.name).toEqual(c.want);
      expect(next.previousStored).toBe(c.incoming);
    }
  });

  it('keeps the edits of a queued Save through a rename answered first, and after that Save fails', () => {
    let state = { local: edited, previousStored: stored, justSaved: edited as Item[] | null };
    state = takeStored(state, structuredClone(stored)); // the rename's answer
    expect(state.local).toBe(edited);
    expect(state.justSaved).toBe(edited);
    state = endSave(state, null);
    expect([state.local, state.justSaved]).toEqual([edited, null]);
    expect(sameItems(state.local, state.previousStored)).toBe(false); // still dirty
  });

  it('ends a successful Save with what it stored, whether its answer was taken first or not', () => {
    const reordered = [stored[1], stored[0]];
    const answer = structuredClone(stored);
    const state = endSave({ local: reordered, previousStored: stored, justSaved: reordered }, answer);
    expect(state).toEqual({ local: answer, previousStored: answer, justSaved: null });
    expect(state.local).toBe(answer);
    const afterTaking = takeStored({ local: reordered, previousStored: stored, justSaved: reordered }, answer);
    expect(endSave(afterTaking, answer)).toEqual({ local: answer, previousStored: answer, justSaved: null });
  });

  it('carries each position of a Save answer back to the item it stands for', () => {
    const mixed = [app('C:\\r.exe', RIGHT.id), app('C:\\l.exe', LEFT.id), app('C:\\m.exe', RIGHT.id)];
    const monitors = [LEFT, RIGHT];
    const saving = { local: mixed, previousStored: mixed, justSaved: mixed };
    expect(carriedPositions(monitors, saving, [mixed[1], mixed[0], mixed[2]])).toEqual([1, 0, 2]);
    // An update from screen of untouched items keeps positions; a list of another length has none.
    expect(carriedPositions(monitors, { ...saving, justSaved: null }, structuredClone(mixed))).toEqual([0, 1, 2]);
    expect(carriedPositions(monitors, saving, mixed.slice(1))).toBeNull();
  });
});

describe('dirty test', () => {
  it('is not dirty after switching an item off and on again', () => {
    const item = app('C:\\a.exe');
    const back = withIncluded(withIncluded(item, false), true);
    expect(back.placement.disabled).toBeUndefined();
    expect(sameItems([back], [item])).toBe(true);
    expect(sameItems([withIncluded(item, false)], [item])).toBe(false);
  });

  it('sees a changed key order as a change', () => {
    const item = app('C:\\a.exe');
    const { exe, ...rest } = item as Extract<Item, { type: 'app' }>;
    expect(sameItems([{ ...rest, exe } as Item], [item])).toBe(false);
  });
});

describe('Save pointers and reordering', () => {
  it('finds the first item with a problem', () => {
    expect(firstBadItem([app('ok.exe'), newItem('url', { monitors: [], items: [] }), newItem('app', { monitors: [], items: [] })])).toBe(1);
    expect(firstBadItem([app('ok.exe')])).toBe(-1);
  });

  it('finds the neighbour within the group, none at its edges', () => {
    const items = [app('r1', RIGHT.id), app('l1', LEFT.id), app('r2', RIGHT.id)];
    const groups = groupByMonitor([LEFT, RIGHT], items);
    expect(neighbourInGroup(3, groups, 0, 1)).toBe(2);
    expect(neighbourInGroup(3, groups, 2, 1)).toBeNull();
    expect(neighbourInGroup(3, groups, 1, -1)).toBeNull();
    expect(neighbourInGroup(3, null, 1, -1)).toBe(0);
    expect(neighbourInGroup(3, null, 2, 1)).toBeNull();
  });
});

describe('row texts', () => {
  it('writes the meta and the detail', () => {
    const max = { ...app('a.exe', 'GONE'), args: '--new-window' } as Item;
    max.placement.state = 'maximized';
    expect(itemMeta(max, [LEFT])).toBe('App on unknown monitor, maximized');
    expect(itemMeta(folder('C:\\x'), [LEFT])).toBe('Folder on DELL U2720Q');
    expect(itemDetail(max)).toBe('--new-window');
    const console = { ...newItem('console', { monitors: [], items: [] }), cwd: 'C:\\src' };
    expect([itemDetail(console), itemDetail({ ...console, command: 'make' })]).toEqual(['C:\\src', 'make']);
    expect(itemDetail(newItem('terminal', { monitors: [], items: [] }))).toBe('1 tab');
  });
});

describe('launchBannerText', () => {
  const base = { placed: 0, launched: 0, skipped: [], failed: [], monitorNotes: [] };
  it('picks kind, title and notes', () => {
    expect(launchBannerText({ ...base, monitorNotes: ['Display 2 is not connected'] })).toEqual({
      kind: 'warn',
      title: 'Launched with notes',
      counts: [
        [0, 'placed'],
        [0, 'launched'],
        [0, 'skipped'],
        [0, 'failed'],
      ],
      notes: ['Display 2 is not connected'],
    });
    const error = launchBannerText({ ...base, placed: 2, failed: ['x.exe: not found'], skipped: ['y'] });
    expect([error.kind, error.title, error.notes]).toEqual(['error', 'Launched with errors', ['Failed: x.exe: not found', 'Skipped: y']]);
    expect(launchBannerText(base).title).toBe('Nothing to launch');
    expect(launchBannerText({ ...base, launched: 1, placed: 1 }).title).toBe('Workspace launched');
  });
});
