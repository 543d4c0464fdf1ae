// The page's one icon component: a role names what the icon stands for, the table below
// picks the glyph from the line-icon set. Screens ask for the regular weight unless they
// need bold, fill or duotone (a current navigation entry, a set star, a toast).
import type { Icon as PhosphorIcon, IconWeight } from '@phosphor-icons/react';
import {
  AppWindow,
  ArrowClockwise,
  ArrowsClockwise,
  ArrowCounterClockwise,
  ArrowDown,
  ArrowsIn,
  ArrowsOutCardinal,
  ArrowUp,
  CaretDown,
  CaretRight,
  CaretUp,
  Camera,
  Check,
  CheckCircle,
  CircleNotch,
  Copy,
  Crosshair,
  Desktop,
  DotsSixVertical,
  DotsThree,
  Eye,
  EyeSlash,
  FileText,
  FloppyDisk,
  FolderOpen,
  FolderSimple,
  Gear,
  Globe,
  Image,
  Info,
  MagnifyingGlassMinus,
  MagnifyingGlassPlus,
  Monitor,
  PencilSimple,
  Play,
  Plus,
  ShieldCheck,
  Star,
  Storefront,
  Terminal,
  TerminalWindow,
  Trash,
  Warning,
  WarningCircle,
  X,
} from '@phosphor-icons/react';

export const ICON_GLYPHS = {
  // item types
  'type-app': AppWindow,
  'type-file': FileText,
  'type-url': Globe,
  'type-folder': FolderOpen,
  'type-console': Terminal,
  'type-terminal': TerminalWindow,
  'type-store': Storefront,
  // navigation and shell
  settings: Gear,
  about: Info,
  capture: Camera,
  shield: ShieldCheck,
  // feedback
  success: CheckCircle,
  error: WarningCircle,
  warning: Warning,
  spinner: CircleNotch,
  check: Check,
  // actions
  close: X,
  more: DotsThree,
  delete: Trash,
  add: Plus,
  refresh: ArrowClockwise,
  undo: ArrowCounterClockwise,
  launch: Play,
  edit: PencilSimple,
  save: FloppyDisk,
  browse: FolderSimple,
  copy: Copy,
  star: Star,
  include: Eye,
  exclude: EyeSlash,
  image: Image,
  // layout
  monitor: Monitor,
  display: Desktop,
  move: ArrowsOutCardinal,
  fit: ArrowsIn,
  'update-from-screen': ArrowsClockwise,
  focus: Crosshair,
  'zoom-in': MagnifyingGlassPlus,
  'zoom-out': MagnifyingGlassMinus,
  drag: DotsSixVertical,
  up: ArrowUp,
  down: ArrowDown,
  'caret-down': CaretDown,
  'caret-up': CaretUp,
  'caret-right': CaretRight,
} satisfies Record<string, PhosphorIcon>;

export type IconRole = keyof typeof ICON_GLYPHS;
export type { IconWeight };

export interface IconProps {
  role: IconRole;
  size?: number;
  weight?: IconWeight;
  className?: string;
  /** Icons are decoration unless given a label. */
  label?: string;
}

export function Icon({ role, size = 16, weight = 'regular', className, label }: IconProps) {
  const Glyph = ICON_GLYPHS[role];
  return (
    <Glyph
      size={size}
      weight={weight}
      className={className ? `icon ${className}` : 'icon'}
      aria-hidden={label ? undefined : true}
      aria-label={label}
      role={label ? 'img' : undefined}
      focusable="false"
    />
  );
}
