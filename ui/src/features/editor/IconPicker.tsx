// IconPicker: the pop-up from which the user chooses the workspace's icon.
//
// Props:
//   value:     the workspace's stored `icon` (a key, null or absent; an unknown key counts as none)
//   onPick:    called with the chosen key, or null for "Layout preview" (which removes the icon).
//              The caller closes the picker and saves the icon.
//   onClose:   Escape, a mouse press outside the picker, or the focus leaving it (no choice made)
//   openerRef: optional control that opened the picker (the thumbnail button that toggles
//              it): its presses do not count as outside, so its own click can close it, and
//              Escape or a pick gives the focus back to it
//
// Placement: the picker is absolutely positioned 6 px below the top-left of its offset
// parent, so render it inside a `position: relative` wrapper around the thumbnail.
import { useEffect, useRef, type KeyboardEvent, type RefObject } from 'react';
import { PICKER_OPTIONS, currentPickerIndex, pickerMove } from '../../model/iconChoices.ts';
import { useLatestCallback } from '../../widgets/useLatestCallback.ts';
import { ChoiceGlyph } from './iconGlyphs.tsx';
import './editor.css';

export interface IconPickerProps {
  value: string | null | undefined;
  onPick: (key: string | null) => void;
  onClose: () => void;
  openerRef?: RefObject<HTMLElement | null>;
}

export function IconPicker({ value, onPick, onClose, openerRef }: IconPickerProps) {
  const current = currentPickerIndex(value);
  const root = useRef<HTMLDivElement>(null);
  const options = useRef<(HTMLButtonElement | null)[]>([]);

  // Only when the picker opens: a new value arrives after a pick, when it closes anyway.
  const opening = useRef(current);
  useEffect(() => {
    options.current[opening.current]?.focus();
  }, []);

  const close = useLatestCallback(onClose);
  // The focus leaving the picker closes it, except when a press on the opener takes it (the
  // opener's click closes the picker) or Escape and a pick hand it back (they close it).
  const focusMayLeave = useRef(false);
  useEffect(() => {
    const onPress = (e: PointerEvent) => {
      const target = e.target as Node | null;
      focusMayLeave.current = !!target && !!openerRef?.current?.contains(target);
      if (!target || root.current?.contains(target) || focusMayLeave.current) return;
      close();
    };
    document.addEventListener('pointerdown', onPress, true);
    return () => document.removeEventListener('pointerdown', onPress, true);
  }, [close, openerRef]);

  const backToOpener = () => {
    focusMayLeave.current = true;
    openerRef?.current?.focus();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      backToOpener();
      onClose();
      return;
    }
    const from = options.current.findIndex((o) => o === document.activeElement);
    const to = pickerMove(from < 0 ? current : from, e.key);
    if (to === null) return;
    e.preventDefault();
    options.current[to]?.focus();
  };

  return (
    <div
      ref={root}
      className="icon-picker"
      role="dialog"
      aria-label="Workspace icon"
      onKeyDown={onKeyDown}
      onBlur={(e) => {
        // Tab or Shift+Tab out of the picker closes it: it would cover what gets the focus.
        const next = e.relatedTarget as Node | null;
        if (next && !root.current?.contains(next) && !focusMayLeave.current) close();
      }}
    >
      <div className="icon-grid" role="listbox" aria-label="Icons">
        {PICKER_OPTIONS.map((option, i) => (
          <button
            key={option.key ?? ''}
            ref={(el) => {
              options.current[i] = el;
            }}
            type="button"
            role="option"
            className={i === current ? 'icon-option current' : 'icon-option'}
            aria-selected={i === current}
            aria-label={option.label}
            title={option.label}
            tabIndex={i === current ? 0 : -1}
            onClick={() => {
              backToOpener();
              onPick(option.key);
            }}
          >
            <ChoiceGlyph choiceKey={option.key} size={22} />
          </button>
        ))}
      </div>
    </div>
  );
}
