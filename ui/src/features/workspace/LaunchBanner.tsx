import { CheckCircle, Warning, X } from '@phosphor-icons/react';
import type { LaunchSummary } from '../../model/records.ts';
import { launchBannerText } from '../../model/workspaceEdit.ts';

export function LaunchBanner({ summary, onDismiss }: { summary: LaunchSummary; onDismiss: () => void }) {
  const text = launchBannerText(summary);
  return (
    <div className={`launch-banner banner-${text.kind}`} role="status">
      {text.kind === 'success' ? (
        <CheckCircle size={20} weight="fill" className="icon banner-icon" aria-hidden="true" />
      ) : (
        <Warning size={20} weight="fill" className="icon banner-icon" aria-hidden="true" />
      )}
      <div className="banner-text">
        <div className="banner-title">{text.title}</div>
        <div className="banner-counts">
          {text.counts.map(([n, word]) => (
            <span key={word}>
              <b>{n}</b>
              {word}
            </span>
          ))}
        </div>
        {text.notes.length > 0 ? (
          <ul className="banner-notes">
            {text.notes.map((note, i) => (
              <li key={i}>{note}</li>
            ))}
          </ul>
        ) : null}
      </div>
      <button type="button" className="icon-btn icon-btn-sm" aria-label="Dismiss" title="Dismiss" onClick={onDismiss}>
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
