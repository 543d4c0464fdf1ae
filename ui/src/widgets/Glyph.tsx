// One glyph of the line-icon set in one weight, drawn as the set draws it: a 256-unit square
// filled in the current text colour. Only the pairs of glyphSet.ts exist in the script.
import { createElement, type ReactNode, type SVGProps } from 'react';
import { GLYPHS } from 'virtual:glyphs';
import type { GlyphName, GlyphShape, WeightOf } from './glyphSet.ts';

export type GlyphProps<G extends GlyphName> = {
  name: G;
  weight: WeightOf<G>;
  size: number;
} & Omit<SVGProps<SVGSVGElement>, 'name' | 'weight'>;

const drawn = new Map<string, ReactNode>();

function draw(shapes: readonly GlyphShape[]): ReactNode[] {
  return shapes.map(([tag, attributes, children], i) =>
    createElement(tag, { key: i, ...attributes }, ...(children ? draw(children) : [])),
  );
}

/** The elements of a glyph's weight, made once and shared by every use. */
export function glyphShapes(name: GlyphName, weight: string): ReactNode {
  const key = `${name} ${weight}`;
  let elements = drawn.get(key);
  if (elements === undefined) {
    const shapes = GLYPHS[name]?.[weight];
    // glyphSet.ts and the types keep this from happening; draw nothing rather than fail.
    elements = shapes ? draw(shapes) : null;
    drawn.set(key, elements);
  }
  return elements;
}

export function Glyph<G extends GlyphName>({ name, weight, size, ...svg }: GlyphProps<G>) {
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      width={size}
      height={size}
      fill="currentColor"
      viewBox="0 0 256 256"
      {...svg}
    >
      {glyphShapes(name, weight)}
    </svg>
  );
}
