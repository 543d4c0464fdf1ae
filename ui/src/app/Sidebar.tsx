import type { ReactNode } from 'react';
import markUrl from '../assets/corvella-mark.png';
import type { AppInfo } from '../model/records.ts';
import type { ViewState } from '../model/viewState.ts';
import { Icon } from '../widgets/Icon.tsx';
import { KnotOrnament } from '../widgets/KnotOrnament.tsx';
import { softDisabled } from '../widgets/softDisabled.ts';
import { Spinner } from '../widgets/Spinner.tsx';

/** "v0.1.0 · abc1234 · Administrator", each part left out when empty or false. */
export function versionLine(info: AppInfo): string {
  return [info.version ? `v${info.version}` : '', info.commit, info.admin ? 'Administrator' : '']
    .filter((part) => part !== '')
    .join(' · ');
}

export function HomeNavIcon({ current }: { current: boolean }) {
  const arc = current ? 2.4 : 1.6;
  return (
    <svg
      className="icon home-nav-icon"
      width={20}
      height={20}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeLinecap="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d="M3 18a9 9 0 0 1 18 0" strokeWidth={arc} />
      <path d="M6.5 18a5.5 5.5 0 0 1 11 0" strokeWidth={arc} opacity={current ? 0.85 : undefined} />
      <path d="M10 18a2 2 0 0 1 4 0" strokeWidth={arc} opacity={current ? 0.7 : undefined} />
      <path d="M1.5 18h21" strokeWidth={1.6} />
    </svg>
  );
}

export interface SidebarProps {
  view: ViewState;
  appInfo: AppInfo | null;
  capturing: boolean;
  onNavigate: (next: ViewState) => void;
  onCapture: () => void;
}

export function Sidebar({ view, appInfo, capturing, onNavigate, onCapture }: SidebarProps) {
  const homeCurrent = view.kind === 'home' || view.kind === 'workspace';
  const entry = (current: boolean, label: string, icon: ReactNode, next: ViewState) => (
    <button
      type="button"
      className={current ? 'nav-entry nav-current' : 'nav-entry'}
      aria-current={current ? 'page' : undefined}
      onClick={() => onNavigate(next)}
    >
      {icon}
      <span>{label}</span>
    </button>
  );
  return (
    <aside className="sidebar">
      <KnotOrnament />
      <div className="brand">
        <img src={markUrl} width={56} alt="" draggable={false} />
        <div className="brand-word">Corvella</div>
      </div>
      <nav className="nav" aria-label="Pages">
        {entry(homeCurrent, 'Varolin', <HomeNavIcon current={homeCurrent} />, { kind: 'home' })}
        <div className="nav-divider" role="separator" />
        {entry(
          view.kind === 'settings',
          'Settings',
          <Icon role="settings" size={20} weight={view.kind === 'settings' ? 'fill' : 'regular'} />,
          { kind: 'settings' },
        )}
        {entry(
          view.kind === 'about',
          'About',
          <Icon role="about" size={20} weight={view.kind === 'about' ? 'fill' : 'regular'} />,
          { kind: 'about' },
        )}
      </nav>
      <div className="sidebar-foot">
        <button type="button" className="btn sidebar-capture" {...softDisabled(capturing, onCapture)}>
          {capturing ? <Spinner /> : <Icon role="capture" size={16} />}
          <span>{capturing ? 'Capturing' : 'Capture workspace'}</span>
          <span className="key-hint">Ctrl N</span>
        </button>
        {appInfo ? (
          <div className="version-line selectable" title="Corvella version and build">
            {versionLine(appInfo)}
          </div>
        ) : null}
      </div>
    </aside>
  );
}
