import { createContext, useCallback, useContext, useRef, useState } from 'react';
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

export function ToastStack({ toasts, onDismiss }: { toasts: Toast[]; onDismiss: (id: number) => void }) {
  return (
    <div className="toast-region" role="status" aria-live="polite">
      {toasts.map((t) => (
        <div key={t.id} className={`toast toast-${t.kind}${t.leaving ? ' toast-leaving' : ''}`} data-kind={t.kind}>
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
