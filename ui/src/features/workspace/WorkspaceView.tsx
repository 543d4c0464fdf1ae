import { useEffect, useRef, useState } from 'react';
import type { WorkspaceViewProps } from '../../app/viewProps.ts';
import { LaunchSettingsPanel } from '../editor/LaunchSettingsPanel.tsx';
import { LayoutEditor } from '../layout-editor/LayoutEditor.tsx';
import { LayoutPreview } from '../preview/LayoutPreview.tsx';
import { groupByMonitor, reorderInGroup, sortIntoGroups } from '../../model/grouping.ts';
import { newItem } from '../../model/itemTypes.ts';
import type { Item, ItemType, Workspace } from '../../model/records.ts';
import { launchOf, withIncluded } from '../../model/records.ts';
import { countProblems, validateName } from '../../model/validate.ts';
import {
  carriedPositions,
  endSave,
  firstBadItem,
  neighbourInGroup,
  sameItems,
  takeStored,
  type LocalItems,
} from '../../model/workspaceEdit.ts';
import { ShowErrorsContext } from '../../widgets/FormField.tsx';
import { useFocusLater } from '../../widgets/useFocusLater.ts';
import { useLatestCallback } from '../../widgets/useLatestCallback.ts';
import { useDisplayLabels } from '../../widgets/useIconCache.ts';
import { ItemRow } from './ItemRow.tsx';
import { ItemsPanel } from './ItemsPanel.tsx';
import { WorkspaceHeader } from './WorkspaceHeader.tsx';
import { WorkspaceTabs, type Tab } from './WorkspaceTabs.tsx';
import './workspace.css';

// What takes the focus in a row once the list has been drawn anew: the head button, the
// first field of its editor, or its first field in error (a terminal without tabs has none:
// its "Add tab" is what mends it).
const HEAD = '.item-head';
const FIELD = '.row-body :is(input, select, textarea)';
const PROBLEM = '.row-body :is([aria-invalid="true"], .tabs-error ~ .tabs-add)';

const prefersReducedMotion = () =>
  typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;

/**
 * The editor of one workspace. Item edits stay in a local list until Save (or Discard);
 * name, description, star, icon and launch settings are saved at once as merges into the
 * latest stored copy, so the two kinds never undo each other. The view holds the item edits
 * and what acts on them (Save, the update from screen, the rows); its header, tabs and items
 * panel draw them.
 */
export function WorkspaceView(p: WorkspaceViewProps) {
  const { workspace } = p;
  const monitors = workspace.monitors;
  const [edit, setEdit] = useState<LocalItems>(() => ({
    local: workspace.items,
    previousStored: workspace.items,
    justSaved: null,
  }));
  // Rows, the open row and the hovered one follow their item, not a position: a Save's answer
  // comes back regrouped by monitor, and the row being edited must stay open and focused.
  // Every item object has a key; an edited copy takes its original's, and a stored copy that
  // takes the place of the local items takes the keys of the items it stands for.
  const rowKeys = useRef(new WeakMap<Item, number>());
  const lastKey = useRef(0);
  const keyOf = (item: Item): number => {
    let key = rowKeys.current.get(item);
    if (key === undefined) {
      key = ++lastKey.current;
      rowKeys.current.set(item, key);
    }
    return key;
  };
  // Also run inside state updates: setting the same keys twice changes nothing.
  const carryKeys = (before: LocalItems, after: LocalItems) => {
    if (after.local === before.local) return;
    const from = carriedPositions(monitors, before, after.local);
    from?.forEach((old, i) => rowKeys.current.set(after.local[i], keyOf(before.local[old])));
  };

  // A new stored copy (a save's answer, an update from screen) is taken while drawing, so
  // the screen never shows a stale list for a frame.
  if (workspace.items !== edit.previousStored) {
    const next = takeStored(edit, workspace.items);
    carryKeys(edit, next);
    setEdit(next);
  }
  const localItems = edit.local;

  const [tab, setTab] = useState<Tab>('Applications');
  const [openKey, setOpenKey] = useState<number | null>(null);
  const [hoveredKey, setHoveredKey] = useState<number | null>(null);
  const positionOf = (key: number | null) => {
    const i = key === null ? -1 : localItems.findIndex((item) => keyOf(item) === key);
    return i < 0 ? null : i;
  };
  const openItem = positionOf(openKey);
  const hoveredItem = positionOf(hoveredKey);
  const setOpenItem = (i: number | null) => setOpenKey(i === null ? null : keyOf(localItems[i]));
  const [showErrors, setShowErrors] = useState(false);
  const [saving, setSaving] = useState(false);
  const [updating, setUpdating] = useState(false);
  const focusLater = useFocusLater();

  const working: Workspace = { ...workspace, items: localItems };
  const dirty = !sameItems(localItems, workspace.items);
  const problems = countProblems(workspace.name, p.otherNames, localItems);
  const nameProblem = validateName(workspace.name, p.otherNames);
  const labels = useDisplayLabels(localItems);
  const groups = groupByMonitor(monitors, localItems);

  const rowRefs = useRef(new Map<number, HTMLLIElement>());
  const handleRefs = useRef(new Map<number, HTMLButtonElement>());
  const nameInput = useRef<HTMLInputElement>(null);
  const itemsPanel = useRef<HTMLElement>(null);

  const { setDirty } = p;
  useEffect(() => setDirty(dirty), [dirty, setDirty]);
  useEffect(() => () => setDirty(false), [setDirty]);

  useEffect(() => {
    if (openItem === null) return;
    rowRefs.current.get(openItem)?.scrollIntoView?.({ block: 'nearest', behavior: prefersReducedMotion() ? 'auto' : 'smooth' });
  }, [openItem]);

  const focusInRow = (row: number, ...parts: string[]) =>
    focusLater(() => {
      const el = rowRefs.current.get(row);
      for (const part of parts) {
        const found = el?.querySelector<HTMLElement>(part);
        if (found) return found;
      }
    });

  // While an update from screen runs, item edits wait: its answer replaces the local items
  // only when they are untouched, and edits built on the old rectangles would write them back
  // at the next Save. The controls are disabled too; this also holds the layout editor's
  // pointer and arrow-key moves, which no disabled control stops.
  const refreshing = useRef(false);
  const setLocal = (items: Item[]) => {
    if (!refreshing.current) setEdit((e) => ({ ...e, local: items }));
  };
  const replaceItem = (index: number, item: Item) => {
    if (refreshing.current) return;
    setEdit((e) => {
      if (e.local[index]) rowKeys.current.set(item, keyOf(e.local[index]));
      return { ...e, local: e.local.map((it, i) => (i === index ? item : it)) };
    });
  };

  // Save reads the state of this drawing; Ctrl+S calls the latest one.
  const saveRunning = useRef(false);
  const save = async () => {
    // The ref, not the state: two Ctrl+S in one frame must not send two saves.
    if (!dirty || saveRunning.current) return;
    if (problems > 0) {
      setShowErrors(true);
      const bad = firstBadItem(localItems);
      if (bad >= 0) {
        setTab('Applications');
        setOpenItem(bad);
        focusInRow(bad, PROBLEM, FIELD);
      } else if (nameProblem !== undefined) {
        // A hand-edited file can hold a name that fails; point at it instead of at nothing.
        setTab('Applications');
        nameInput.current?.focus();
      }
      return;
    }
    saveRunning.current = true;
    setSaving(true);
    const sent = localItems;
    setEdit((e) => ({ ...e, justSaved: sent }));
    const answer = await p.onSave({ ...working, items: sortIntoGroups(monitors, sent) });
    setEdit((e) => {
      const next = endSave(e, answer?.items ?? null);
      carryKeys(e, next);
      return next;
    });
    saveRunning.current = false;
    setSaving(false);
    setShowErrors(false);
  };
  const saveLatest = useLatestCallback(save);
  const { setSaveShortcut } = p;
  useEffect(() => {
    setSaveShortcut(() => {
      if (document.querySelector('[aria-modal="true"]')) return;
      void saveLatest();
    });
    return () => setSaveShortcut(null);
  }, [saveLatest, setSaveShortcut]);

  const discard = () => {
    setLocal(workspace.items);
    setShowErrors(false);
  };

  const updateFromScreen = async () => {
    refreshing.current = true;
    setUpdating(true);
    try {
      await p.onUpdateFromScreen();
    } finally {
      refreshing.current = false;
      setUpdating(false);
    }
  };

  const reorder = (from: number, to: number): boolean => {
    const next = reorderInGroup(localItems, groups, from, to);
    if (next === localItems) return false;
    setLocal(next);
    setOpenKey(null);
    setHoveredKey(null);
    const moved = next.indexOf(localItems[from]);
    focusLater(() => handleRefs.current.get(moved));
    return true;
  };

  const addItem = (type: ItemType) => {
    const item = newItem(type, working);
    setLocal([...localItems, item]);
    setOpenKey(keyOf(item));
    focusInRow(localItems.length, FIELD);
  };

  const row = (i: number) => (
    <ItemRow
      key={keyOf(localItems[i])}
      index={i}
      item={localItems[i]}
      label={labels[i]}
      monitors={monitors}
      open={openItem === i}
      rowRef={(el) => {
        if (el) rowRefs.current.set(i, el);
        else rowRefs.current.delete(i);
      }}
      handleRef={(el) => {
        if (el) handleRefs.current.set(i, el);
        else handleRefs.current.delete(i);
      }}
      onToggleOpen={() => {
        const key = keyOf(localItems[i]);
        setOpenKey((o) => (o === key ? null : key));
      }}
      onHover={(h) => {
        const key = keyOf(localItems[i]);
        setHoveredKey((cur) => (h ? key : cur === key ? null : cur));
      }}
      onIncluded={(on) => replaceItem(i, withIncluded(localItems[i], on))}
      onChange={(item) => replaceItem(i, item)}
      onDelete={() => {
        // The focus goes to the row shown after this one, else the one before, else "Add item".
        const shown = groups ? groups.flatMap((g) => g.indices) : localItems.map((_, k) => k);
        const at = shown.indexOf(i);
        const neighbour = shown[at + 1] ?? shown[at - 1];
        setLocal(localItems.filter((_, k) => k !== i));
        setOpenKey(null);
        setHoveredKey(null);
        if (neighbour === undefined) focusLater(() => itemsPanel.current?.querySelector<HTMLElement>('.panel-head [aria-haspopup="menu"]'));
        else focusInRow(neighbour > i ? neighbour - 1 : neighbour, HEAD);
      }}
      onDropFrom={(from) => void reorder(from, i)}
      onMove={(step) => {
        const to = neighbourInGroup(localItems.length, groups, i, step);
        if (to !== null) reorder(i, to);
      }}
    />
  );

  return (
    <ShowErrorsContext.Provider value={showErrors}>
      <section className="workspace-page" aria-label={working.name || 'Workspace'}>
        <WorkspaceHeader
          {...p}
          workspace={working}
          dirty={dirty}
          saving={saving}
          updating={updating}
          problems={problems}
          nameProblem={nameProblem}
          nameInput={nameInput}
          onSave={save}
          onDiscard={discard}
          onUpdateFromScreen={updateFromScreen}
        />

        <WorkspaceTabs tab={tab} onSelect={setTab}>
          <fieldset className="ws-edits" disabled={updating && tab !== 'Launch'} aria-busy={updating || undefined}>
            {tab === 'Applications' ? (
              <div className="apps-panel">
                <ItemsPanel ref={itemsPanel} items={localItems} groups={groups} row={row} onAdd={addItem} />
                <section className="panel layout-panel">
                  <div className="panel-head">
                    <h2>Layout</h2>
                    {localItems.length > 0 ? <span className="panel-hint">Click a window to edit it</span> : null}
                  </div>
                  <div className="panel-body">
                    <LayoutPreview
                      monitors={monitors}
                      items={localItems}
                      currentMonitorIds={p.currentMonitorIds}
                      selectedIndex={openItem}
                      hoveredIndex={hoveredItem}
                      onSelect={(i) => setOpenItem(i)}
                      labels={labels}
                    />
                  </div>
                </section>
              </div>
            ) : tab === 'Layout' ? (
              <LayoutEditor
                monitors={monitors}
                items={localItems}
                currentMonitorIds={p.currentMonitorIds}
                onChange={replaceItem}
                itemKey={keyOf}
              />
            ) : (
              <LaunchSettingsPanel value={launchOf(workspace)} onChange={(change) => p.onSaveFields({ launch: change })} />
            )}
          </fieldset>
        </WorkspaceTabs>
      </section>
    </ShowErrorsContext.Provider>
  );
}

export default WorkspaceView;
