// WorkspaceCard: one workspace on the home view. A click anywhere on the card opens the
// workspace; for the keyboard the card's name is the button that opens it (Enter or Space),
// and the card shows that button's focus. The star and the actions row keep their clicks
// and keys to themselves, and each says which workspace it acts on.
import { useId, type KeyboardEvent, type MouseEvent } from 'react';
import { countText } from '../../model/labels.ts';
import { descriptionOf, isFavorite, type Workspace } from '../../model/records.ts';
import { ItemIcon } from '../../widgets/ItemIcon.tsx';
import { MenuButton } from '../../widgets/MenuButton.tsx';
import { Icon } from '../../widgets/Icon.tsx';
import { softDisabled } from '../../widgets/softDisabled.ts';
import { Spinner } from '../../widgets/Spinner.tsx';
import { WorkspaceIcon } from './WorkspaceIcon.tsx';

export interface WorkspaceCardProps {
  workspace: Workspace;
  currentMonitorIds?: readonly string[] | null;
  launching: boolean;
  onOpen: () => void;
  onLaunch: () => void;
  onToggleFavourite: () => void;
  onUpdateFromScreen: () => void;
  onDelete: () => void;
}

const ICON_ROW = 4;

const keep = (e: MouseEvent | KeyboardEvent) => e.stopPropagation();

export function WorkspaceCard(p: WorkspaceCardProps) {
  const w = p.workspace;
  const favourite = isFavorite(w);
  const sub = descriptionOf(w) || countText(w.items.length, 'item');
  const more = w.items.length - ICON_ROW;
  const subId = useId();
  return (
    <article className="workspace-card" data-id={w.id} aria-label={w.name} onClick={p.onOpen}>
      <div className="card-picture">
        <WorkspaceIcon workspace={w} size={44} currentMonitorIds={p.currentMonitorIds} />
      </div>
      <div className="card-body">
        <div className="card-head">
          <div className="card-titles">
            <h2 className="card-name" title={w.name}>
              {/* Its click (Enter and Space too) goes up to the card, which opens the workspace. */}
              <button type="button" className="card-open" aria-describedby={subId}>
                {w.name}
              </button>
            </h2>
            <p className="card-sub" id={subId} title={sub}>
              {sub}
            </p>
          </div>
          <button
            type="button"
            className={favourite ? 'icon-btn star-on' : 'icon-btn'}
            aria-label={`Favourite ${w.name}`}
            aria-pressed={favourite}
            onClick={(e) => {
              e.stopPropagation();
              p.onToggleFavourite();
            }}
            onKeyDown={keep}
          >
            <Icon role="star" size={18} weight={favourite ? 'fill' : 'regular'} />
          </button>
        </div>
        <div className="card-icons">
          {w.items.slice(0, ICON_ROW).map((item, i) => (
            <ItemIcon
              key={i}
              type={item.type}
              size={16}
              index={i}
              program={item.type === 'app' ? item.exe : ''}
              store={item.type === 'store' ? item.appId : ''}
            />
          ))}
          {more > 0 && <span className="card-more">+{more}</span>}
        </div>
        <div className="card-actions" onClick={keep} onKeyDown={keep}>
          <button
            type="button"
            className="btn btn-outline-accent card-launch"
            aria-label={`${p.launching ? 'Launching' : 'Launch'} ${w.name}`}
            {...softDisabled(p.launching, p.onLaunch)}
          >
            {p.launching ? <Spinner /> : <Icon role="launch" size={16} weight="fill" />}
            <span>{p.launching ? 'Launching' : 'Launch'}</span>
          </button>
          <MenuButton
            label="Workspace actions"
            align="end"
            trigger={(t) => (
              <button {...t} type="button" className="icon-btn" aria-label={`More actions for ${w.name}`} title="More actions">
                <Icon role="more" />
              </button>
            )}
            entries={[
              { label: 'Open', icon: 'open', onSelect: p.onOpen },
              {
                label: 'Update from screen',
                icon: 'update-from-screen',
                onSelect: p.onUpdateFromScreen,
              },
              { label: 'Delete workspace', icon: 'delete', danger: true, onSelect: p.onDelete },
            ]}
          />
        </div>
      </div>
    </article>
  );
}
