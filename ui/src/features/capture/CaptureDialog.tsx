// CaptureDialog: the result of a capture, where the user names the new workspace and picks
// the windows to keep. A new instance is drawn for every capture, so its entries start fresh.
//
// Props (CaptureDialogProps in app/viewProps.ts):
//   result:           the CaptureResult
//   workspaceNames:   the names of all workspaces (a new name must differ from each)
//   onRestartAsAdmin: given only when the program is known not to run elevated
//   onCancel:         empties the root's capture, which closes the dialog
//   onSave(name, items): saveCapture with the trimmed name and the kept items in capture
//                     order; true when stored (the root then closes the dialog). A failure
//                     leaves the dialog open with its entries.
//
// Needs ServicesContext (item icons and program names).
import { useEffect, useId, useRef, useState } from 'react';
import type { CaptureDialogProps } from '../../app/viewProps.ts';
import {
  captureSubtitle,
  explorerTabMeta,
  footNote,
  itemWarning,
  keptItems,
  selectedCountText,
  selectionError,
  selectionState,
  skippedSummary,
  storeSkippedSentence,
  submitAction,
  toggleSelection,
  withCommand,
  type SelectionState,
} from '../../model/capture.ts';
import { groupByMonitor } from '../../model/grouping.ts';
import { itemTypeInfo } from '../../model/itemTypes.ts';
import { countText, tabPlace } from '../../model/labels.ts';
import type { Item } from '../../model/records.ts';
import { validateItem, validateName } from '../../model/validate.ts';
import { useFocusTrap } from '../../widgets/FocusTrap.tsx';
import { ShowErrorsContext } from '../../widgets/FormField.tsx';
import { Icon } from '../../widgets/Icon.tsx';
import { ItemIcon } from '../../widgets/ItemIcon.tsx';
import { softDisabled } from '../../widgets/softDisabled.ts';
import { Spinner } from '../../widgets/Spinner.tsx';
import { TextField } from '../../widgets/TextField.tsx';
import { useDisplayLabels } from '../../widgets/useIconCache.ts';
import './capture.css';

export function CaptureDialog({
  result,
  workspaceNames,
  onRestartAsAdmin,
  onCancel,
  onSave,
}: CaptureDialogProps) {
  const [items, setItems] = useState<Item[]>(() => result.items);
  const [selected, setSelected] = useState<boolean[]>(() => result.items.map(() => true));
  const [name, setName] = useState('');
  const [submitted, setSubmitted] = useState(false);
  const [saving, setSaving] = useState(false);
  // Read and set at once: a second Enter in the same tick must not start a second save.
  const savingNow = useRef(false);
  const dialog = useRef<HTMLDivElement>(null);
  const nameInput = useRef<HTMLInputElement>(null);
  const titleId = useId();

  const cancel = () => {
    if (!savingNow.current) onCancel();
  };
  useFocusTrap(dialog, cancel);

  const labels = useDisplayLabels(items);
  const groups = groupByMonitor(result.monitors, items);
  const nameError = validateName(name, workspaceNames) ?? null;
  const selError = selectionError(selected);
  const note = footNote(submitted, nameError, selError);
  const all = items.map((_, i) => i);

  const submit = async () => {
    setSubmitted(true);
    const action = submitAction(nameError, selError, savingNow.current);
    if (action === 'focus-name') nameInput.current?.focus();
    if (action !== 'save') return;
    savingNow.current = true;
    setSaving(true);
    try {
      await onSave(name.trim(), keptItems(items, selected));
    } finally {
      savingNow.current = false;
      setSaving(false);
    }
  };

  const setItem = (i: number, item: Item) => setItems((list) => list.map((it, k) => (k === i ? item : it)));

  const rows = (indices: readonly number[]) => (
    <ul className="capture-list">
      {indices.map((i) => (
        <CaptureRow
          key={i}
          index={i}
          item={items[i]}
          label={labels[i]}
          meta={explorerTabMeta(items, i) ?? itemTypeInfo(items[i].type).name}
          selected={selected[i]}
          onToggle={() => setSelected((s) => s.map((v, k) => (k === i ? !v : v)))}
          onChange={(item) => setItem(i, item)}
        />
      ))}
    </ul>
  );

  return (
    <div
      className="backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) cancel();
      }}
    >
      <div ref={dialog} className="dialog capture-dialog" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <form
          className="capture-form"
          noValidate
          onSubmit={(e) => {
            e.preventDefault();
            void submit();
          }}
        >
          <div className="dialog-head">
            <div className="dialog-head-text">
              <h2 className="dialog-title" id={titleId}>
                Capture workspace
              </h2>
              <p className="dialog-sub">{captureSubtitle(items.length)}</p>
            </div>
            <button
              type="button"
              className="icon-btn"
              aria-label="Close"
              title="Close"
              disabled={saving}
              onClick={cancel}
            >
              <Icon role="close" />
            </button>
          </div>
          <ShowErrorsContext.Provider value={submitted}>
            <div className="dialog-body">
              <TextField
                label="Name"
                value={name}
                onChange={setName}
                error={nameError ?? undefined}
                placeholder="e.g. Work"
                autoFocus
                inputRef={nameInput}
              />
              {items.length > 0 ? (
                <>
                  <div className="capture-toolbar">
                    <label className="checkbox-label">
                      <SelectBox
                        state={selectionState(selected, all)}
                        onToggle={() => setSelected((s) => toggleSelection(s, all))}
                      />
                      Select all
                    </label>
                    <span className="capture-count">{selectedCountText(selected)}</span>
                  </div>
                  {groups
                    ? groups.map((g) => (
                        <section key={g.id || 'other'} className="capture-group" aria-label={g.name}>
                          <label className="capture-group-head">
                            <SelectBox
                              label={`Select all on ${g.name}`}
                              state={selectionState(selected, g.indices)}
                              onToggle={() => setSelected((s) => toggleSelection(s, g.indices))}
                            />
                            <span className="capture-group-name">{g.name}</span>
                            {g.primary && <span className="pill">Primary</span>}
                            <span className="capture-group-count">{countText(g.indices.length, 'window')}</span>
                          </label>
                          {rows(g.indices)}
                        </section>
                      ))
                    : rows(all)}
                </>
              ) : (
                <p className="capture-empty">
                  Open the apps, folders and consoles you want, then capture again.
                </p>
              )}
              {result.needsAdmin && onRestartAsAdmin && (
                <div className="capture-note admin-note">
                  <Icon role="shield-warning" size={18} />
                  <span className="capture-note-text">
                    Some windows run as administrator, so Corvella could not read them.
                  </span>
                  <button type="button" className="btn btn-sm" onClick={() => void onRestartAsAdmin()}>
                    Restart as administrator
                  </button>
                </div>
              )}
              {result.storeSkipped.length > 0 && (
                <div className="capture-note store-note" role="note" aria-label="Store apps not captured">
                  <Icon role="store" size={18} />
                  <div className="capture-note-text">
                    {result.storeSkipped.map((app, i) => (
                      <div key={i} className="store-name">
                        {app} wasn&apos;t captured.
                      </div>
                    ))}
                    <div>{storeSkippedSentence(result.storeSkipped.length)}</div>
                  </div>
                </div>
              )}
              {result.skipped.length > 0 && (
                <details className="capture-skipped">
                  <summary>{skippedSummary(result.skipped.length)}</summary>
                  <ul>
                    {result.skipped.map((text, i) => (
                      <li key={i}>{text}</li>
                    ))}
                  </ul>
                </details>
              )}
            </div>
          </ShowErrorsContext.Provider>
          <div className="dialog-foot">
            {note.error ? (
              <p className="dialog-foot-note error" role="alert">
                {note.text}
              </p>
            ) : (
              <p className="dialog-foot-note">{note.text}</p>
            )}
            <div className="dialog-foot-buttons">
              <button type="button" className="btn" disabled={saving} onClick={cancel}>
                Cancel
              </button>
              {/* Keeps the focus while the save runs; the dialog stays when the save fails. */}
              <button type="submit" className="btn btn-accent" {...softDisabled(saving, () => {})}>
                {saving && <Spinner />}
                <span>Save workspace</span>
              </button>
            </div>
          </div>
        </form>
      </div>
    </div>
  );
}

function SelectBox({
  state,
  onToggle,
  label,
}: {
  state: SelectionState;
  onToggle: () => void;
  label?: string;
}) {
  const box = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (box.current) box.current.indeterminate = state === 'some';
  }, [state]);
  return (
    <input
      ref={box}
      type="checkbox"
      className="checkbox"
      aria-label={label}
      checked={state === 'all'}
      onChange={onToggle}
    />
  );
}

interface CaptureRowProps {
  index: number;
  item: Item;
  label: string;
  meta: string;
  selected: boolean;
  onToggle: () => void;
  onChange: (item: Item) => void;
}

function CaptureRow({ index, item, label, meta, selected, onToggle, onChange }: CaptureRowProps) {
  const problems = selected ? Object.values(validateItem(item)) : [];
  return (
    <li className={selected ? 'capture-row' : 'capture-row unselected'}>
      <label className="capture-row-head">
        <input type="checkbox" className="checkbox" aria-label={label} checked={selected} onChange={onToggle} />
        <ItemIcon
          type={item.type}
          size={16}
          index={index}
          className="item-icon-30"
          program={item.type === 'app' ? item.exe : ''}
          store={item.type === 'store' ? item.appId : ''}
          decorative
        />
        <span className="capture-row-text">
          <span className="capture-row-label">{label}</span>
          <span className="capture-row-meta">{meta}</span>
        </span>
      </label>
      {item.type === 'console' && (
        <input
          className="input capture-indent"
          type="text"
          spellCheck={false}
          aria-label={`${label} command`}
          placeholder="Command to run, optional"
          value={item.command}
          onChange={(e) => onChange(withCommand(item, e.target.value))}
        />
      )}
      {item.type === 'terminal' &&
        item.tabs.map((tab, t) => (
          <div key={t} className="capture-tab capture-indent">
            <div className="capture-tab-line" title={tab.cwd}>
              Tab {t + 1} · {tabPlace(tab)}
            </div>
            <input
              className="input"
              type="text"
              spellCheck={false}
              aria-label={`${label} tab ${t + 1} command`}
              placeholder="Command, optional"
              value={tab.command}
              onChange={(e) => onChange(withCommand(item, e.target.value, t))}
            />
          </div>
        ))}
      {problems.length > 0 && (
        <div className="capture-warning capture-indent">
          <Icon role="warning" size={14} />
          <span>{itemWarning(problems[0])}</span>
        </div>
      )}
    </li>
  );
}
