import { useRef, type KeyboardEvent, type ReactNode } from 'react';

export type Tab = 'Applications' | 'Layout' | 'Launch';
const TABS: readonly Tab[] = ['Applications', 'Layout', 'Launch'];

/**
 * The workspace's sections: a tab list (arrows, Home and End move the selection and the
 * focus, wrapping) above the panel of the selected tab.
 */
export function WorkspaceTabs({ tab, onSelect, children }: { tab: Tab; onSelect: (tab: Tab) => void; children: ReactNode }) {
  const tabRefs = useRef(new Map<Tab, HTMLButtonElement>());

  const onTabKey = (e: KeyboardEvent<HTMLButtonElement>, current: Tab) => {
    const at = TABS.indexOf(current);
    const to = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: TABS.length - 1 }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    const next = TABS[(to + TABS.length) % TABS.length];
    onSelect(next);
    tabRefs.current.get(next)?.focus();
  };

  return (
    <>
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
            onClick={() => onSelect(t)}
            onKeyDown={(e) => onTabKey(e, t)}
          >
            {t}
          </button>
        ))}
      </div>

      <div role="tabpanel" id={`ws-panel-${tab}`} aria-labelledby={`ws-tab-${tab}`}>
        {children}
      </div>
    </>
  );
}
