// WorkspaceIcon: the picture of a workspace — its chosen icon on an accent tile, or else the
// compact layout preview of its monitors and items.
//
// Props:
//   workspace:         the workspace (its `icon`, `monitors`, `items`)
//   size:              glyph size in px (default 32); the tile fills its box
//   currentMonitorIds: passed on to the preview (disconnected monitors dashed)
import type { Workspace } from '../../model/records.ts';
import { iconChoice } from '../../model/iconChoices.ts';
import { ChoiceGlyph } from '../editor/iconGlyphs.tsx';
import { LayoutPreview } from '../preview/LayoutPreview.tsx';
import './home.css';

export interface WorkspaceIconProps {
  workspace: Pick<Workspace, 'icon' | 'monitors' | 'items'>;
  size?: number;
  currentMonitorIds?: readonly string[] | null;
}

export function WorkspaceIcon({ workspace, size = 32, currentMonitorIds }: WorkspaceIconProps) {
  const choice = iconChoice(workspace.icon);
  if (choice) {
    return (
      <span className="workspace-icon-tile" data-icon={choice.key}>
        <ChoiceGlyph choiceKey={choice.key} size={size} />
      </span>
    );
  }
  return (
    <LayoutPreview
      compact
      monitors={workspace.monitors}
      items={workspace.items}
      currentMonitorIds={currentMonitorIds}
    />
  );
}
