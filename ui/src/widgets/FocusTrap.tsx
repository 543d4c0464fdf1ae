import { useEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { useLatestCallback } from './useLatestCallback.ts';

// Dialogs stack (a capture dialog can open from the tray over a confirmation), and only the
// topmost one answers Escape and keeps Tab inside itself; one key never reaches two dialogs.
// Dialogs share one layer, so the one on top is the one drawn last: the last in the page,
// whatever order they came in.
interface Trap {
  container: RefObject<HTMLElement | null>;
  onEscape: () => void;
}
const traps: Trap[] = [];

const FOCUSABLE =
  'button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])';

export function focusableIn(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (el) => !(el instanceof HTMLButtonElement && el.disabled) && el.tabIndex !== -1,
  );
}

function topmost(): { trap: Trap; container: HTMLElement } | null {
  let top: { trap: Trap; container: HTMLElement } | null = null;
  for (const trap of traps) {
    const container = trap.container.current;
    if (!container?.isConnected) continue;
    if (!top || top.container.compareDocumentPosition(container) & Node.DOCUMENT_POSITION_FOLLOWING) {
      top = { trap, container };
    }
  }
  return top;
}

function onKeyDown(e: KeyboardEvent) {
  const found = topmost();
  if (!found) return;
  const { trap: top, container } = found;
  if (e.key === 'Escape') {
    // A menu inside the dialog takes its Escape first and stops it (MenuButton).
    e.preventDefault();
    e.stopPropagation();
    top.onEscape();
    return;
  }
  if (e.key !== 'Tab') return;
  const items = focusableIn(container);
  if (items.length === 0) {
    e.preventDefault();
    return;
  }
  const first = items[0];
  const last = items[items.length - 1];
  const active = document.activeElement;
  const inside = active instanceof Node && container.contains(active);
  if (e.shiftKey && (active === first || !inside)) {
    e.preventDefault();
    last.focus();
  } else if (!e.shiftKey && (active === last || !inside)) {
    e.preventDefault();
    first.focus();
  }
}

/**
 * While mounted: Escape anywhere calls onEscape, Tab and Shift+Tab wrap inside the container.
 * On unmount the focus goes back to the element that had it when the trap came.
 */
export function useFocusTrap(container: RefObject<HTMLElement | null>, onEscape: () => void): void {
  const escape = useLatestCallback(onEscape);
  // Taken while rendering, before an autofocus inside the dialog moves the focus.
  const [previous] = useState(() => (typeof document === 'undefined' ? null : document.activeElement));
  useEffect(() => {
    const trap: Trap = { container, onEscape: escape };
    const element = container.current;
    traps.push(trap);
    if (traps.length === 1) window.addEventListener('keydown', onKeyDown);
    return () => {
      traps.splice(traps.indexOf(trap), 1);
      if (traps.length === 0) window.removeEventListener('keydown', onKeyDown);
      // Only a dialog that really left the page gives the focus back; an effect that merely
      // runs again (React's development checks) leaves the dialog's own focus alone, and so
      // does a flow that has already put the focus somewhere (a new view's heading).
      queueMicrotask(() => {
        if (element?.isConnected) return;
        const now = document.activeElement;
        if (now && now !== document.body && now.isConnected) return;
        if (previous instanceof HTMLElement && previous.isConnected) previous.focus();
      });
    };
  }, [container, escape, previous]);
}

export function FocusTrap({
  onEscape,
  className,
  children,
}: {
  onEscape: () => void;
  className?: string;
  children: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useFocusTrap(ref, onEscape);
  return (
    <div ref={ref} className={className}>
      {children}
    </div>
  );
}
