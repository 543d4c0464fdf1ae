import { useState } from 'react';
import markUrl from '../../assets/corvella-mark.png';
import type { AppInfo } from '../../model/records.ts';
import { Icon } from '../../widgets/Icon.tsx';
import { softDisabled } from '../../widgets/softDisabled.ts';
import { Spinner } from '../../widgets/Spinner.tsx';

// The same sentence as the description of the program's built-in configuration.
export const PRODUCT_DESCRIPTION =
  'Save and restore your window workspaces from the tray.';

export function AboutPage({ appInfo, onRestartAsAdmin }: { appInfo: AppInfo | null; onRestartAsAdmin: () => Promise<void> }) {
  const [restarting, setRestarting] = useState(false);
  return (
    <div className="page-frame">
      <div className="page-head">
        <h1 tabIndex={-1}>About</h1>
        <p className="page-sub">{PRODUCT_DESCRIPTION}</p>
      </div>
      <section className="panel about-panel">
        <img src={markUrl} width={72} alt="" draggable={false} />
        <div className="about-text">
          <div className="about-name">Corvella</div>
          {appInfo ? (
            <>
              <div>v{appInfo.version}</div>
              <div className="about-build selectable">Build {appInfo.commit}</div>
              <div>{appInfo.admin ? 'Running as administrator' : 'Running as a standard user'}</div>
            </>
          ) : null}
        </div>
        {appInfo && !appInfo.admin ? (
          <button
            type="button"
            className="btn"
            {...softDisabled(restarting, async () => {
              setRestarting(true);
              try {
                await onRestartAsAdmin();
              } finally {
                setRestarting(false);
              }
            })}
          >
            {restarting ? <Spinner /> : <Icon role="shield" size={16} />}
            <span>Restart as administrator</span>
          </button>
        ) : null}
      </section>
    </div>
  );
}
