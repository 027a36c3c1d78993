// deliver.mjs -- the last step of the web build (tools/web-build.sh): makes the built folder
// ready to host. The program's files get their content's hash in their name (koralimbus.wasm ->
// koralimbus.0123456789ab.wasm), so a server may let browsers keep them for good while it has
// them revalidate only the few small files that keep their names: index.html, the manifest and
// the service worker (sw.js), which caches the game so that it installs and plays offline. The
// icons are drawn by the icon drawer (tools/icons). Every file that compresses gets a gzip and a
// brotli copy beside it (NAME.gz, NAME.br) for the server to send as it is.
//
// Usage: node web/deliver.mjs FOLDER ICON-DRAWER
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, deflateSync, gzipSync, inflateSync } from 'node:zlib';

const [folder, drawer] = process.argv.slice(2);
if (!folder || !drawer) {
  console.error('usage: node web/deliver.mjs FOLDER ICON-DRAWER');
  process.exit(2);
}
const fail = (why) => {
  console.error(`web build: ${why}`);
  process.exit(1);
};

export const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;
const path = (name) => join(folder, name);
// What an older build left: its hashed files and compressed copies.
for (const name of readdirSync(folder)) {
  if (HASHED.test(name) || /\.(gz|br)$/.test(name) || /^(icon-|apple-touch-icon)/.test(name)) rmSync(path(name));
}

// --- The icons: the drawer's own at each size; the maskable one with the picture in the middle
// 62.5%, the sea and the sky carried on to the edges, inside the circle a launcher may cut.
function crcTable() {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
}
const CRC = crcTable();
const crc32 = (bytes) => {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};

// An 8-bit RGB PNG (what the drawer writes) as {width, height, rgb}.
function readPng(bytes) {
  let at = 8, width = 0, height = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) fail('the icon drawer wrote a PNG other than 8-bit RGB');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data)), stride = width * 3, rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? rgb[y * stride + x - 3] : 0, b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[y * stride + x] = v & 255;
    }
  }
  return { width, height, rgb };
}

function writePng({ width, height, rgb }) {
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const drawn = (size) => {
  const file = path(`icon-drawing-${size}.png`);
  try {
    execFileSync(drawer, [String(size), file], { stdio: ['ignore', 'ignore', 'inherit'] });
  } catch {
    fail(`the icon drawer (${drawer}) could not draw a ${size} px icon`);
  }
  const bytes = readFileSync(file);
  rmSync(file);
  return bytes;
};

function maskable(size) {
  const inner = Math.round(size * 0.625), picture = readPng(drawn(inner)), off = Math.floor((size - inner) / 2);
  const rgb = Buffer.alloc(size * size * 3);
  for (let y = 0; y < size; y++) {
    const from = Math.min(Math.max(y - off, 0), inner - 1);
    for (let x = 0; x < size; x++) {
      const fx = Math.min(Math.max(x - off, 0), inner - 1);
      picture.rgb.copy(rgb, (y * size + x) * 3, (from * inner + fx) * 3, (from * inner + fx) * 3 + 3);
    }
  }
  return writePng({ width: size, height: size, rgb });
}

const icons = [
  // [file, bytes, size, purpose in the manifest (or null: not in it)]
  ['icon-192.png', drawn(192), 192, 'any'],
  ['icon-512.png', drawn(512), 512, 'any'],
  ['icon-maskable-512.png', maskable(512), 512, 'maskable'],
  ['icon-32.png', drawn(32), 32, null],
  ['apple-touch-icon.png', drawn(180), 180, null],
];
for (const [name, bytes] of icons) writeFileSync(path(name), bytes);

// --- The hashed names, each file's references replaced before it is hashed itself.
const renamed = new Map();
const quoted = (name) => new RegExp(`(['"])${name.replace(/[.]/g, '\\.')}\\1`, 'g');
function refer(name, needs = []) {
  let text = readFileSync(path(name), 'latin1');
  for (const old of needs) {
    if (!quoted(old).test(text)) fail(`${name} does not name ${old}`);
    text = text.replace(quoted(old), `$1${renamed.get(old)}$1`);
  }
  writeFileSync(path(name), text, 'latin1');
}
function hash(name) {
  const hex = createHash('sha256').update(readFileSync(path(name))).digest('hex').slice(0, 12);
  const dot = name.lastIndexOf('.');
  const to = `${name.slice(0, dot)}.${hex}${name.slice(dot)}`;
  renameSync(path(name), path(to));
  renamed.set(name, to);
}
hash('koralimbus.wasm');
refer('koralimbus.js', ['koralimbus.wasm']);
hash('koralimbus.js');
hash('koralimbus-wasm.js');
for (const [name] of icons) hash(name);
refer('page.js', ['koralimbus.wasm', 'koralimbus-wasm.js']);
hash('page.js');

const manifest = {
  name: 'Koralimbus 2',
  short_name: 'Koralimbus',
  description: 'Steer a submarine through the sea and rescue the falling parachutists: an arcade game of the EGA/VGA era, twelve levels.',
  start_url: './',
  scope: './',
  display: 'fullscreen',
  orientation: 'landscape',
  theme_color: '#0000aa',
  background_color: '#000000',
  icons: icons.filter(([, , , purpose]) => purpose).map(([name, , size, purpose]) =>
    ({ src: renamed.get(name), sizes: `${size}x${size}`, type: 'image/png', purpose })),
};
writeFileSync(path('manifest.webmanifest'), JSON.stringify(manifest, null, 2) + '\n');
refer('index.html', ['page.js', 'koralimbus.js', 'koralimbus.wasm', 'icon-32.png', 'apple-touch-icon.png']);

// --- The service worker: what the game needs to play, cached as one version (the hash of the
// list names it; a new build is a new list).
const cached = ['./', 'manifest.webmanifest', ...['koralimbus.wasm', 'koralimbus.js', 'page.js',
  ...icons.map(([name]) => name)].map((name) => renamed.get(name))];
const version = createHash('sha256').update(cached.join('\n')).digest('hex').slice(0, 12);
const worker = readFileSync(new URL('sw.js', import.meta.url), 'utf8');
if (!worker.includes("'sw.version'") || !worker.includes("['sw.files']")) fail('web/sw.js has no place for its version and files');
writeFileSync(path('sw.js'), worker.replace("'sw.version'", `'${version}'`).replace("['sw.files']", JSON.stringify(cached)));

// --- The compressed copies, of each file they make smaller (the PNGs are compressed already).
for (const name of readdirSync(folder)) {
  if (/\.(gz|br|png|lock)$/.test(name) || name.startsWith('.')) continue;
  const bytes = readFileSync(path(name));
  const copies = [['.gz', gzipSync(bytes, { level: 9 })],
    ['.br', brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } })]];
  for (const [suffix, copy] of copies) if (copy.length < bytes.length) writeFileSync(path(name + suffix), copy);
}
