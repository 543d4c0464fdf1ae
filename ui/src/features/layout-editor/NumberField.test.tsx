import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { NumberField } from './NumberField.tsx';

function field(onCommit = vi.fn()) {
  render(
    <>
      <NumberField label="Width" value={800} onCommit={onCommit} />
      <button type="button">elsewhere</button>
    </>,
  );
  return { input: screen.getByRole('textbox', { name: 'Width' }) as HTMLInputElement, onCommit };
}

describe('NumberField', () => {
  const commits = [
    { name: 'Enter', finish: '{Enter}' },
    { name: 'leaving the field', finish: '{Tab}' },
  ];
  it.each(commits)('commits the typed text on $name, then shows the value again', async ({ finish }) => {
    const user = userEvent.setup();
    const { input, onCommit } = field();
    await user.clear(input);
    await user.type(input, `12.6${finish}`);
    expect(onCommit).toHaveBeenCalledExactlyOnceWith('12.6');
    expect(input.value).toBe('800'); // the caller's value, until its change comes back
  });

  it('drops the pending text on Escape without committing, and keeps the focus', async () => {
    const user = userEvent.setup();
    const { input, onCommit } = field();
    await user.clear(input);
    await user.type(input, '150{Escape}');
    expect(input.value).toBe('800');
    expect(document.activeElement).toBe(input);
    await user.tab(); // nothing pending: leaving commits nothing either
    expect(onCommit).not.toHaveBeenCalled();
  });
});
