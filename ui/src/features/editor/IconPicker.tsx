// IconPicker: the pop-up from which the user chooses the workspace's icon.
//
// Props:
//   value:     the workspace's stored `icon` (a key, null or absent; an unknown key counts as none)
//   onPick:    called with the chosen key, or null for "Layout preview" (which removes the icon).
//              The caller closes the picker and saves the icon.
//   onClose:   Escape, or a mouse press outside the picker (no choice made)
//   ignoreRef: optional element whose presses do not count as "outside" — give the thumbnail
//              button that toggles the picker, so its own click can close it
//
// Placement: the picker is absolutely positioned 6 px below the top-left of its offset
// parent, so render it inside a `position: relative` wrapper around the thumbnail.
import { useEffect, useRef, type KeyboardEvent, type RefObject } from 'react';
import { PICKER_OPTIONS, currentPickerIndex, pickerMove } from '../../model/iconChoices.ts';
import { ChoiceGlyph } from './iconGlyphs.tsx';
import './editor.css';

export interface IconPickerProps {
  value: string | null | undefined;
  onPick: (key: string | null) => void;
  onClose: () => void;
  ignoreRef?: RefObject<HTMLElement | null>;
}

export function IconPicker({ value, onPick, onClose, ignoreRef }: IconPickerProps) {
  const current = currentPickerIndex(value);
  const root = useRef<HTMLDivElement>(null);
  const options = useRef<(HTMLButtonElement | null)[]>([]);

  // Only when the picker opens: a new value arrives after a pick, when it closes anyway.
  const opening = useRef(current);
  useEffect(() => {
    options.current[opening.current]?.focus();
  }, []);

  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useEffect(() => {
    const onPress = (e: PointerEvent) => {
      const target = e.target as Node | null;
      if (!target || root.current?.contains(target)) return;
      if (ignoreRef?.current?.contains(target)) return;
      closeRef.current();
    };
    document.addEventListener('pointerdown', onPress, true);
    return () => document.removeEventListener('pointerdown', onPress, true);
  }, [ignoreRef]);

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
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
            onClick={() => onPick(option.key)}
          >
            <ChoiceGlyph choiceKey={option.key} size={22} />
          </button>
        ))}
      </div>
    </div>
  );
}
