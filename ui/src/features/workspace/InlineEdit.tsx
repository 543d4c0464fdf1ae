import { useEffect, useId, useRef, useState, type Ref } from 'react';
import { Icon } from '../../widgets/Icon.tsx';

export interface InlineEditProps {
  label: string;
  value: string;
  className?: string;
  placeholder?: string;
  spellCheck?: boolean;
  normalize?: (text: string) => string;
  validate: (text: string) => string | undefined;
  onCommit: (text: string) => Promise<boolean>;
  /** A problem of the stored value itself, shown while the form shows its errors. */
  storedError?: string;
  inputRef?: Ref<HTMLInputElement>;
}

/**
 * A text that edits in place. Enter or leaving commits (when the text changed and is
 * valid); Escape puts the stored value back and leaves without committing. A text whose
 * commit is still running is not committed again (Enter, then the blur of leaving). The
 * focus Escape takes from the input stays at the field (on its frame), not on the page.
 */
export function InlineEdit({
  label,
  value,
  className,
  placeholder,
  spellCheck = true,
  normalize = (t) => t,
  validate,
  onCommit,
  storedError,
  inputRef,
}: InlineEditProps) {
  const messageId = useId();
  const [pending, setPending] = useState(value);
  const [error, setError] = useState<string | undefined>(undefined);
  const skipBlur = useRef(false);
  const committing = useRef<string | null>(null);
  const frame = useRef<HTMLDivElement>(null);
  useEffect(() => setPending(value), [value]);

  const commit = async () => {
    const t = normalize(pending);
    if (t === committing.current) return;
    if (t === value) {
      setPending(value);
      setError(undefined);
      return;
    }
    const message = validate(t);
    if (message !== undefined) {
      setError(message);
      return;
    }
    setError(undefined);
    committing.current = t;
    const stored = await onCommit(t);
    if (committing.current === t) committing.current = null;
    if (!stored) setPending(value);
  };

  const shown = error ?? (pending === value ? storedError : undefined);
  return (
    <div ref={frame} tabIndex={-1} className={className ? `inline-edit ${className}` : 'inline-edit'}>
      <input
        ref={inputRef}
        className="inline-input"
        type="text"
        aria-label={label}
        aria-invalid={shown ? true : undefined}
        aria-describedby={shown ? messageId : undefined}
        placeholder={placeholder}
        spellCheck={spellCheck}
        value={pending}
        onChange={(e) => setPending(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            void commit();
          } else if (e.key === 'Escape') {
            e.preventDefault();
            e.stopPropagation();
            setPending(value);
            setError(undefined);
            skipBlur.current = true;
            frame.current?.focus();
          }
        }}
        onBlur={() => {
          if (skipBlur.current) {
            skipBlur.current = false;
            return;
          }
          void commit();
        }}
      />
      {shown ? (
        <div className="field-message field-error" id={messageId}>
          <Icon role="error" size={14} />
          <span>{shown}</span>
        </div>
      ) : null}
    </div>
  );
}
