import { useEffect, useRef } from 'react';
import markUrl from '../assets/corvella-mark.png';
import type { ConnectionState } from '../model/host.ts';

// What the page shows over everything once it cannot reach its program, in place of
// controls that would only fail. What lies beneath stays as it was (a connection that comes
// back finds the user's edits again) but can be neither seen nor reached.
const TEXTS: Partial<Record<ConnectionState, { title: string; body: string }>> = {
  lost: {
    title: 'Corvella is not running',
    body: 'This window lost its connection to Corvella. Start Corvella again from the Start menu: it opens a window of its own, and this one can be closed.',
  },
  refused: {
    title: 'This window is not connected to Corvella',
    body: 'It was not opened by the Corvella that runs now. Open Corvella from its icon in the notification area: it opens a window of its own, and this one can be closed.',
  },
  ended: {
    title: 'Corvella has quit',
    body: 'This window can be closed.',
  },
};

export function notConnectedText(state: ConnectionState) {
  return TEXTS[state];
}

export function NotConnected({
  state,
  onRetry,
  onClose,
}: {
  state: ConnectionState;
  onRetry: () => void;
  onClose: () => void;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const self = ref.current;
    const others = [...(self?.parentElement?.children ?? [])].filter((e) => e !== self && !e.hasAttribute('inert'));
    for (const e of others) e.setAttribute('inert', '');
    self?.querySelector<HTMLElement>('button')?.focus();
    return () => others.forEach((e) => e.removeAttribute('inert'));
  }, []);
  const text = TEXTS[state];
  if (!text) return null;
  return (
    <div ref={ref} className="not-connected" role="alert" aria-labelledby="not-connected-title">
      <div className="not-connected-panel">
        <img src={markUrl} width={72} alt="" draggable={false} />
        <h1 id="not-connected-title">{text.title}</h1>
        <p>{text.body}</p>
        <div className="not-connected-actions">
          {state === 'lost' ? (
            <button type="button" className="btn" onClick={onRetry}>
              Try again
            </button>
          ) : null}
          <button type="button" className="btn btn-accent" onClick={onClose}>
            Close window
          </button>
        </div>
      </div>
    </div>
  );
}
