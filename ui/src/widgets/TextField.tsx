import type { InputHTMLAttributes, ReactNode, Ref } from 'react';
import { FormField } from './FormField.tsx';

export interface TextFieldProps {
  label: ReactNode;
  value: string;
  onChange: (value: string) => void;
  error?: string;
  hint?: ReactNode;
  placeholder?: string;
  className?: string;
  autoFocus?: boolean;
  inputRef?: Ref<HTMLInputElement>;
  /** Further attributes of the input (maxLength, onKeyDown, ...). */
  inputProps?: Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'id'>;
}

/** A FormField around a one-line text input that reports every change; no spelling check. */
export function TextField({
  label,
  value,
  onChange,
  error,
  hint,
  placeholder,
  className,
  autoFocus,
  inputRef,
  inputProps,
}: TextFieldProps) {
  return (
    <FormField
      label={label}
      error={error}
      hint={hint}
      className={className}
      control={(field) => (
        <input
          {...inputProps}
          {...field}
          onBlur={(e) => {
            field.onBlur();
            inputProps?.onBlur?.(e);
          }}
          ref={inputRef}
          className={inputProps?.className ? `input ${inputProps.className}` : 'input'}
          type="text"
          spellCheck={false}
          autoFocus={autoFocus}
          placeholder={placeholder}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
      )}
    />
  );
}
