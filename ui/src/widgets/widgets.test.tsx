import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ConfirmDialog } from './ConfirmDialog.tsx';
import { FocusTrap } from './FocusTrap.tsx';
import { ShowErrorsContext } from './FormField.tsx';
import { MenuButton } from './MenuButton.tsx';
import { TextField } from './TextField.tsx';
import { ToastStack, useToasts, type PushToast } from './toasts.tsx';
import { useLatestCallback } from './useLatestCallback.ts';
import { useStateNow } from './useStateNow.ts';

describe('ConfirmDialog', () => {
  it('starts on Cancel for a dangerous question, so Enter answers false', async () => {
    const onAnswer = vi.fn();
    render(<ConfirmDialog title="Delete?" body="Gone for good." confirmLabel="Delete" danger onAnswer={onAnswer} />);
    expect(screen.getByRole('alertdialog', { name: 'Delete?' })).toHaveProperty('ariaModal', 'true');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Cancel' }));
    await userEvent.keyboard('{Enter}');
    expect(onAnswer).toHaveBeenCalledWith(false);
  });

  it('starts on the confirm button otherwise; Escape and the backdrop answer false', async () => {
    const onAnswer = vi.fn();
    const { container } = render(<ConfirmDialog title="Go?" body="b" confirmLabel="Go" onAnswer={onAnswer} />);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Go' }));
    await userEvent.keyboard('{Escape}');
    fireEvent.mouseDown(container.querySelector('.backdrop')!);
    fireEvent.mouseDown(screen.getByRole('alertdialog'));
    expect(onAnswer.mock.calls).toEqual([[false], [false]]);
  });
});

describe('FocusTrap', () => {
  function Dialog({ name, onEscape }: { name: string; onEscape: () => void }) {
    return (
      <FocusTrap onEscape={onEscape}>
        <input aria-label={`${name} first`} />
        <button disabled>off</button>
        <button>{`${name} last`}</button>
      </FocusTrap>
    );
  }

  it('wraps Tab and Shift+Tab inside, and gives the focus back when it goes', async () => {
    function Page() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button onClick={() => setOpen(true)}>open</button>
          {open ? <Dialog name="d" onEscape={() => setOpen(false)} /> : null}
        </>
      );
    }
    render(<Page />);
    const opener = screen.getByRole('button', { name: 'open' });
    await userEvent.click(opener);
    screen.getByLabelText('d first').focus();
    await userEvent.tab({ shift: true });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'd last' }));
    await userEvent.tab();
    expect(document.activeElement).toBe(screen.getByLabelText('d first'));
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByLabelText('d first')).toBeNull();
    await act(async () => {});
    expect(document.activeElement).toBe(opener);
  });

  it('lets only the topmost of stacked dialogs answer Escape', async () => {
    const lower = vi.fn();
    const upper = vi.fn();
    render(
      <>
        <Dialog name="lower" onEscape={lower} />
        <Dialog name="upper" onEscape={upper} />
      </>,
    );
    await userEvent.keyboard('{Escape}');
    expect([lower.mock.calls.length, upper.mock.calls.length]).toEqual([0, 1]);
  });
});

describe('MenuButton', () => {
  function Menu({ onDelete = () => {}, onEscape = () => {} }: { onDelete?: () => void; onEscape?: () => void }) {
    return (
      <FocusTrap onEscape={onEscape}>
        <MenuButton
          label="Actions"
          trigger={(props) => (
            <button {...props} aria-label="More">
              …
            </button>
          )}
          entries={[
            { label: 'Rename', onSelect: () => {} },
            { label: 'Disabled', onSelect: () => {}, disabled: true },
            { label: 'Delete', onSelect: onDelete, danger: true },
          ]}
        />
      </FocusTrap>
    );
  }

  it('focuses the first entry, wraps with the arrows and skips disabled entries', async () => {
    render(<Menu />);
    const trigger = screen.getByRole('button', { name: 'More' });
    await userEvent.click(trigger);
    expect(trigger.getAttribute('aria-expanded')).toBe('true');
    expect(screen.getByRole('menu', { name: 'Actions' })).toBeTruthy();
    expect(document.activeElement?.textContent).toBe('Rename');
    await userEvent.keyboard('{ArrowUp}');
    expect(document.activeElement?.textContent).toBe('Delete');
    await userEvent.keyboard('{ArrowDown}');
    expect(document.activeElement?.textContent).toBe('Rename');
    await userEvent.keyboard('{ArrowDown}');
    expect(document.activeElement?.textContent).toBe('Delete');
  });

  it('closes on Escape without the surrounding dialog seeing it', async () => {
    const onEscape = vi.fn();
    render(<Menu onEscape={onEscape} />);
    const trigger = screen.getByRole('button', { name: 'More' });
    await userEvent.click(trigger);
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(trigger);
    expect(onEscape).not.toHaveBeenCalled();
    await userEvent.keyboard('{Escape}');
    expect(onEscape).toHaveBeenCalledTimes(1);
  });

  it('closes before running the chosen entry, and on a press outside', async () => {
    let openWhenRun: boolean | null = null;
    render(
      <>
        <Menu onDelete={() => (openWhenRun = screen.queryByRole('menu') !== null)} />
        <p>outside</p>
      </>,
    );
    await userEvent.click(screen.getByRole('button', { name: 'More' }));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    expect(screen.queryByRole('menu')).toBeNull();
    expect(openWhenRun).toBe(false);
    await userEvent.click(screen.getByRole('button', { name: 'More' }));
    await userEvent.click(screen.getByText('outside'));
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

describe('TextField', () => {
  function Field({ showErrors = false }: { showErrors?: boolean }) {
    const [value, setValue] = useState('');
    return (
      <ShowErrorsContext.Provider value={showErrors}>
        <TextField label="Name" value={value} onChange={setValue} error={value ? undefined : 'Name is required'} hint="Shown in the tray" />
        <button>next</button>
      </ShowErrorsContext.Provider>
    );
  }

  it('shows its error only after it was left once, and the hint before', async () => {
    render(<Field />);
    const input = screen.getByRole('textbox', { name: 'Name' });
    expect(input.getAttribute('aria-invalid')).toBeNull();
    expect(screen.getByText('Shown in the tray').id).toBe(input.getAttribute('aria-describedby'));
    await userEvent.click(input);
    await userEvent.tab();
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByText('Name is required').parentElement?.id).toBe(input.getAttribute('aria-describedby'));
    expect(input.getAttribute('spellcheck')).toBe('false');
  });

  it('shows the error at once when the form shows errors', () => {
    render(<Field showErrors />);
    expect(screen.getByText('Name is required')).toBeTruthy();
  });
});

describe('toasts', () => {
  let push: PushToast;
  let dismiss: (id: number) => void;
  function Stack() {
    const t = useToasts();
    push = t.push;
    dismiss = t.dismiss;
    return <ToastStack toasts={t.toasts} onDismiss={t.dismiss} />;
  }
  const texts = () => [...document.querySelectorAll('.toast-text')].map((e) => e.textContent);

  it('dismisses a success after 4 s and 150 ms of leaving; keeps errors', () => {
    vi.useFakeTimers();
    try {
      render(<Stack />);
      act(() => {
        push('success', 'Saved');
        push('error', 'Broken');
      });
      act(() => vi.advanceTimersByTime(3999));
      expect(texts()).toEqual(['Saved', 'Broken']);
      act(() => vi.advanceTimersByTime(1));
      expect(document.querySelector('.toast-leaving')?.textContent).toContain('Saved');
      act(() => vi.advanceTimersByTime(150));
      expect(texts()).toEqual(['Broken']);
      act(() => vi.advanceTimersByTime(60000));
      expect(texts()).toEqual(['Broken']);
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps the newest four; a fifth pushes the oldest out at once', () => {
    vi.useFakeTimers();
    try {
      render(<Stack />);
      act(() => ['1', '2', '3', '4', '5'].forEach((t) => push('error', t)));
      expect(texts()).toEqual(['2', '3', '4', '5']);
    } finally {
      vi.useRealTimers();
    }
  });

  it('lets a success dismissed by hand leave at once, untouched by its later timer', () => {
    vi.useFakeTimers();
    try {
      render(<Stack />);
      act(() => push('success', 'Soon gone'));
      act(() => vi.advanceTimersByTime(1000));
      fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
      act(() => vi.advanceTimersByTime(150));
      expect(texts()).toEqual([]);
      act(() => push('success', 'Next'));
      act(() => vi.advanceTimersByTime(3000));
      expect(texts()).toEqual(['Next']);
      act(() => dismiss(999));
      expect(texts()).toEqual(['Next']);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('state hooks', () => {
  it('useStateNow answers a set value before it is drawn, with a setter and reader that stay', () => {
    const { result } = renderHook(() => useStateNow(1));
    const [, set, now] = result.current;
    act(() => {
      set(2);
      expect(now()).toBe(2);
      expect(result.current[0]).toBe(1);
    });
    expect(result.current).toEqual([2, set, now]);
  });

  it('useLatestCallback keeps its identity and calls the function of the latest drawing', () => {
    const { result, rerender } = renderHook(({ fn }) => useLatestCallback(fn), { initialProps: { fn: () => 'first' } });
    const stable = result.current;
    rerender({ fn: () => 'second' });
    expect(result.current).toBe(stable);
    expect(stable()).toBe('second');
  });
});
