import type { CSSProperties } from 'react';
import { windowHue } from '../model/grouping.ts';
import { itemTypeInfo } from '../model/itemTypes.ts';
import type { ItemType } from '../model/records.ts';
import { Icon } from './Icon.tsx';
import { useCachedAnswer } from './useIconCache.ts';

export interface ItemIconProps {
  type: ItemType;
  /** The type icon's size; a program's image is 4 px larger. */
  size?: number;
  /** Position in the workspace's list: sets the tint hue. */
  index?: number;
  /** `exe` of an app item. */
  program?: string;
  /** `appId` of a Store item. */
  store?: string;
  /** Tile variants: "item-icon-30" (capture rows), "item-icon-26" (layout window list). */
  className?: string;
  /** Hidden from assistive technology, where the text beside the tile already names the kind. */
  decorative?: boolean;
}

/**
 * The square tile of an item: the program's own icon when the host has one, else the type's.
 * For assistive technology it is an image named by the kind's label ("App", "Store app").
 */
export function ItemIcon({ type, size = 18, index, program = '', store = '', className, decorative = false }: ItemIconProps) {
  const programImage = useCachedAnswer('program_icon', program);
  const storeImage = useCachedAnswer('store_icon', program ? '' : store);
  const image = programImage ?? storeImage;
  const style = index === undefined ? undefined : ({ '--hue': windowHue(index) } as CSSProperties);
  const info = itemTypeInfo(type);
  const a11y = decorative ? { 'aria-hidden': true } : { role: 'img', 'aria-label': info.name };
  return (
    <span className={className ? `item-icon ${className}` : 'item-icon'} style={style} {...a11y}>
      {image ? (
        <img src={image} width={size + 4} height={size + 4} alt="" draggable={false} />
      ) : (
        <Icon role={info.icon} size={size} />
      )}
    </span>
  );
}
