// Every glyph the page draws, with the weights it draws it in. The build takes exactly these
// shapes from the icon set's own files (scripts/glyphs.ts), so the script carries no glyph
// or weight that is never shown. A glyph or weight missing here is a type error where it is
// asked for: add it here first.

export type GlyphWeight = 'thin' | 'light' | 'regular' | 'bold' | 'fill' | 'duotone';

export const GLYPH_WEIGHTS = {
  // item types: tiles draw regular, the layout preview bold
  AppWindow: ['regular', 'bold'],
  FileText: ['regular', 'bold'],
  Globe: ['regular', 'bold', 'duotone'],
  FolderOpen: ['regular', 'bold'],
  Terminal: ['regular', 'bold', 'duotone'],
  TerminalWindow: ['regular', 'bold'],
  Storefront: ['regular', 'bold'],
  // navigation, shell and notes
  Gear: ['regular', 'fill'],
  Info: ['regular', 'fill'],
  Camera: ['regular', 'duotone'],
  ShieldCheck: ['regular'],
  ShieldWarning: ['regular'],
  // feedback
  CheckCircle: ['fill'],
  WarningCircle: ['regular', 'fill'],
  Warning: ['regular', 'fill'],
  CircleNotch: ['regular'],
  // actions
  X: ['regular'],
  DotsThree: ['regular', 'bold'],
  Trash: ['regular'],
  Plus: ['regular'],
  Play: ['fill'],
  FloppyDisk: ['regular'],
  Star: ['regular', 'fill', 'duotone'],
  ArrowsClockwise: ['regular'],
  DotsSixVertical: ['bold'],
  ArrowUp: ['regular'],
  ArrowDown: ['regular'],
  CaretRight: ['regular'],
  // layout editor
  Monitor: ['regular'],
  ArrowsIn: ['regular'],
  MagnifyingGlassPlus: ['regular'],
  MagnifyingGlassMinus: ['regular'],
  // workspace icon choices: duotone, and four squares for "Layout preview"
  SquaresFour: ['regular'],
  Code: ['duotone'],
  Browser: ['duotone'],
  Bug: ['duotone'],
  Database: ['duotone'],
  HardDrives: ['duotone'],
  Cloud: ['duotone'],
  Rocket: ['duotone'],
  Flask: ['duotone'],
  Lightning: ['duotone'],
  PenNib: ['duotone'],
  Palette: ['duotone'],
  Pencil: ['duotone'],
  VideoCamera: ['duotone'],
  FilmStrip: ['duotone'],
  MusicNotes: ['duotone'],
  Headphones: ['duotone'],
  GameController: ['duotone'],
  Briefcase: ['duotone'],
  ChartBar: ['duotone'],
  Calendar: ['duotone'],
  Envelope: ['duotone'],
  ChatCircle: ['duotone'],
  Book: ['duotone'],
  GraduationCap: ['duotone'],
  Folder: ['duotone'],
  Shield: ['duotone'],
  Wrench: ['duotone'],
  ShoppingCart: ['duotone'],
  Airplane: ['duotone'],
  House: ['duotone'],
  Coffee: ['duotone'],
  Barbell: ['duotone'],
  Heart: ['duotone'],
  Leaf: ['duotone'],
  Sun: ['duotone'],
  Moon: ['duotone'],
} as const satisfies Record<string, readonly GlyphWeight[]>;

export type GlyphName = keyof typeof GLYPH_WEIGHTS;
export type WeightOf<G extends GlyphName> = (typeof GLYPH_WEIGHTS)[G][number];

/** One shape of a glyph: an SVG element name, its attributes (React names), its children. */
export type GlyphShape = [tag: string, attributes: Record<string, string | number>, children?: GlyphShape[]];
