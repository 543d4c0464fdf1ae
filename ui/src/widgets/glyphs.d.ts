// The glyph shapes that the build takes from the icon set (scripts/glyphs.ts). Glyph.tsx
// reads them through the names and weights of glyphSet.ts.
declare module 'virtual:glyphs' {
  type Shape = [tag: string, attributes: Record<string, string | number>, children?: Shape[]];
  export const GLYPHS: Record<string, Partial<Record<string, Shape[]>>>;
}
