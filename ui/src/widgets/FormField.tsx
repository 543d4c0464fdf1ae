import { createContext, useContext, useId, useState, type ReactNode } from 'react';
import { Icon } from './Icon.tsx';

/**
 * Set by a form after its first refused submit: from then on every field inside shows its
 * error, also before the user has left it.
 */
export const ShowErrorsContext = createContext(false);

export interface FieldControlProps {
  id: string;
  'aria-invalid': true | undefined;
  'aria-describedby': string | undefined;
  onBlur: () => void;
}

export interface FormFieldProps {
  label: ReactNode;
  error?: string;
  hint?: ReactNode;
  className?: string;
  /** Draws the control with the props that tie it to its label and message. */
  control: (props: FieldControlProps) => ReactNode;
}

/**
 * A label, a control and one message line. An error shows once the control has lost focus
 * once, or once the form asks for all errors (ShowErrorsContext); otherwise the hint shows.
 */
export function FormField({ label, error, hint, className, control }: FormFieldProps) {
  const id = useId();
  const messageId = `${id}-message`;
  const [touched, setTouched] = useState(false);
  const showErrors = useContext(ShowErrorsContext);
  const showError = error !== undefined && error !== '' && (touched || showErrors);
  const hasHint = !showError && hint !== undefined && hint !== null && hint !== '';
  return (
    <div className={className ? `field ${className}` : 'field'}>
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      {control({
        id,
        'aria-invalid': showError ? true : undefined,
        'aria-describedby': showError || hasHint ? messageId : undefined,
        onBlur: () => setTouched(true),
      })}
      {showError ? (
        <div className="field-message field-error" id={messageId}>
          <Icon role="error" size={14} />
          <span>{error}</span>
        </div>
      ) : hasHint ? (
        <div className="field-message field-hint" id={messageId}>
          {hint}
        </div>
      ) : null}
    </div>
  );
}
