// The page's glyphs, taken at build time from the icon set's own files in node_modules.
// Each glyph file of @phosphor-icons/react holds all six weights of its glyph as React
// elements, so importing its components brings every weight into the script. This plugin
// serves the module `virtual:glyphs` instead: only the glyph and weight pairs listed in
// src/widgets/glyphSet.ts, as plain shape data that widgets/Glyph.tsx draws. Nothing is
// fetched; a listed glyph or weight that the installed set lacks fails the build.
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import type { Plugin } from 'vite';
import { GLYPH_WEIGHTS, type GlyphShape } from '../src/widgets/glyphSet.ts';

const MODULE_ID = 'virtual:glyphs';
const RESOLVED_ID = '\0' + MODULE_ID;
const FRAGMENT = Symbol.for('react.fragment');

interface ElementLike {
  type: unknown;
  props: Record<string, unknown> & { children?: unknown };
}

function isElement(node: unknown): node is ElementLike {
  return typeof node === 'object' && node !== null && 'type' in node && 'props' in node;
}

/** The SVG shapes of one weight's element tree (a fragment of paths, lines, circles…). */
export function shapesOf(node: unknown, where: string): GlyphShape[] {
  if (node === null || node === undefined || node === false) return [];
  if (Array.isArray(node)) return node.flatMap((n) => shapesOf(n, where));
  if (!isElement(node)) throw new Error(`${where}: unexpected glyph content ${String(node)}`);
  const { children, ...rest } = node.props;
  if (node.type === FRAGMENT) return shapesOf(children, where);
  if (typeof node.type !== 'string') throw new Error(`${where}: a glyph holds a component`);
  const attributes: Record<string, string | number> = {};
  for (const [k, v] of Object.entries(rest)) {
    if (typeof v !== 'string' && typeof v !== 'number') throw new Error(`${where}: attribute ${k} is not plain`);
    attributes[k] = v;
  }
  const inner = shapesOf(children, where);
  return [inner.length > 0 ? [node.type, attributes, inner] : [node.type, attributes]];
}

/** The shapes of every listed glyph and weight, read from the installed icon set. */
export async function glyphTable(root: string): Promise<Record<string, Record<string, GlyphShape[]>>> {
  const entry = createRequire(join(root, 'package.json')).resolve('@phosphor-icons/react');
  const defs = join(dirname(entry), 'defs');
  const table: Record<string, Record<string, GlyphShape[]>> = {};
  for (const [name, weights] of Object.entries(GLYPH_WEIGHTS)) {
    const file = join(defs, `${name}.es.js`);
    let all: Map<string, unknown>;
    try {
      all = (await import(pathToFileURL(file).href)).default;
    } catch (e) {
      throw new Error(`glyph ${name}: not in the installed icon set (${file}): ${e}`, { cause: e });
    }
    table[name] = {};
    for (const weight of weights) {
      if (!all.has(weight)) throw new Error(`glyph ${name}: the icon set has no ${weight} weight`);
      const shapes = shapesOf(all.get(weight), `${name} ${weight}`);
      if (shapes.length === 0) throw new Error(`glyph ${name} ${weight}: no shapes`);
      table[name][weight] = shapes;
    }
  }
  return table;
}

export function glyphs(): Plugin {
  let root = process.cwd();
  return {
    name: 'corvella-glyphs',
    configResolved(config) {
      root = config.root;
    },
    resolveId(id) {
      return id === MODULE_ID ? RESOLVED_ID : undefined;
    },
    async load(id) {
      if (id !== RESOLVED_ID) return undefined;
      return `export const GLYPHS = ${JSON.stringify(await glyphTable(root))};\n`;
    },
  };
}
