import { fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { IconPicker } from './IconPicker.tsx';

function open(value: string | null) {
  const onPick = vi.fn();
  const onClose = vi.fn();
  const opener = createRef<HTMLButtonElement>();
  render(
    <div>
      <button>outside</button>
      <button ref={opener}>Change icon</button>
      <IconPicker value={value} onPick={onPick} onClose={onClose} openerRef={opener} />
    </div>,
  );
  return { onPick, onClose, options: screen.getAllByRole('option'), opener: opener.current! };
}

describe('IconPicker', () => {
  it('marks and focuses "Layout preview" for an unknown key, as the only tab stop', () => {
    const { options } = open('unicorn');
    expect(options).toHaveLength(41);
    const first = screen.getByRole('option', { name: 'Layout preview' });
    expect(document.activeElement).toBe(first);
    expect(first.getAttribute('aria-selected')).toBe('true');
    expect(options.filter((o) => o.tabIndex === 0)).toEqual([first]);
  });

  it('focuses the stored choice', () => {
    open('flask');
    expect(document.activeElement).toBe(screen.getByRole('option', { name: 'Lab' }));
  });

  const moves = [
    { name: 'ArrowDown from the 34th lands on the last', start: 33, key: 'ArrowDown', to: 40 },
    { name: 'ArrowUp in the first row lands on the first', start: 5, key: 'ArrowUp', to: 0 },
    { name: 'ArrowRight moves one', start: 5, key: 'ArrowRight', to: 6 },
    { name: 'ArrowRight on the last stays', start: 40, key: 'ArrowRight', to: 40 },
  ];
  for (const m of moves) {
    it(m.name, () => {
      const { options } = open(null);
      options[m.start].focus();
      const event = fireEvent.keyDown(options[m.start], { key: m.key });
      expect(event).toBe(false); // default suppressed
      expect(document.activeElement).toBe(options[m.to]);
    });
  }

  it('picks a key on click, and no key for "Layout preview"', () => {
    const { onPick, options } = open('code');
    fireEvent.click(options[0]);
    fireEvent.click(screen.getByRole('option', { name: 'Night' }));
    expect(onPick.mock.calls).toEqual([[null], ['moon']]);
  });

  it('closes on Escape without letting the key go further', () => {
    const outer = vi.fn();
    window.addEventListener('keydown', outer);
    const { onClose, options } = open(null);
    fireEvent.keyDown(options[0], { key: 'Escape' });
    window.removeEventListener('keydown', outer);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(outer).not.toHaveBeenCalled();
  });

  it('closes on a press outside, not on a press inside', () => {
    const { onClose, options } = open(null);
    fireEvent.pointerDown(options[3]);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(screen.getByText('outside'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('gives the focus back to the control that opened it on Escape and on a pick', () => {
    const first = open('code');
    fireEvent.keyDown(first.options[0], { key: 'Escape' });
    expect(document.activeElement).toBe(first.opener);
    first.options[3].focus();
    fireEvent.click(first.options[3]);
    expect(document.activeElement).toBe(first.opener);
    expect(first.onPick).toHaveBeenCalledTimes(1);
  });

  it('closes when the focus leaves it for another control, not when it moves inside', () => {
    const { onClose, options } = open(null);
    options[2].focus();
    expect(onClose).not.toHaveBeenCalled();
    screen.getByText('outside').focus();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('stays open when the press that takes the focus is on its opener (whose click closes it)', () => {
    const { onClose, opener } = open(null);
    fireEvent.pointerDown(opener);
    opener.focus();
    expect(onClose).not.toHaveBeenCalled();
  });
});
