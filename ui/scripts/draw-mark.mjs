// Draws the product mark (323 x 360, 8-bit RGBA PNG): three nested arches standing on a
// base line inside a rounded tile, the same motif as the home navigation icon.
// Run once by hand; the PNG is committed. Usage: node scripts/draw-mark.mjs <out.png>
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const W = 323;
const H = 360;
const px = new Float64Array(W * H * 4);

function blend(i, r, g, b, a) {
  const k = i * 4;
  const da = px[k + 3];
  const oa = a + da * (1 - a);
  if (oa <= 0) return;
  px[k] = (r * a + px[k] * da * (1 - a)) / oa;
  px[k + 1] = (g * a + px[k + 1] * da * (1 - a)) / oa;
  px[k + 2] = (b * a + px[k + 2] * da * (1 - a)) / oa;
  px[k + 3] = oa;
}
const clamp = (v) => Math.max(0, Math.min(1, v));
function roundedBoxDist(x, y, cx, cy, hw, hh, r) {
  const qx = Math.abs(x - cx) - hw + r;
  const qy = Math.abs(y - cy) - hh + r;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
}
// Upper half ring around (cx, cy) of radius rad and stroke width w; round ends at the base.
function archDist(x, y, cx, cy, rad) {
  if (y <= cy) return Math.abs(Math.hypot(x - cx, y - cy) - rad);
  return Math.min(Math.hypot(x - (cx - rad), y - cy), Math.hypot(x - (cx + rad), y - cy));
}

const cx = W / 2;
const base = 250;
for (let y = 0; y < H; y++) {
  for (let x = 0; x < W; x++) {
    const i = y * W + x;
    const sx = x + 0.5;
    const sy = y + 0.5;
    // Tile: a deep blue to accent blue gradient with a soft shadow under it.
    const shadow = roundedBoxDist(sx, sy - 8, cx, 180, 150, 164, 58);
    blend(i, 15, 27, 45, 0.18 * clamp(1 - (shadow + 10) / 14));
    const tile = roundedBoxDist(sx, sy, cx, 176, 150, 164, 58);
    const t = sy / H;
    const a = clamp(0.5 - tile);
    blend(i, 20 + 27 * t, 48 + 63 * t, 110 + 118 * t, a);
    if (a <= 0) continue;
    // Three arches and the base line in white, the inner ones a little fainter.
    const arches = [
      [104, 1.0],
      [68, 0.85],
      [30, 0.7],
    ];
    for (const [rad, op] of arches) {
      const d = archDist(sx, sy, cx, base, rad) - 11;
      blend(i, 255, 255, 255, op * clamp(0.5 - d) * a);
    }
    const line = Math.abs(sy - base) - 9;
    const lx = Math.abs(sx - cx) - 122;
    const dl = Math.max(line, lx);
    blend(i, 255, 255, 255, clamp(0.5 - dl) * a);
  }
}

const raw = Buffer.alloc((W * 4 + 1) * H);
for (let y = 0; y < H; y++) {
  raw[y * (W * 4 + 1)] = 0;
  for (let x = 0; x < W; x++) {
    const k = (y * W + x) * 4;
    const o = y * (W * 4 + 1) + 1 + x * 4;
    raw[o] = Math.round(px[k]);
    raw[o + 1] = Math.round(px[k + 1]);
    raw[o + 2] = Math.round(px[k + 2]);
    raw[o + 3] = Math.round(px[k + 3] * 255);
  }
}
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const sum = Buffer.alloc(4);
  sum.writeUInt32BE(crc(body));
  return Buffer.concat([len, body, sum]);
}
const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(W, 0);
ihdr.writeUInt32BE(H, 4);
ihdr[8] = 8;
ihdr[9] = 6;
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', ihdr),
  chunk('IDAT', deflateSync(raw, { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
]);
writeFileSync(process.argv[2] ?? 'src/assets/corvella-mark.png', png);
