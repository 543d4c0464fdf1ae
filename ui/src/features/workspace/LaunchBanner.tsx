import type { LaunchSummary } from '../../model/records.ts';
import { Icon } from '../../widgets/Icon.tsx';
import { launchBannerText } from '../../model/workspaceEdit.ts';

export function LaunchBanner({ summary, onDismiss }: { summary: LaunchSummary; onDismiss: () => void }) {
  const text = launchBannerText(summary);
  return (
    <div className={`launch-banner banner-${text.kind}`} role="status">
      {text.kind === 'success' ? (
        <Icon role="success" size={20} weight="fill" className="banner-icon" />
      ) : (
        <Icon role="warning" size={20} weight="fill" className="banner-icon" />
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
        <Icon role="close" size={14} />
      </button>
    </div>
  );
}
