// The glyph of each workspace icon choice. Kept beside the picker; WorkspaceIcon on the
// home view and in the workspace header draws from the same map.
import { Glyph } from '../../widgets/Glyph.tsx';
import type { GlyphName, WeightOf } from '../../widgets/glyphSet.ts';

type DuotoneGlyph = { [G in GlyphName]: 'duotone' extends WeightOf<G> ? G : never }[GlyphName];

/** Choice key to glyph; every one is drawn duotone. */
export const ICON_GLYPHS = {
  code: 'Code',
  terminal: 'Terminal',
  browser: 'Browser',
  bug: 'Bug',
  database: 'Database',
  server: 'HardDrives',
  cloud: 'Cloud',
  rocket: 'Rocket',
  flask: 'Flask',
  lightning: 'Lightning',
  design: 'PenNib',
  palette: 'Palette',
  pencil: 'Pencil',
  camera: 'Camera',
  video: 'VideoCamera',
  film: 'FilmStrip',
  music: 'MusicNotes',
  headphones: 'Headphones',
  game: 'GameController',
  briefcase: 'Briefcase',
  chart: 'ChartBar',
  calendar: 'Calendar',
  mail: 'Envelope',
  chat: 'ChatCircle',
  book: 'Book',
  school: 'GraduationCap',
  folder: 'Folder',
  globe: 'Globe',
  shield: 'Shield',
  wrench: 'Wrench',
  shopping: 'ShoppingCart',
  travel: 'Airplane',
  home: 'House',
  coffee: 'Coffee',
  fitness: 'Barbell',
  heart: 'Heart',
  star: 'Star',
  leaf: 'Leaf',
  sun: 'Sun',
  moon: 'Moon',
} as const satisfies Record<string, DuotoneGlyph>;

/** The glyph of a picker option: four squares for "Layout preview" (key null). */
export function ChoiceGlyph({ choiceKey, size }: { choiceKey: string | null; size: number }) {
  if (choiceKey == null) return <Glyph name="SquaresFour" weight="regular" size={size} aria-hidden="true" />;
  const name: DuotoneGlyph | undefined = (ICON_GLYPHS as Readonly<Record<string, DuotoneGlyph>>)[choiceKey];
  if (!name) return null;
  return <Glyph name={name} weight="duotone" size={size} aria-hidden="true" />;
}
