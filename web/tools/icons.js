// Writes the page's app icons: the game's die showing five, as in the page's SVG favicon
// (white face, dark grey pips and shadow on a 64-unit square), as square RGBA PNGs.
//   node icons.js OUT_DIR SIZE...   writes OUT_DIR/icon-SIZE.png for each SIZE
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const kGrey = [0x55, 0x55, 0x55];
const kWhite = [0xff, 0xff, 0xff];
// Back to front, in the favicon's 64-unit space.
const kShapes = [
  {rect: [8, 10, 52, 48], colour: kGrey},
  {rect: [4, 6, 52, 48], colour: kWhite},
  ...[[16, 17], [44, 17], [30, 30], [16, 43], [44, 43]].map(
      ([cx, cy]) => ({circle: [cx, cy, 5], colour: kGrey})),
];
const kSamples = 4;  // per axis and pixel, for smooth edges

function colourAt(x, y) {
  let colour = null;
  for (const s of kShapes) {
    if (s.rect) {
      const [rx, ry, rw, rh] = s.rect;
      if (x >= rx && x < rx + rw && y >= ry && y < ry + rh) colour = s.colour;
    } else {
      const [cx, cy, r] = s.circle;
      if ((x - cx) ** 2 + (y - cy) ** 2 < r * r) colour = s.colour;
    }
  }
  return colour;
}

function render(size) {
  const rgba = Buffer.alloc(size * size * 4);
  const unit = 64 / size;
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      const sum = [0, 0, 0];
      let covered = 0;
      for (let sy = 0; sy < kSamples; ++sy) {
        for (let sx = 0; sx < kSamples; ++sx) {
          const c = colourAt((px + (sx + 0.5) / kSamples) * unit,
                             (py + (sy + 0.5) / kSamples) * unit);
          if (!c) continue;
          ++covered;
          for (let i = 0; i < 3; ++i) sum[i] += c[i];
        }
      }
      const o = (py * size + px) * 4;
      for (let i = 0; i < 3; ++i) rgba[o + i] = covered ? Math.round(sum[i] / covered) : 0;
      rgba[o + 3] = Math.round(255 * covered / (kSamples * kSamples));
    }
  }
  return rgba;
}

const kCrc = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = kCrc[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png(size, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;  // bits per channel
  ihdr[9] = 6;  // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y)
    rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(rows, {level: 9})),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const [outDir, ...sizes] = process.argv.slice(2);
if (!outDir || sizes.length === 0) {
  console.error('usage: node icons.js OUT_DIR SIZE...');
  process.exit(2);
}
fs.mkdirSync(outDir, {recursive: true});
for (const text of sizes) {
  const size = Number(text);
  fs.writeFileSync(path.join(outDir, `icon-${size}.png`), png(size, render(size)));
}
