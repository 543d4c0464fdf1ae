import type { DragEvent, KeyboardEvent, Ref } from 'react';
import { Icon } from '../../widgets/Icon.tsx';
import { ItemEditor } from '../editor/ItemEditor.tsx';
import type { Item, Monitor } from '../../model/records.ts';
import { isIncluded } from '../../model/records.ts';
import { validateItem } from '../../model/validate.ts';
import { itemDetail, itemMeta } from '../../model/workspaceEdit.ts';
import { ItemIcon } from '../../widgets/ItemIcon.tsx';

export interface ItemRowProps {
  index: number;
  item: Item;
  label: string;
  monitors: readonly Monitor[];
  open: boolean;
  rowRef: Ref<HTMLLIElement>;
  handleRef: Ref<HTMLButtonElement>;
  onToggleOpen: () => void;
  onHover: (hovered: boolean) => void;
  onIncluded: (included: boolean) => void;
  onChange: (item: Item) => void;
  onDelete: () => void;
  /** A drop of the row carried at `from` on this row. */
  onDropFrom: (from: number) => void;
  /** Alt+Up / Alt+Down on the handle. */
  onMove: (step: -1 | 1) => void;
}

export function ItemRow(p: ItemRowProps) {
  const { item, index, label } = p;
  const included = isIncluded(item);
  const bad = Object.keys(validateItem(item)).length > 0;
  const detail = itemDetail(item);
  const classes = ['item-row', p.open ? 'open selected' : '', included ? '' : 'off'].filter(Boolean).join(' ');

  const onHandleKey = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (!e.altKey || (e.key !== 'ArrowUp' && e.key !== 'ArrowDown')) return;
    e.preventDefault();
    p.onMove(e.key === 'ArrowUp' ? -1 : 1);
  };
  const onDrop = (e: DragEvent<HTMLLIElement>) => {
    e.preventDefault();
    const text = e.dataTransfer.getData('text/plain');
    const from = Number(text);
    if (text.trim() !== '' && Number.isInteger(from)) p.onDropFrom(from);
  };

  return (
    <li
      ref={p.rowRef}
      className={classes}
      onMouseEnter={() => p.onHover(true)}
      onMouseLeave={() => p.onHover(false)}
      onFocus={() => p.onHover(true)}
      onBlur={(e) => {
        if (!e.currentTarget.contains(e.relatedTarget as Node | null)) p.onHover(false);
      }}
      onDragOver={(e) => {
        e.preventDefault();
        e.dataTransfer.dropEffect = 'move';
      }}
      onDrop={onDrop}
    >
      <div className="row-line">
        <button
          ref={p.handleRef}
          type="button"
          className="drag-handle"
          aria-label={`Reorder ${label}`}
          title="Drag to reorder, or Alt+Up / Alt+Down"
          draggable
          onDragStart={(e) => {
            e.dataTransfer.setData('text/plain', String(index));
            e.dataTransfer.effectAllowed = 'move';
          }}
          onKeyDown={onHandleKey}
        >
          <Icon role="drag" size={16} weight="bold" />
        </button>
        <button type="button" className="item-head" aria-expanded={p.open} onClick={p.onToggleOpen}>
          <ItemIcon
            type={item.type}
            size={18}
            index={index}
            program={item.type === 'app' ? item.exe : ''}
            store={item.type === 'store' ? item.appId : ''}
            decorative
          />
          <span className="item-text">
            <span className="item-label">{label}</span>
            <span className="item-meta">{itemMeta(item, p.monitors)}</span>
          </span>
          {detail ? (
            <span className="item-detail" title={detail}>
              {detail}
            </span>
          ) : null}
          {item.placement.admin === true ? <span className="pill">Admin</span> : null}
          {bad ? (
            <Icon role="error" size={18} weight="fill" className="item-warning" label="Needs attention" />
          ) : null}
          <Icon role="caret-right" size={16} className="item-chevron" />
        </button>
        <input
          type="checkbox"
          role="switch"
          className="switch"
          aria-label={`Include ${label} in launch`}
          checked={included}
          onChange={(e) => p.onIncluded(e.target.checked)}
        />
      </div>
      {p.open ? (
        <div className="row-body rise-in">
          <ItemEditor item={item} monitors={p.monitors} onChange={p.onChange} onDelete={p.onDelete} />
        </div>
      ) : null}
    </li>
  );
}
