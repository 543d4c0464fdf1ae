import { flushSync } from 'react-dom';
import { useEffect, useId, useRef, useState, type ReactNode, type Ref } from 'react';
import { Icon, type RegularIconRole } from './Icon.tsx';

export interface MenuEntry {
  label: string;
  /** A role of the Icon widget, or a drawn node. */
  icon?: RegularIconRole | ReactNode;
  onSelect: () => void;
  danger?: boolean;
  disabled?: boolean;
  tooltip?: string;
}

export interface MenuTriggerProps {
  ref: Ref<HTMLButtonElement>;
  'aria-haspopup': 'menu';
  'aria-expanded': boolean;
  'aria-controls': string | undefined;
  onClick: () => void;
}

export interface MenuButtonProps {
  /** Draws the trigger button with these props spread on it. */
  trigger: (props: MenuTriggerProps) => ReactNode;
  entries: readonly MenuEntry[];
  align?: 'start' | 'end';
  /** The menu's name for assistive technology. */
  label: string;
}

/**
 * A button that opens a menu under it. While open: arrows move between entries (wrapping),
 * Home and End to the first and last, Escape closes it and stops there, a press outside
 * closes it, and so does Tab (the entries are no tab stops, so Tab goes on from the menu
 * to the next control and the menu closes behind it); choosing an entry closes the menu
 * first, then runs the entry.
 */
export function MenuButton({ trigger, entries, align = 'start', label }: MenuButtonProps) {
  const [open, setOpen] = useState(false);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const menuId = useId();

  useEffect(() => {
    if (!open) return;
    const menu = menuRef.current;
    const items = () => [...(menu?.querySelectorAll<HTMLButtonElement>('[role="menuitem"]:not([disabled])') ?? [])];
    items()[0]?.focus();
    // Capture phase on the document: the menu sees Escape before a surrounding dialog's
    // trap (which listens on the window) and keeps it from going further.
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        setOpen(false);
        triggerRef.current?.focus();
        return;
      }
      const list = items();
      const at = list.indexOf(document.activeElement as HTMLButtonElement);
      const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: list.length - 1 }[e.key];
      if (to === undefined || list.length === 0 || !menu?.contains(document.activeElement)) return;
      e.preventDefault();
      e.stopPropagation();
      list[(to + list.length) % list.length].focus();
    };
    const onPress = (e: Event) => {
      const t = e.target as Node | null;
      if (t && (menu?.contains(t) || triggerRef.current?.contains(t))) return;
      setOpen(false);
    };
    document.addEventListener('keydown', onKey, true);
    document.addEventListener('mousedown', onPress, true);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('mousedown', onPress, true);
    };
  }, [open]);

  return (
    <span className="menu-anchor">
      {trigger({
        ref: triggerRef,
        'aria-haspopup': 'menu',
        'aria-expanded': open,
        'aria-controls': open ? menuId : undefined,
        onClick: () => setOpen((o) => !o),
      })}
      {open ? (
        <div
          ref={menuRef}
          id={menuId}
          className={`menu menu-${align}`}
          role="menu"
          aria-label={label}
          onBlur={(e) => {
            const next = e.relatedTarget as Node | null;
            if (next && !menuRef.current?.contains(next)) setOpen(false);
          }}
        >
          {entries.map((entry, i) => (
            <button
              key={i}
              type="button"
              role="menuitem"
              tabIndex={-1}
              className={entry.danger ? 'menu-entry menu-entry-danger' : 'menu-entry'}
              disabled={entry.disabled}
              title={entry.tooltip}
              onClick={() => {
                // Closed for real before the action runs: an action that opens a dialog
                // finds no menu in the way.
                flushSync(() => setOpen(false));
                triggerRef.current?.focus();
                entry.onSelect();
              }}
            >
              {typeof entry.icon === 'string' ? <Icon role={entry.icon as RegularIconRole} size={16} /> : entry.icon}
              <span>{entry.label}</span>
            </button>
          ))}
        </div>
      ) : null}
    </span>
  );
}
