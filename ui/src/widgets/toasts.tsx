import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Icon } from './Icon.tsx';

export type ToastKind = 'success' | 'error';
export interface Toast {
  id: number;
  kind: ToastKind;
  text: string;
  leaving: boolean;
}

export const TOAST_LIMIT = 4;
export const TOAST_LIFETIME_MS = 4000;
export const TOAST_LEAVE_MS = 150;

export type PushToast = (kind: ToastKind, text: string) => void;

/**
 * The toast list: the newest four are kept, a success toast leaves by itself after 4 s, an
 * error toast only through Dismiss or when newer toasts push it out. The toast timers are
 * the page's only timers; one that fires for a toast already gone does nothing.
 */
export function useToasts(): { toasts: Toast[]; push: PushToast; dismiss: (id: number) => void } {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const nextId = useRef(1);
  const dismiss = useCallback((id: number) => {
    setToasts((list) => (list.some((t) => t.id === id && !t.leaving) ? list.map((t) => (t.id === id ? { ...t, leaving: true } : t)) : list));
    setTimeout(() => setToasts((list) => list.filter((t) => t.id !== id)), TOAST_LEAVE_MS);
  }, []);
  const push = useCallback<PushToast>(
    (kind, text) => {
      const id = nextId.current++;
      setToasts((list) => [...list, { id, kind, text, leaving: false }].slice(-TOAST_LIMIT));
      if (kind !== 'error') setTimeout(() => dismiss(id), TOAST_LIFETIME_MS);
    },
    [dismiss],
  );
  return { toasts, push, dismiss };
}

/** Lets any screen push a toast; UiRoot provides it. */
export const ToastContext = createContext<PushToast>(() => {});
export function usePushToast(): PushToast {
  return useContext(ToastContext);
}

/**
 * The toasts in the bottom right corner, or in the top right corner while the bottom one
 * would cover the control that has the focus: a toast is never drawn over the focus.
 * A toast that leaves while its Dismiss has the focus hands the focus to the next toast,
 * else the one before, else back to where it was before it came into the toasts.
 */
export function ToastStack({ toasts, onDismiss }: { toasts: Toast[]; onDismiss: (id: number) => void }) {
  const region = useRef<HTMLDivElement>(null);
  const [atTop, setAtTop] = useState(false);
  // Where the focus came into the toasts from, and the toast whose Dismiss has it.
  const focus = useRef<{ from?: HTMLElement; toast?: number }>({});

  useEffect(() => {
    if (toasts.length === 0) return setAtTop(false);
    const place = () => {
      const el = region.current;
      const active = document.activeElement;
      if (!el || !active || active === document.body || el.contains(active)) return;
      const r = el.getBoundingClientRect();
      const f = active.getBoundingClientRect();
      // Would the region, with its top at y, cover the focus? It stands 20 px from the edges.
      const covers = (y: number) => f.left < r.right && r.left < f.right && f.top < y + r.height && y < f.bottom;
      setAtTop(covers(innerHeight - 20 - r.height) && !covers(20));
    };
    place();
    // Captured on the window: every focus, and the scroll of any box (a focus scrolled into
    // view moves after its focus event).
    const events = ['focusin', 'scroll', 'resize'];
    events.forEach((e) => addEventListener(e, place, true));
    return () => events.forEach((e) => removeEventListener(e, place, true));
  }, [toasts]);

  useLayoutEffect(() => {
    const el = region.current;
    const at = toasts.findIndex((t) => t.id === focus.current.toast);
    if (!el || focus.current.toast === undefined || toasts[at]?.leaving === false) return;
    focus.current.toast = undefined;
    const active = document.activeElement;
    if (active && active !== document.body && !el.contains(active)) return; // the focus is elsewhere now
    const next = [...toasts.slice(at + 1), ...toasts.slice(0, Math.max(at, 0)).reverse()].find((t) => !t.leaving);
    const button = next && el.querySelector<HTMLElement>(`[data-id="${next.id}"] button`);
    (button || (focus.current.from?.isConnected ? focus.current.from : document.querySelector<HTMLElement>('main h1')))?.focus();
  }, [toasts]);

  return (
    <div
      ref={region}
      className={atTop ? 'toast-region toast-region-top' : 'toast-region'}
      role="status"
      aria-live="polite"
      onFocus={(e) => {
        const from = e.relatedTarget;
        if (from instanceof HTMLElement && !e.currentTarget.contains(from)) focus.current.from = from;
        focus.current.toast = Number((e.target as HTMLElement).closest<HTMLElement>('.toast')?.dataset.id);
      }}
      onBlur={(e) => {
        if (e.relatedTarget && !e.currentTarget.contains(e.relatedTarget)) focus.current.toast = undefined;
      }}
    >
      {toasts.map((t) => (
        <div key={t.id} className={`toast toast-${t.kind}${t.leaving ? ' toast-leaving' : ''}`} data-kind={t.kind} data-id={t.id}>
          {t.kind === 'success' ? (
            <Icon role="success" size={18} weight="fill" className="toast-icon" />
          ) : (
            <Icon role="error" size={18} weight="fill" className="toast-icon" />
          )}
          <span className="toast-text">{t.text}</span>
          <button type="button" className="icon-btn icon-btn-sm" aria-label="Dismiss" title="Dismiss" onClick={() => onDismiss(t.id)}>
            <Icon role="close" size={14} />
          </button>
        </div>
      ))}
    </div>
  );
}
