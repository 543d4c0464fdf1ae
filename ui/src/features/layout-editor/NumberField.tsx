import { useId, useState } from 'react';

export interface NumberFieldProps {
  label: string;
  value: number;
  disabled?: boolean;
  /** The typed text, on blur or Enter; the caller decides whether it is a number. */
  onCommit: (text: string) => void;
}

/**
 * A number input with "px" inside its right end. While typing it shows the pending text;
 * Enter or leaving commits it, Escape drops it and the field shows the value again.
 */
export function NumberField({ label, value, disabled = false, onCommit }: NumberFieldProps) {
  const id = useId();
  const [pending, setPending] = useState<string | null>(null);
  const commit = () => {
    if (pending === null) return;
    const text = pending;
    setPending(null);
    onCommit(text);
  };
  return (
    <div className="field number-field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <div className="number-input">
        <input
          id={id}
          className="input"
          type="text"
          inputMode="numeric"
          spellCheck={false}
          disabled={disabled}
          value={pending ?? String(value)}
          onChange={(e) => setPending(e.target.value)}
          onBlur={commit}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              commit();
            } else if (e.key === 'Escape' && pending !== null) {
              e.preventDefault();
              e.stopPropagation();
              setPending(null);
            }
          }}
        />
        <span className="number-unit" aria-hidden="true">
          px
        </span>
      </div>
    </div>
  );
}
