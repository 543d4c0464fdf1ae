// ItemEditor: the fields of one item, a read-only summary of its placement, the
// "Run as administrator" choice and "Delete item". It opens inside the item's row.
//
// Props:
//   item:     the item as WorkspaceView holds it locally
//   monitors: the workspace's recorded monitors (for the summary's monitor name)
//   onChange: called with a new item in which one field is replaced (key order kept: an
//             edited field stays where it was, a key an edit adds goes last)
//   onDelete: "Delete item", at once, without confirmation
//
// Errors come from validateItem and show under FormField's rules: after the field was left,
// or once a surrounding ShowErrorsContext is true. Needs ServicesContext (pickers).
import { useId } from 'react';
import type { Item, ItemOf, Monitor, ShellKind } from '../../model/records.ts';
import { SHELL_KINDS } from '../../model/records.ts';
import { validateItem, type ItemErrors } from '../../model/validate.ts';
import { FormField } from '../../widgets/FormField.tsx';
import { Icon } from '../../widgets/Icon.tsx';
import { TextField } from '../../widgets/TextField.tsx';
import { PROGRAMS_FILTER, PathField } from './PathField.tsx';
import { folderPlaceholder, placementSummary } from '../../model/editorTexts.ts';
import { TerminalTabsEditor } from './TerminalTabsEditor.tsx';
import './editor.css';

export interface ItemEditorProps {
  item: Item;
  monitors: readonly Monitor[];
  onChange: (item: Item) => void;
  onDelete: () => void;
}

export const URL_PLACEHOLDER = 'https://example.com';

const ADMIN_HINT =
  'Restore starts it as administrator, asking for access first when Corvella is not running as administrator.';

export function ItemEditor({ item, monitors, onChange, onDelete }: ItemEditorProps) {
  const hintId = useId();
  const errors = validateItem(item);
  const admin = item.type === 'app' || item.type === 'console' || item.type === 'terminal';
  return (
    <div className="item-editor">
      <div className="item-form">
        <Fields item={item} errors={errors} onChange={onChange} />
      </div>
      <dl className="placement-summary" aria-label="Placement">
        {placementSummary(item, monitors).map(([term, value]) => (
          <div key={term}>
            <dt>{term}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
      {admin && (
        <div className="admin-choice">
          <label className="checkbox-label">
            <input
              type="checkbox"
              className="checkbox"
              aria-describedby={hintId}
              checked={item.placement.admin === true}
              onChange={(e) =>
                // Clearing keeps the key (false): the stored form drops it on the next save.
                onChange({ ...item, placement: { ...item.placement, admin: e.target.checked } })
              }
            />
            Run as administrator
          </label>
          <span className="hint" id={hintId}>
            {ADMIN_HINT}
          </span>
        </div>
      )}
      <div className="editor-foot">
        <button type="button" className="btn btn-sm btn-ghost btn-danger-text" onClick={onDelete}>
          <Icon role="delete" />
          Delete item
        </button>
      </div>
    </div>
  );
}

interface FieldsProps<T extends Item = Item> {
  item: T;
  errors: ItemErrors;
  onChange: (item: Item) => void;
}

function Fields({ item, errors, onChange }: FieldsProps) {
  switch (item.type) {
    case 'app':
      return <AppFields item={item} errors={errors} onChange={onChange} />;
    case 'file':
      return (
        <>
          <PathField
            label="File"
            wide
            value={item.path}
            error={errors.path}
            placeholder="C:\Notes\todo.md"
            onChange={(path) => onChange({ ...item, path })}
          />
          <TitleMatch item={item} onChange={onChange} />
        </>
      );
    case 'store':
      return (
        <>
          <TextField
            label="App ID"
            className="wide"
            value={item.appId}
            error={errors.appId}
            placeholder="Microsoft.WindowsCalculator_8wekyb3d8bbwe!App"
            hint="The Store app's ID, read from its window when captured."
            onChange={(appId) => onChange({ ...item, appId })}
          />
          <TextField
            label="Name"
            value={item.name}
            placeholder="Shown in Corvella"
            onChange={(name) => onChange({ ...item, name })}
          />
          <TitleMatch item={item} onChange={onChange} />
        </>
      );
    case 'url':
      return (
        <TextField
          label="URL"
          className="wide"
          value={item.url}
          error={errors.url}
          placeholder={URL_PLACEHOLDER}
          onChange={(url) => onChange({ ...item, url })}
        />
      );
    case 'folder':
      return (
        <PathField
          label="Folder"
          wide
          folder
          value={item.path}
          error={errors.path}
          placeholder="C:\Projects"
          onChange={(path) => onChange({ ...item, path })}
        />
      );
    case 'console':
      return <ConsoleFields item={item} errors={errors} onChange={onChange} />;
    case 'terminal':
      return (
        <TerminalTabsEditor
          tabs={item.tabs}
          errors={errors}
          onChange={(tabs) => onChange({ ...item, tabs })}
        />
      );
  }
}

function AppFields({ item, errors, onChange }: FieldsProps<ItemOf<'app'>>) {
  return (
    <>
      <PathField
        label="Program"
        value={item.exe}
        error={errors.exe}
        placeholder="C:\Program Files\App\app.exe"
        filter={PROGRAMS_FILTER}
        onChange={(exe) => onChange({ ...item, exe })}
      />
      <TextField
        label="Arguments"
        value={item.args}
        placeholder="Optional"
        onChange={(args) => onChange({ ...item, args })}
      />
      <TitleMatch item={item} onChange={onChange} />
    </>
  );
}

function ConsoleFields({ item, errors, onChange }: FieldsProps<ItemOf<'console'>>) {
  return (
    <>
      <FormField
        label="Shell"
        control={(field) => (
          <select
            {...field}
            className="select"
            value={item.shell}
            // Only the placeholder follows the shell; the working folder is left alone.
            onChange={(e) => onChange({ ...item, shell: e.target.value as ShellKind })}
          >
            {SHELL_KINDS.map((s) => (
              <option key={s} value={s}>
                {s}
              </option>
            ))}
          </select>
        )}
      />
      <PathField
        label="Working folder"
        folder
        value={item.cwd}
        error={errors.cwd}
        placeholder={folderPlaceholder(item.shell)}
        onChange={(cwd) => onChange({ ...item, cwd })}
      />
      <TextField
        label="Command"
        className="wide"
        value={item.command}
        placeholder="Optional, runs when the console opens"
        onChange={(command) => onChange({ ...item, command })}
      />
    </>
  );
}

function TitleMatch({
  item,
  onChange,
}: {
  item: ItemOf<'app'> | ItemOf<'file'> | ItemOf<'store'>;
  onChange: (item: Item) => void;
}) {
  return (
    <TextField
      label="Title match"
      className="wide"
      value={item.titleMatch ?? ''}
      placeholder="Optional"
      hint="Reuse an open window only if its title contains this text."
      // Stored exactly as typed; only an empty entry becomes null.
      onChange={(text) => onChange({ ...item, titleMatch: text === '' ? null : text })}
    />
  );
}
