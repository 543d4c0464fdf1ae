import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { LaunchSettings } from '../../model/records.ts';
import { LaunchSettingsPanel } from './LaunchSettingsPanel.tsx';

const oneByOne: LaunchSettings = { order: 'oneByOne', delaySeconds: 5, cleanLaunch: false };

// The panel shows the stored value; this harness stores every change at once, like a save
// that succeeds.
function Stored({ start, onSave }: { start: LaunchSettings; onSave: (s: Partial<LaunchSettings>) => void }) {
  const [value, setValue] = useState(start);
  return (
    <LaunchSettingsPanel
      value={value}
      onChange={(change) => {
        onSave(change);
        setValue((v) => ({ ...v, ...change }));
      }}
    />
  );
}

function delayField() {
  return screen.getByRole('spinbutton', { name: 'Delay between apps (seconds)' }) as HTMLInputElement;
}

describe('LaunchSettingsPanel delay', () => {
  const commits = [
    { name: 'above the limit saves 30', text: '45', saved: 30 },
    { name: 'a half rounds up', text: '2.5', saved: 3 },
    { name: 'a cleared field saves 0', text: '', saved: 0 },
  ];
  for (const c of commits) {
    it(`${c.name} on blur`, () => {
      const onSave = vi.fn();
      render(<Stored start={oneByOne} onSave={onSave} />);
      const field = delayField();
      fireEvent.input(field, { target: { value: c.text } });
      expect(onSave).not.toHaveBeenCalled(); // typing is not a save
      fireEvent.blur(field);
      expect(onSave.mock.calls).toEqual([[{ delaySeconds: c.saved }]]);
      expect(field.value).toBe(String(c.saved));
    });
  }

  it('commits once on Enter, and the blur after it sends nothing more', () => {
    const onSave = vi.fn();
    render(<Stored start={oneByOne} onSave={onSave} />);
    const field = delayField();
    fireEvent.input(field, { target: { value: '7' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    fireEvent.blur(field);
    expect(onSave.mock.calls).toEqual([[{ delaySeconds: 7 }]]);
  });

  it('commits a spinner step at once', () => {
    const onSave = vi.fn();
    render(<Stored start={oneByOne} onSave={onSave} />);
    const field = delayField();
    fireEvent.keyDown(field, { key: 'ArrowUp' });
    fireEvent.input(field, { target: { value: '6' } });
    expect(onSave.mock.calls).toEqual([[{ delaySeconds: 6 }]]);
  });

  it('commits on the native change event (a spinner click)', () => {
    const onSave = vi.fn();
    render(<Stored start={oneByOne} onSave={onSave} />);
    fireEvent.change(delayField(), { target: { value: '4' } });
    fireEvent.blur(delayField());
    expect(onSave.mock.calls).toEqual([[{ delaySeconds: 4 }]]);
  });

  it('sends nothing when the committed value is the stored one', () => {
    const onSave = vi.fn();
    render(<Stored start={oneByOne} onSave={onSave} />);
    fireEvent.input(delayField(), { target: { value: '5.2' } });
    fireEvent.blur(delayField());
    expect(onSave).not.toHaveBeenCalled();
    expect(delayField().value).toBe('5');
  });

  it('keeps the old value when the save fails', async () => {
    const onChange = vi.fn(() => Promise.resolve(false));
    render(<LaunchSettingsPanel value={oneByOne} onChange={onChange} />);
    fireEvent.input(delayField(), { target: { value: '9' } });
    fireEvent.blur(delayField());
    expect(delayField().value).toBe('9'); // while the save runs
    await vi.waitFor(() => expect(delayField().value).toBe('5'));
  });

  it('is disabled while the order is together', () => {
    render(<LaunchSettingsPanel value={{ ...oneByOne, order: 'together' }} onChange={() => {}} />);
    expect(delayField().disabled).toBe(true);
  });
});

describe('LaunchSettingsPanel order and clean launch', () => {
  it('hands over only the field that changed', () => {
    const onChange = vi.fn();
    render(<LaunchSettingsPanel value={oneByOne} onChange={onChange} />);
    fireEvent.click(screen.getByRole('radio', { name: 'All at once' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Clean launch' }));
    expect(onChange.mock.calls).toEqual([[{ order: 'together' }], [{ cleanLaunch: true }]]);
    // Shown only once stored: the unchanged value still shows.
    expect((screen.getByRole('radio', { name: 'One by one' }) as HTMLInputElement).checked).toBe(true);
  });

  it('acts on what the change before it will store while that save runs', async () => {
    let answer = () => {};
    const onChange = vi.fn(() => new Promise<void>((r) => (answer = r)));
    render(<LaunchSettingsPanel value={oneByOne} onChange={onChange} />);
    const clean = screen.getByRole('switch', { name: 'Clean launch' });
    fireEvent.click(clean);
    fireEvent.click(clean);
    fireEvent.click(screen.getByRole('radio', { name: 'All at once' }));
    fireEvent.click(screen.getByRole('radio', { name: 'One by one' }));
    expect(onChange.mock.calls).toEqual([
      [{ cleanLaunch: true }],
      [{ cleanLaunch: false }],
      [{ order: 'together' }],
      [{ order: 'oneByOne' }],
    ]);
    answer();
    await vi.waitFor(() => expect(onChange).toHaveBeenCalledTimes(4));
  });
});
