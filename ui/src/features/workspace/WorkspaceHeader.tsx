import { useContext, useRef, useState, type RefObject } from 'react';
import type { WorkspaceViewProps } from '../../app/viewProps.ts';
import { IconPicker } from '../editor/IconPicker.tsx';
import { WorkspaceIcon } from '../home/WorkspaceIcon.tsx';
import { countText } from '../../model/labels.ts';
import type { LaunchSummary } from '../../model/records.ts';
import { descriptionOf, isFavorite } from '../../model/records.ts';
import { validateDescription, validateName } from '../../model/validate.ts';
import { ShowErrorsContext } from '../../widgets/FormField.tsx';
import { Icon } from '../../widgets/Icon.tsx';
import { MenuButton } from '../../widgets/MenuButton.tsx';
import { softDisabled } from '../../widgets/softDisabled.ts';
import { Spinner } from '../../widgets/Spinner.tsx';
import { usePending } from '../../widgets/usePending.ts';
import { InlineEdit } from './InlineEdit.tsx';
import { LaunchBanner } from './LaunchBanner.tsx';

const SAVE_FIRST = 'Save your changes first';

/**
 * Of the view's props, these; `workspace` is the stored copy holding the local items, and
 * Save and the update from screen are the view's own (they hold the item edits).
 */
export interface WorkspaceHeaderProps
  extends Pick<
    WorkspaceViewProps,
    'workspace' | 'otherNames' | 'currentMonitorIds' | 'onHome' | 'onSaveFields' | 'onLaunch' | 'onDelete' | 'onUpdateFromScreen'
  > {
  dirty: boolean;
  saving: boolean;
  updating: boolean;
  /** Shown once a Save has been refused (ShowErrorsContext). */
  problems: number;
  nameProblem: string | undefined;
  nameInput: RefObject<HTMLInputElement | null>;
  onSave: () => Promise<void>;
  onDiscard: () => void;
}

/**
 * The breadcrumb, the workspace's icon, name, star and description, its actions and the
 * summary of its last launch. Name, description, star and icon are saved as they change.
 */
export function WorkspaceHeader({
  workspace,
  otherNames,
  currentMonitorIds,
  dirty,
  saving,
  updating,
  problems,
  nameProblem,
  nameInput,
  onHome,
  onSaveFields,
  onSave,
  onDiscard,
  onLaunch,
  onUpdateFromScreen,
  onDelete,
}: WorkspaceHeaderProps) {
  const showErrors = useContext(ShowErrorsContext);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [launching, setLaunching] = useState(false);
  const [summary, setSummary] = useState<LaunchSummary | null>(null);
  const favourite = usePending(isFavorite(workspace));
  const thumb = useRef<HTMLButtonElement>(null);
  const saveButton = useRef<HTMLButtonElement>(null);
  const launchButton = useRef<HTMLButtonElement>(null);

  const launch = async () => {
    setSummary(null);
    setLaunching(true);
    const s = await onLaunch();
    if (s) setSummary(s);
    setLaunching(false);
  };

  const busy = launching || updating;
  const pill =
    showErrors && problems > 0 ? (
      <span className="pill pill-error">{`${countText(problems, 'problem')} to fix`}</span>
    ) : dirty ? (
      <span className="pill pill-warn">Unsaved changes</span>
    ) : null;

  return (
    <>
      <nav className="breadcrumb" aria-label="Breadcrumb">
        <a
          href="#"
          onClick={(e) => {
            e.preventDefault();
            onHome();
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
            <WorkspaceIcon workspace={workspace} size={32} currentMonitorIds={currentMonitorIds} />
          </button>
          {pickerOpen ? (
            <IconPicker
              value={workspace.icon}
              openerRef={thumb}
              onClose={() => setPickerOpen(false)}
              onPick={(key) => {
                setPickerOpen(false);
                // "Layout preview" (null) leaves the key out of the sent JSON: no icon.
                void onSaveFields({ icon: key ?? undefined });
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
                validate={(t) => validateName(t, otherNames)}
                onCommit={(name) => onSaveFields({ name })}
                storedError={showErrors ? nameProblem : undefined}
                inputRef={nameInput}
              />
            </h1>
            <button
              type="button"
              className={isFavorite(workspace) ? 'icon-btn star-on' : 'icon-btn'}
              aria-label="Favourite"
              aria-pressed={isFavorite(workspace)}
              onClick={() => favourite.send(!favourite.current(), (next) => onSaveFields({ favorite: next }))}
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
            onCommit={(description) => onSaveFields({ description })}
          />
          <div className="ws-subtitle">
            {countText(workspace.items.length, 'item')} on {countText(workspace.monitors.length, 'monitor')}
          </div>
        </div>
        <div className="ws-actions">
          {/* Announced as it changes: "Unsaved changes", then after a refused Save the count. */}
          <span className="ws-status" role="status">
            {pill}
          </span>
          {dirty ? (
            <button
              type="button"
              className="btn btn-ghost"
              onClick={() => {
                // Discard goes away with the edits; Save, beside it, keeps the focus.
                saveButton.current?.focus();
                onDiscard();
              }}
            >
              Discard
            </button>
          ) : null}
          <button
            ref={saveButton}
            type="button"
            className={dirty ? 'btn btn-accent' : 'btn'}
            title="Save (Ctrl+S)"
            {...softDisabled(!dirty || saving, () => void onSave())}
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
                onSelect: () => void onUpdateFromScreen(),
              },
              {
                label: 'Delete workspace',
                icon: 'delete',
                danger: true,
                onSelect: () => void onDelete(),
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
    </>
  );
}
