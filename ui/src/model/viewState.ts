export type ViewState =
  | { kind: 'home' }
  | { kind: 'workspace'; id: string }
  | { kind: 'settings' }
  | { kind: 'about' };

export function sameView(a: ViewState, b: ViewState): boolean {
  if (a.kind !== b.kind) return false;
  return a.kind !== 'workspace' || a.id === (b as { id: string }).id;
}
