// Draws the home-screen icons from icon.txt (pixel art kept as text): icon-180.png, icon-192.png
// and icon-512.png, each pixel a square block, and icon-maskable-512.png with the art shrunk into
// the middle 70 %, the part every launcher's mask keeps.
//   node icons.mjs OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
  console.error('usage: node icons.mjs OUT_DIR');
  process.exit(2);
}

function readArt(file) {
  const lines = fs.readFileSync(file, 'utf8').split('\n').filter((line) => line && !line.startsWith('#'));
  const rule = lines.findIndex((line) => /^-+$/.test(line));
  if (rule < 0) throw new Error(`${file}: no ---- line between the colours and the picture`);
  const colours = new Map();
  for (const line of lines.slice(0, rule)) {
    const match = /^(\S) #([0-9a-f]{6})$/i.exec(line);
    if (!match) throw new Error(`${file}: a colour line is "C #rrggbb", not "${line}"`);
    colours.set(match[1], [0, 2, 4].map((i) => parseInt(match[2].slice(i, i + 2), 16)));
  }
  const rows = lines.slice(rule + 1);
  rows.forEach((row, y) => {
    if (row.length !== rows.length) throw new Error(`${file}: picture row ${y + 1} is not ${rows.length} wide`);
    for (const c of row) if (!colours.has(c)) throw new Error(`${file}: row ${y + 1} uses "${c}", which has no colour`);
  });
  return { rows, colours };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}
// An RGB PNG of `size` pixels; pixel(x, y) gives [r, g, b].
function png(size, pixel) {
  const raw = Buffer.alloc(size * (size * 3 + 1));
  for (let y = 0; y < size; ++y) {
    const row = y * (size * 3 + 1);
    for (let x = 0; x < size; ++x) raw.set(pixel(x, y), row + 1 + x * 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8 bits, RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const { rows, colours } = readArt(path.join(here, 'icon.txt'));
const art = rows.length;
const sky = colours.get(rows[0][0]);
// The art at `size` pixels, filling `fill` of it around the centre, the sky around it.
function draw(size, fill) {
  const block = Math.floor((size * fill) / art);
  const origin = Math.floor((size - block * art) / 2);
  return png(size, (x, y) => {
    const ax = Math.floor((x - origin) / block);
    const ay = Math.floor((y - origin) / block);
    if (x < origin || y < origin || ax >= art || ay >= art) return sky;
    return colours.get(rows[ay][ax]);
  });
}

fs.mkdirSync(out, { recursive: true });
for (const size of [180, 192, 512]) fs.writeFileSync(path.join(out, `icon-${size}.png`), draw(size, 1));
fs.writeFileSync(path.join(out, 'icon-maskable-512.png'), draw(512, 0.7));
