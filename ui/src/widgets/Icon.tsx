// The page's one icon component: a role names what the icon stands for, the table below
// picks the glyph from the line-icon set. Screens ask for the regular weight unless they
// need bold, fill or duotone (a current navigation entry, a set star, a toast); a weight
// that glyphSet.ts does not list for the role's glyph is a type error.
import { Glyph } from './Glyph.tsx';
import type { GlyphName, GlyphWeight, WeightOf } from './glyphSet.ts';

export const ICON_GLYPHS = {
  // item types
  'type-app': 'AppWindow',
  'type-file': 'FileText',
  'type-url': 'Globe',
  'type-folder': 'FolderOpen',
  'type-console': 'Terminal',
  'type-terminal': 'TerminalWindow',
  'type-store': 'Storefront',
  // navigation, shell and notes
  settings: 'Gear',
  about: 'Info',
  capture: 'Camera',
  shield: 'ShieldCheck',
  'shield-warning': 'ShieldWarning',
  store: 'Storefront',
  // feedback
  success: 'CheckCircle',
  error: 'WarningCircle',
  warning: 'Warning',
  spinner: 'CircleNotch',
  // actions
  close: 'X',
  more: 'DotsThree',
  delete: 'Trash',
  add: 'Plus',
  launch: 'Play',
  save: 'FloppyDisk',
  open: 'FolderOpen',
  star: 'Star',
  'update-from-screen': 'ArrowsClockwise',
  drag: 'DotsSixVertical',
  up: 'ArrowUp',
  down: 'ArrowDown',
  'caret-right': 'CaretRight',
  // layout
  monitor: 'Monitor',
  fit: 'ArrowsIn',
  'zoom-in': 'MagnifyingGlassPlus',
  'zoom-out': 'MagnifyingGlassMinus',
} as const satisfies Record<string, GlyphName>;

export type IconRole = keyof typeof ICON_GLYPHS;
export type IconWeight = GlyphWeight;
type RoleWeight<R extends IconRole> = WeightOf<(typeof ICON_GLYPHS)[R]>;
/** Roles whose glyph is drawn in the regular weight, the default. */
export type RegularIconRole = { [R in IconRole]: 'regular' extends RoleWeight<R> ? R : never }[IconRole];

export type IconProps<R extends IconRole> = {
  role: R;
  size?: number;
  className?: string;
  /** Icons are decoration unless given a label. */
  label?: string;
} & ('regular' extends RoleWeight<R> ? { weight?: RoleWeight<R> } : { weight: RoleWeight<R> });

export function Icon<R extends IconRole>({ role, size = 16, weight, className, label }: IconProps<R>) {
  return (
    <Glyph
      name={ICON_GLYPHS[role]}
      weight={(weight ?? 'regular') as never}
      size={size}
      className={className ? `icon ${className}` : 'icon'}
      aria-hidden={label ? undefined : true}
      aria-label={label}
      role={label ? 'img' : undefined}
      focusable="false"
    />
  );
}
