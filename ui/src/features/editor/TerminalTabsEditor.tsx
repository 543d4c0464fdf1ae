// TerminalTabsEditor: one card per tab of a terminal item.
//
// Props:
//   tabs:     the item's tabs
//   errors:   the item's ItemErrors (keys `tabs` and `tab{i}.cwd`, i from 0)
//   onChange: called with the whole new tab list
//
// "Add at least one tab" shows at once when there are no tabs, without waiting for a blur
// or a save attempt. Needs ServicesContext (the folder picker).
import type { ItemErrors } from '../../model/validate.ts';
import { SHELL_KINDS, type ShellKind, type TerminalTab } from '../../model/records.ts';
import { FormField } from '../../widgets/FormField.tsx';
import { Icon } from '../../widgets/Icon.tsx';
import { TextField } from '../../widgets/TextField.tsx';
import { PathField } from './PathField.tsx';
import { folderPlaceholder } from './placement.ts';
import './editor.css';

export interface TerminalTabsEditorProps {
  tabs: readonly TerminalTab[];
  errors: ItemErrors;
  onChange: (tabs: TerminalTab[]) => void;
}

export function TerminalTabsEditor({ tabs, errors, onChange }: TerminalTabsEditorProps) {
  const setTab = (i: number, tab: TerminalTab) => onChange(tabs.map((t, k) => (k === i ? tab : t)));
  const swap = (i: number, j: number) => {
    const next = [...tabs];
    [next[i], next[j]] = [next[j], next[i]];
    onChange(next);
  };
  return (
    <div className="tabs-editor wide">
      <div className="tab-cards">
        {tabs.map((tab, i) => {
          const n = i + 1;
          return (
            <section key={i} className="tab-card" aria-label={`Tab ${n}`}>
              <div className="tab-card-head">
                <h4>Tab {n}</h4>
                <button
                  type="button"
                  className="icon-btn icon-btn-sm"
                  aria-label="Move tab up"
                  title="Move tab up"
                  disabled={i === 0}
                  onClick={() => swap(i, i - 1)}
                >
                  <Icon role="up" />
                </button>
                <button
                  type="button"
                  className="icon-btn icon-btn-sm"
                  aria-label="Move tab down"
                  title="Move tab down"
                  disabled={i === tabs.length - 1}
                  onClick={() => swap(i, i + 1)}
                >
                  <Icon role="down" />
                </button>
                <button
                  type="button"
                  className="icon-btn icon-btn-sm"
                  aria-label="Remove tab"
                  title="Remove tab"
                  onClick={() => onChange(tabs.filter((_, k) => k !== i))}
                >
                  <Icon role="close" />
                </button>
              </div>
              <div className="tab-fields">
                <FormField
                  label="Shell"
                  control={(field) => (
                    <select
                      {...field}
                      className="select"
                      aria-label={`Tab ${n} shell`}
                      value={tab.shell}
                      onChange={(e) => setTab(i, { ...tab, shell: e.target.value as ShellKind })}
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
                  label="Folder"
                  folder
                  value={tab.cwd}
                  error={errors[`tab${i}.cwd`]}
                  placeholder={folderPlaceholder(tab.shell)}
                  onChange={(cwd) => setTab(i, { ...tab, cwd })}
                />
                <TextField
                  label="Command"
                  value={tab.command}
                  placeholder="Optional"
                  onChange={(command) => setTab(i, { ...tab, command })}
                />
              </div>
            </section>
          );
        })}
      </div>
      {tabs.length === 0 && (
        <div className="tabs-error" role="alert">
          <Icon role="warning" size={14} />
          <span>{errors.tabs ?? 'Add at least one tab'}</span>
        </div>
      )}
      <button
        type="button"
        className="btn btn-sm tabs-add"
        onClick={() => onChange([...tabs, { shell: 'cmd', cwd: '', command: '' }])}
      >
        <Icon role="add" />
        Add tab
      </button>
    </div>
  );
}
