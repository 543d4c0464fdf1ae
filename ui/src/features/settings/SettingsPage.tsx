import { useEffect, useId, useState } from 'react';
import { errorText } from '../../model/errorText.ts';
import type { CloseAction } from '../../model/records.ts';
import { usePushToast } from '../../widgets/toasts.tsx';
import { useServices } from '../../widgets/services.ts';

const CLOSE_CHOICES: readonly { value: CloseAction; label: string; hint: string }[] = [
  { value: 'tray', label: 'Keep running in the tray', hint: 'Workspaces stay one click away in the tray menu' },
  { value: 'quit', label: 'Quit Corvella', hint: 'Closing the window ends Corvella' },
];

/**
 * Start with Windows and the close action. Each control shows its new state at once and
 * does nothing while its call runs, so that two quick flips with a failure in between
 * cannot put back the wrong state. It stays focusable meanwhile (marked disabled for
 * assistive technology only), so the focus is not dropped to the page.
 */
export function SettingsPage() {
  const { client } = useServices();
  const push = usePushToast();
  const ids = useId();
  const [autostart, setAutostart] = useState<boolean | null>(null);
  const [autostartBusy, setAutostartBusy] = useState(false);
  const [closeAction, setCloseAction] = useState<CloseAction | null>(null);
  const [settingsBusy, setSettingsBusy] = useState(false);

  useEffect(() => {
    let live = true;
    client.getAutostart().then(
      (on) => live && setAutostart(on),
      (e) => {
        if (!live) return;
        setAutostart(false);
        push('error', errorText(e));
      },
    );
    client.getSettings().then(
      (s) => live && setCloseAction(s.closeAction),
      (e) => live && push('error', errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [client, push]);

  const autostartInert = autostart === null || autostartBusy;
  const closeInert = closeAction === null || settingsBusy;

  const flipAutostart = async (on: boolean) => {
    if (autostartInert) return;
    const before = autostart;
    setAutostart(on);
    setAutostartBusy(true);
    try {
      await client.setAutostart(on);
    } catch (e) {
      setAutostart(before);
      push('error', errorText(e));
    } finally {
      setAutostartBusy(false);
    }
  };

  const chooseClose = async (value: CloseAction) => {
    const before = closeAction;
    if (closeInert || value === before) return;
    setCloseAction(value);
    setSettingsBusy(true);
    try {
      await client.setSettings({ closeAction: value });
    } catch (e) {
      setCloseAction(before);
      push('error', errorText(e));
    } finally {
      setSettingsBusy(false);
    }
  };

  return (
    <div className="page-frame">
      <div className="page-head">
        <h1 tabIndex={-1}>Settings</h1>
        <p className="page-sub">How Corvella starts and behaves</p>
      </div>
      <section className="panel settings-panel">
        <div className="settings-row">
          <div className="settings-row-text">
            <label htmlFor={`${ids}-autostart`}>Start with Windows</label>
            <span className="settings-hint" id={`${ids}-autostart-hint`}>
              Starts in the tray when you sign in
            </span>
          </div>
          <input
            id={`${ids}-autostart`}
            type="checkbox"
            role="switch"
            className="switch"
            aria-describedby={`${ids}-autostart-hint`}
            checked={autostart === true}
            aria-disabled={autostartInert || undefined}
            onChange={(e) => void flipAutostart(e.target.checked)}
          />
        </div>
        <fieldset className="settings-row settings-group" aria-labelledby={`${ids}-close`}>
          <div className="settings-group-label" id={`${ids}-close`}>
            When I close the window
          </div>
          {CLOSE_CHOICES.map((choice) => (
            <div className="radio-choice" key={choice.value}>
              <input
                id={`${ids}-${choice.value}`}
                type="radio"
                className="radio"
                name={`${ids}-close-action`}
                value={choice.value}
                aria-describedby={`${ids}-${choice.value}-hint`}
                checked={closeAction === choice.value}
                aria-disabled={closeInert || undefined}
                onChange={() => void chooseClose(choice.value)}
              />
              <div className="radio-choice-text">
                <label htmlFor={`${ids}-${choice.value}`}>{choice.label}</label>
                <span className="settings-hint" id={`${ids}-${choice.value}-hint`}>
                  {choice.hint}
                </span>
              </div>
            </div>
          ))}
        </fieldset>
      </section>
    </div>
  );
}
