// The glyphs the build takes from the icon set draw exactly what the set's own components
// draw, for every glyph and weight the page lists.
import * as phosphor from '@phosphor-icons/react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { Glyph } from './Glyph.tsx';
import { GLYPH_WEIGHTS, type GlyphName, type GlyphWeight } from './glyphSet.ts';

const pairs = (Object.entries(GLYPH_WEIGHTS) as [GlyphName, readonly GlyphWeight[]][]).flatMap(([name, weights]) =>
  weights.map((weight) => ({ name, weight })),
);

describe('Glyph', () => {
  it.each(pairs)('draws $name $weight as the icon set does', ({ name, weight }) => {
    const Original = (phosphor as unknown as Record<string, phosphor.Icon>)[name];
    const ours = renderToStaticMarkup(<Glyph name={name} weight={weight as never} size={20} />);
    const theirs = renderToStaticMarkup(<Original size={20} weight={weight} />);
    expect(ours).toContain('<path');
    expect(ours).toBe(theirs);
  });
});
