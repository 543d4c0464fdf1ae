// TerminalTabsEditor: one card per tab of a terminal item.
//
// Props:
//   tabs:     the item's tabs
//   errors:   the item's ItemErrors (keys `tabs` and `tab{i}.cwd`, i from 0)
//   onChange: called with the whole new tab list
//
// "Add at least one tab" shows at once when there are no tabs, without waiting for a blur
// or a save attempt. The focus follows a moved tab, and after a removal goes to the
// neighbouring tab's Remove (or "Add tab"). Needs ServicesContext (the folder picker).
import { useRef } from 'react';
import type { ItemErrors } from '../../model/validate.ts';
import { SHELL_KINDS, type ShellKind, type TerminalTab } from '../../model/records.ts';
import { FormField } from '../../widgets/FormField.tsx';
import { Icon } from '../../widgets/Icon.tsx';
import { softDisabled } from '../../widgets/softDisabled.ts';
import { useFocusLater } from '../../widgets/useFocusLater.ts';
import { TextField } from '../../widgets/TextField.tsx';
import { PathField } from './PathField.tsx';
import { folderPlaceholder } from '../../model/editorTexts.ts';
import './editor.css';

export interface TerminalTabsEditorProps {
  tabs: readonly TerminalTab[];
  errors: ItemErrors;
  onChange: (tabs: TerminalTab[]) => void;
}

export function TerminalTabsEditor({ tabs, errors, onChange }: TerminalTabsEditorProps) {
  const setTab = (i: number, tab: TerminalTab) => onChange(tabs.map((t, k) => (k === i ? tab : t)));
  const root = useRef<HTMLDivElement>(null);
  const focusLater = useFocusLater();
  const focusButton = (card: number, label: string) =>
    focusLater(() => root.current?.querySelectorAll('.tab-card')[card]?.querySelector<HTMLElement>(`[aria-label="${label}"]`));

  const swap = (i: number, j: number, button: string) => {
    const next = [...tabs];
    [next[i], next[j]] = [next[j], next[i]];
    onChange(next);
    focusButton(j, button);
  };
  const remove = (i: number) => {
    onChange(tabs.filter((_, k) => k !== i));
    if (tabs.length > 1) focusButton(Math.min(i, tabs.length - 2), 'Remove tab');
    else focusLater(() => root.current?.querySelector<HTMLElement>('.tabs-add'));
  };
  return (
    <div className="tabs-editor wide" ref={root}>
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
                  {...softDisabled(i === 0, () => swap(i, i - 1, 'Move tab up'))}
                >
                  <Icon role="up" />
                </button>
                <button
                  type="button"
                  className="icon-btn icon-btn-sm"
                  aria-label="Move tab down"
                  title="Move tab down"
                  {...softDisabled(i === tabs.length - 1, () => swap(i, i + 1, 'Move tab down'))}
                >
                  <Icon role="down" />
                </button>
                <button
                  type="button"
                  className="icon-btn icon-btn-sm"
                  aria-label="Remove tab"
                  title="Remove tab"
                  onClick={() => remove(i)}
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
