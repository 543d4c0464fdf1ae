// The program's build packs dist/ into its asset table and accepts exactly these four files.
import { readdirSync, statSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';

const root = new URL('../dist/', import.meta.url).pathname;
const files = [];
(function walk(dir) {
  for (const name of readdirSync(dir)) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) walk(p);
    else files.push(relative(root, p));
  }
})(root);
files.sort();
const patterns = [
  /^assets\/corvella-mark-[A-Za-z0-9_-]{8}\.png$/,
  /^assets\/index-[A-Za-z0-9_-]{8}\.css$/,
  /^assets\/index-[A-Za-z0-9_-]{8}\.js$/,
  /^index\.html$/,
];
const ok = files.length === 4 && patterns.every((re) => files.some((f) => re.test(f)));
if (!ok) {
  console.error(`dist/ must hold exactly index.html, one script, one style sheet and the mark; found:\n  ${files.join('\n  ')}`);
  process.exit(1);
}
const html = readFileSync(join(root, 'index.html'), 'utf8');
if (/<script(?![^>]*\bsrc=)/.test(html) || /<style/.test(html)) {
  console.error('dist/index.html must hold no inline script or style');
  process.exit(1);
}

// The script's size, decoded and gzip-compressed; the decoded size has a budget.
// Most of it is React; glyphs come in only as the pairs the page draws (src/widgets/glyphSet.ts).
const SCRIPT_BUDGET = 350_000;
const script = files.find((f) => f.endsWith('.js'));
const bytes = readFileSync(join(root, script));
const kB = (n) => `${(n / 1000).toFixed(1)} kB`;
console.log(`page script: ${kB(bytes.length)} decoded, ${kB(gzipSync(bytes, { level: 9 }).length)} gzip (budget ${kB(SCRIPT_BUDGET)} decoded)`);
if (bytes.length > SCRIPT_BUDGET) {
  console.error(`dist/${script} is over its budget of ${kB(SCRIPT_BUDGET)}: look for a dependency that came in whole`);
  process.exit(1);
}
