import type { ReactNode, Ref } from 'react';
import type { MonitorGroup } from '../../model/grouping.ts';
import { ITEM_TYPE_INFO } from '../../model/itemTypes.ts';
import type { Item, ItemType } from '../../model/records.ts';
import { Icon } from '../../widgets/Icon.tsx';
import { MenuButton } from '../../widgets/MenuButton.tsx';

export interface ItemsPanelProps {
  ref: Ref<HTMLElement>;
  items: readonly Item[];
  /** The items by monitor; null draws them as one list. */
  groups: MonitorGroup[] | null;
  /** Draws the row of the item at this position; what a row does is the view's business. */
  row: (index: number) => ReactNode;
  onAdd: (type: ItemType) => void;
}

/** The items of a workspace, under the monitor each goes to, with the "Add item" menu. */
export function ItemsPanel({ ref, items, groups, row, onAdd }: ItemsPanelProps) {
  return (
    <section className="panel items-panel" ref={ref}>
      <div className="panel-head">
        <h2>{`Items (${items.length})`}</h2>
        <span className="panel-head-end">
          <MenuButton
            label="Item types"
            align="end"
            trigger={(t) => (
              <button {...t} type="button" className="btn btn-sm">
                <Icon role="add" size={14} />
                <span>Add item</span>
              </button>
            )}
            entries={ITEM_TYPE_INFO.map((info) => ({
              label: info.name,
              icon: info.icon,
              onSelect: () => onAdd(info.type),
            }))}
          />
        </span>
      </div>
      {items.length === 0 ? (
        <p className="items-empty">No items yet. Add one, or capture a new workspace from your desktop.</p>
      ) : groups ? (
        groups.map((g) => (
          <section key={g.id || 'other'} className="item-group" aria-label={g.name}>
            <h3 className="group-head">
              <span>{g.name}</span>
              {g.primary ? <span className="pill">Primary</span> : null}
            </h3>
            <ul className="items-list">{g.indices.map(row)}</ul>
          </section>
        ))
      ) : (
        <ul className="items-list">{items.map((_, i) => row(i))}</ul>
      )}
    </section>
  );
}
