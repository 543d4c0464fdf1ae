// The token that lets the page talk to the program. It arrives in the address fragment, which
// never travels in a request, and is taken out of the address bar at once so that it is not
// left in view or in the history list. It is kept in the history entry's own state instead:
// a reload of the same tab (F5, the browser's reload after a crashed renderer) finds it
// there, while no request, cookie or storage of the origin ever holds it.

const KEY = 'corvellaToken';

export interface TokenPlace {
  location: { hash: string; pathname: string; search: string };
  history: { state: unknown; replaceState(data: unknown, unused: string, url?: string): void };
}

export function takePageToken(place: TokenPlace = window): string {
  const { location, history } = place;
  const kept = history.state as Record<string, unknown> | null;
  let token = typeof kept?.[KEY] === 'string' ? (kept[KEY] as string) : '';
  if (location.hash) token = decodeURIComponent(location.hash.replace(/^#/, ''));
  const state = typeof kept === 'object' && kept !== null ? kept : {};
  history.replaceState({ ...state, [KEY]: token }, '', location.pathname + location.search);
  return token;
}
