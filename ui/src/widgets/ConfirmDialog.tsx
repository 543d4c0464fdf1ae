import { useId, useRef } from 'react';
import { useFocusTrap } from './FocusTrap.tsx';

export interface ConfirmDialogProps {
  title: string;
  body: string;
  confirmLabel: string;
  danger?: boolean;
  /** true for the confirm button; false for Cancel, Escape and a press on the backdrop. */
  onAnswer: (answer: boolean) => void;
}

/**
 * A modal question. The focus starts on Cancel for a dangerous question, so that an Enter
 * right after it opens does not delete anything.
 */
export function ConfirmDialog({ title, body, confirmLabel, danger = false, onAnswer }: ConfirmDialogProps) {
  const ref = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const bodyId = useId();
  useFocusTrap(ref, () => onAnswer(false));
  return (
    <div
      className="backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onAnswer(false);
      }}
    >
      <div
        ref={ref}
        className="dialog dialog-narrow"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={bodyId}
      >
        <div className="dialog-head">
          <div>
            <h2 className="dialog-title" id={titleId}>
              {title}
            </h2>
            <p className="dialog-sub" id={bodyId}>
              {body}
            </p>
          </div>
        </div>
        <div className="dialog-foot">
          <div className="dialog-foot-buttons">
            <button type="button" className="btn" autoFocus={danger} onClick={() => onAnswer(false)}>
              Cancel
            </button>
            <button
              type="button"
              className={danger ? 'btn btn-danger-solid' : 'btn btn-accent'}
              autoFocus={!danger}
              onClick={() => onAnswer(true)}
            >
              {confirmLabel}
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
