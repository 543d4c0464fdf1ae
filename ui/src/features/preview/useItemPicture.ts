// The picture of an item's window in the full preview: the program's icon for an app item,
// the Store app's icon for a Store item, through the page's icon cache; null while none
// is known (the type's glyph is drawn instead).
import type { Item } from '../../model/records.ts';
import { useCachedAnswer } from '../../widgets/useIconCache.ts';

export function useItemPicture(item: Item): string | null {
  const program = useCachedAnswer('program_icon', item.type === 'app' ? item.exe : '');
  const store = useCachedAnswer('store_icon', item.type === 'store' ? item.appId : '');
  return program ?? store;
}
