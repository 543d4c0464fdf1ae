import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { WorkspaceViewProps } from '../../app/viewProps.ts';
import { IconPicker } from '../editor/IconPicker.tsx';
import { LaunchSettingsPanel } from '../editor/LaunchSettingsPanel.tsx';
import { WorkspaceIcon } from '../home/WorkspaceIcon.tsx';
import { LayoutEditor } from '../layout-editor/LayoutEditor.tsx';
import { LayoutPreview } from '../preview/LayoutPreview.tsx';
import { groupByMonitor, reorderInGroup, sortIntoGroups } from '../../model/grouping.ts';
import { ITEM_TYPE_INFO, newItem } from '../../model/itemTypes.ts';
import { countText } from '../../model/labels.ts';
import type { Item, LaunchSummary, Workspace } from '../../model/records.ts';
import { descriptionOf, isFavorite, launchOf, withIncluded } from '../../model/records.ts';
import { countProblems, validateDescription, validateName } from '../../model/validate.ts';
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
import { Icon } from '../../widgets/Icon.tsx';
import { MenuButton } from '../../widgets/MenuButton.tsx';
import { softDisabled } from '../../widgets/softDisabled.ts';
import { useFocusLater } from '../../widgets/useFocusLater.ts';
import { useLatestCallback } from '../../widgets/useLatestCallback.ts';
import { Spinner } from '../../widgets/Spinner.tsx';
import { useDisplayLabels } from '../../widgets/useIconCache.ts';
import { usePending } from '../../widgets/usePending.ts';
import { InlineEdit } from './InlineEdit.tsx';
import { ItemRow } from './ItemRow.tsx';
import { LaunchBanner } from './LaunchBanner.tsx';
import './workspace.css';

type Tab = 'Applications' | 'Layout' | 'Launch';
const TABS: readonly Tab[] = ['Applications', 'Layout', 'Launch'];
const SAVE_FIRST = 'Save your changes first';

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
 * latest stored copy, so the two kinds never undo each other.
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
  const [pickerOpen, setPickerOpen] = useState(false);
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
  const [launching, setLaunching] = useState(false);
  const [updating, setUpdating] = useState(false);
  const [summary, setSummary] = useState<LaunchSummary | null>(null);
  const focusLater = useFocusLater();
  const favourite = usePending(isFavorite(workspace));

  const working: Workspace = { ...workspace, items: localItems };
  const dirty = !sameItems(localItems, workspace.items);
  const problems = countProblems(workspace.name, p.otherNames, localItems);
  const nameProblem = validateName(workspace.name, p.otherNames);
  const labels = useDisplayLabels(localItems);
  const groups = groupByMonitor(monitors, localItems);

  const rowRefs = useRef(new Map<number, HTMLLIElement>());
  const handleRefs = useRef(new Map<number, HTMLButtonElement>());
  const nameInput = useRef<HTMLInputElement>(null);
  const thumb = useRef<HTMLButtonElement>(null);
  const tabRefs = useRef(new Map<Tab, HTMLButtonElement>());
  const saveButton = useRef<HTMLButtonElement>(null);
  const launchButton = useRef<HTMLButtonElement>(null);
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
    // Discard goes away with the edits; Save, beside it, keeps the focus.
    saveButton.current?.focus();
    setLocal(workspace.items);
    setShowErrors(false);
  };

  const launch = async () => {
    setSummary(null);
    setLaunching(true);
    const s = await p.onLaunch();
    if (s) setSummary(s);
    setLaunching(false);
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

  const onTabKey = (e: KeyboardEvent<HTMLButtonElement>, current: Tab) => {
    const at = TABS.indexOf(current);
    const to = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: TABS.length - 1 }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    const next = TABS[(to + TABS.length) % TABS.length];
    setTab(next);
    tabRefs.current.get(next)?.focus();
  };

  const busy = launching || updating;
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

  const pill =
    showErrors && problems > 0 ? (
      <span className="pill pill-error">{`${countText(problems, 'problem')} to fix`}</span>
    ) : dirty ? (
      <span className="pill pill-warn">Unsaved changes</span>
    ) : null;

  return (
    <ShowErrorsContext.Provider value={showErrors}>
      <section className="workspace-page" aria-label={working.name || 'Workspace'}>
        <nav className="breadcrumb" aria-label="Breadcrumb">
          <a
            href="#"
            onClick={(e) => {
              e.preventDefault();
              p.onHome();
            }}
          >
            Varolin
          </a>
          <Icon role="caret-right" size={12} />
          <span className="breadcrumb-current" aria-current="page">
            {workspace.name}
          </span>
        </nav>

        <header className="ws-header">
          <div className="ws-thumb-anchor">
            <button
              ref={thumb}
              type="button"
              className="ws-thumb"
              aria-label="Change icon"
              aria-haspopup="dialog"
              aria-expanded={pickerOpen}
              onClick={() => setPickerOpen((o) => !o)}
            >
              <WorkspaceIcon workspace={working} size={32} currentMonitorIds={p.currentMonitorIds} />
            </button>
            {pickerOpen ? (
              <IconPicker
                value={workspace.icon}
                openerRef={thumb}
                onClose={() => setPickerOpen(false)}
                onPick={(key) => {
                  setPickerOpen(false);
                  // "Layout preview" (null) leaves the key out of the sent JSON: no icon.
                  void p.onSaveFields({ icon: key ?? undefined });
                }}
              />
            ) : null}
          </div>
          <div className="ws-title">
            <div className="ws-name-row">
              {/* The view's heading is the name itself: read as the text it holds. */}
              <h1 className="ws-name-heading" tabIndex={-1}>
                <InlineEdit
                  label="Name"
                  className="ws-name"
                  value={workspace.name}
                  spellCheck={false}
                  normalize={(t) => t.trim()}
                  validate={(t) => validateName(t, p.otherNames)}
                  onCommit={(name) => p.onSaveFields({ name })}
                  storedError={showErrors ? nameProblem : undefined}
                  inputRef={nameInput}
                />
              </h1>
              <button
                type="button"
                className={isFavorite(workspace) ? 'icon-btn star-on' : 'icon-btn'}
                aria-label="Favourite"
                aria-pressed={isFavorite(workspace)}
                onClick={() => favourite.send(!favourite.current(), (next) => p.onSaveFields({ favorite: next }))}
              >
                <Icon role="star" size={18} weight={isFavorite(workspace) ? 'fill' : 'regular'} />
              </button>
            </div>
            <InlineEdit
              label="Description"
              className="ws-description"
              value={descriptionOf(workspace)}
              placeholder="Add a description"
              normalize={(t) => t.trim()}
              validate={validateDescription}
              onCommit={(description) => p.onSaveFields({ description })}
            />
            <div className="ws-subtitle">
              {countText(localItems.length, 'item')} on {countText(monitors.length, 'monitor')}
            </div>
          </div>
          <div className="ws-actions">
            {/* Announced as it changes: "Unsaved changes", then after a refused Save the count. */}
            <span className="ws-status" role="status">
              {pill}
            </span>
            {dirty ? (
              <button type="button" className="btn btn-ghost" onClick={discard}>
                Discard
              </button>
            ) : null}
            <button
              ref={saveButton}
              type="button"
              className={dirty ? 'btn btn-accent' : 'btn'}
              title="Save (Ctrl+S)"
              {...softDisabled(!dirty || saving, () => void save())}
            >
              {saving ? <Spinner /> : <Icon role="save" size={16} />}
              <span>Save</span>
            </button>
            <button
              ref={launchButton}
              type="button"
              className="btn btn-outline-accent"
              title={dirty ? SAVE_FIRST : undefined}
              {...softDisabled(dirty || busy, () => void launch())}
            >
              {launching ? <Spinner /> : <Icon role="launch" size={16} weight="fill" />}
              <span>{launching ? 'Launching' : 'Launch'}</span>
            </button>
            <MenuButton
              label="Workspace actions"
              align="end"
              trigger={(t) => (
                <button {...t} type="button" className="icon-btn icon-btn-bordered" aria-label="More actions" title="More actions">
                  <Icon role="more" size={18} weight="bold" />
                </button>
              )}
              entries={[
                {
                  label: 'Update from screen',
                  icon: updating ? <Spinner /> : <Icon role="update-from-screen" size={16} />,
                  disabled: dirty || busy,
                  tooltip: dirty ? SAVE_FIRST : 'Re-read positions and stacking from open windows',
                  onSelect: () => void updateFromScreen(),
                },
                {
                  label: 'Delete workspace',
                  icon: 'delete',
                  danger: true,
                  onSelect: () => void p.onDelete(),
                },
              ]}
            />
          </div>
        </header>

        {summary ? (
          <LaunchBanner
            summary={summary}
            onDismiss={() => {
              launchButton.current?.focus();
              setSummary(null);
            }}
          />
        ) : null}

        <div className="ws-tabs" role="tablist" aria-label="Workspace sections">
          {TABS.map((t) => (
            <button
              key={t}
              ref={(el) => {
                if (el) tabRefs.current.set(t, el);
              }}
              type="button"
              role="tab"
              id={`ws-tab-${t}`}
              aria-selected={tab === t}
              aria-controls={`ws-panel-${t}`}
              tabIndex={tab === t ? 0 : -1}
              className={tab === t ? 'ws-tab current' : 'ws-tab'}
              onClick={() => setTab(t)}
              onKeyDown={(e) => onTabKey(e, t)}
            >
              {t}
            </button>
          ))}
        </div>

        <div role="tabpanel" id={`ws-panel-${tab}`} aria-labelledby={`ws-tab-${tab}`}>
          <fieldset className="ws-edits" disabled={updating && tab !== 'Launch'} aria-busy={updating || undefined}>
            {tab === 'Applications' ? (
              <div className="apps-panel">
                <section className="panel items-panel" ref={itemsPanel}>
                  <div className="panel-head">
                    <h2>{`Items (${localItems.length})`}</h2>
                    <span className="panel-head-end">
                      <MenuButton
                        label="Item types"
                        align="end"
                        trigger={(t) => (
                          <button {...t} type="button" className="btn btn-sm">
                            <Icon role="add" size={14} />
                            <span>Add item</span>
                          </button>
                        )}
                        entries={ITEM_TYPE_INFO.map((info) => ({
                          label: info.name,
                          icon: info.icon,
                          onSelect: () => {
                            const item = newItem(info.type, working);
                            setLocal([...localItems, item]);
                            setOpenKey(keyOf(item));
                            focusInRow(localItems.length, FIELD);
                          },
                        }))}
                      />
                    </span>
                  </div>
                  {localItems.length === 0 ? (
                    <p className="items-empty">No items yet. Add one, or capture a new workspace from your desktop.</p>
                  ) : groups ? (
                    groups.map((g) => (
                      <section key={g.id || 'other'} className="item-group" aria-label={g.name}>
                        <h3 className="group-head">
                          <span>{g.name}</span>
                          {g.primary ? <span className="pill">Primary</span> : null}
                        </h3>
                        <ul className="items-list">{g.indices.map(row)}</ul>
                      </section>
                    ))
                  ) : (
                    <ul className="items-list">{localItems.map((_, i) => row(i))}</ul>
                  )}
                </section>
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
        </div>
      </section>
    </ShowErrorsContext.Provider>
  );
}

export default WorkspaceView;
