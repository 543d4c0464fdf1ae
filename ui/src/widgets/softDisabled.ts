import type { MouseEvent } from 'react';

/**
 * Props of a control that cannot act now but keeps the focus: `aria-disabled` in place of
 * `disabled` (a control that disables itself drops the focus to the page), and a click,
 * Enter or Space that does nothing, not even submit its form.
 */
export function softDisabled<E extends Element = HTMLButtonElement>(disabled: boolean, onClick: (e: MouseEvent<E>) => void) {
  return {
    'aria-disabled': disabled || undefined,
    onClick: (e: MouseEvent<E>) => {
      if (disabled) e.preventDefault();
      else onClick(e);
    },
  };
}
