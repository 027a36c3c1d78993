// serve.mjs -- a small static server for the built page: 127.0.0.1 unless told another address
// (--host, to try the page on a phone on the same network). It serves regular files only,
// streamed, with the build's gzip and brotli copies where the browser takes them, the hashed
// program files cached for good and the rest revalidated (docs/web.md says why).
// Usage: node web/serve.mjs [--host ADDRESS] [folder, default build/web] [port, default 8000]
import { constants, createReadStream } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pipeline } from 'node:stream';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.json': 'application/json', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};
// What the build names by its content (koralimbus.0123456789ab.wasm): never changes, so kept for
// good. Everything else (index.html, the manifest, the service worker) is asked after each time.
const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;
const FOR_GOOD = 'public, max-age=31536000, immutable';
// The build's precompressed copies, best first, by the name they are asked for with.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// The file a request names inside `root`, or a status to answer instead: 400 for a path that is
// no path (bad percent-encoding, a NUL byte), 403 for one that leads outside the folder, by name
// or through a link.
async function fileFor(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return { status: 400 };
  }
  if (path.includes('\0')) return { status: 400 };
  const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  if (file !== root && !file.startsWith(root + sep)) return { status: 403 };
  let real;
  try {
    real = await realpath(file);
  } catch {
    return { status: 404 };
  }
  if (real !== root && !real.startsWith(root + sep)) return { status: 403 };
  return { file: real };
}

// The file opened for reading with its stat, or null if it is not a regular file. Opened without
// blocking, so a FIFO (or a device) answers at once rather than holding one of the few threads
// every file read shares; what it is, is then asked of the opened descriptor itself.
async function openRegular(file) {
  let handle;
  try {
    handle = await open(file, constants.O_RDONLY | constants.O_NONBLOCK);
    const stat = await handle.stat();
    if (stat.isFile()) return { handle, stat };
  } catch { /* gone, or not ours to read */ }
  await handle?.close().catch(() => {});
  return null;
}

// The encodings the request accepts (q=0 refuses one).
function accepted(header) {
  const names = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name || params.some((p) => /^\s*q=0(\.0*)?\s*$/.test(p))) continue;
    names.add(name);
  }
  return names;
}

const plain = (res, status, text, more = {}) =>
  void res.writeHead(status, { 'Content-Type': 'text/plain', 'Content-Length': Buffer.byteLength(text), ...more }).end(text);

async function answer(root, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') return plain(res, 405, 'method not allowed', { Allow: 'GET, HEAD' });
  const found = await fileFor(root, req.url);
  if (found.status === 400) return plain(res, 400, 'bad request');
  if (found.status === 403) return plain(res, 403, 'forbidden');
  if (found.status === 404) return plain(res, 404, 'not found');
  const original = await openRegular(found.file);
  if (!original) return plain(res, 404, 'not found');
  // The precompressed copy the browser takes, if the build wrote one that is a regular file.
  let served = original, encoding = null, hasCopies = false;
  const takes = accepted(req.headers['accept-encoding']);
  for (const [name, suffix] of ENCODINGS) {
    const copy = await openRegular(found.file + suffix);
    if (!copy) continue;
    hasCopies = true;
    if (!encoding && takes.has(name)) {
      served = copy;
      encoding = name;
    } else {
      await copy.handle.close();
    }
  }
  if (served !== original) await original.handle.close();
  const { handle, stat } = served;
  const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
  const headers = {
    'Content-Type': TYPES[extname(found.file)] || 'application/octet-stream',
    'Cache-Control': HASHED.test(found.file) ? FOR_GOOD : 'no-cache',
    ETag: tag,
    // Cross-origin isolated, the page may share memory, which lets the game's waits end at
    // a fraction of a millisecond and gives its clock microseconds (docs/web.md).
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
  };
  if (hasCopies) headers.Vary = 'Accept-Encoding';
  if (encoding) headers['Content-Encoding'] = encoding;
  // Ranges are not offered (no Accept-Ranges): a Range header gets the whole file.
  const asked = String(req.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
  if (asked.includes(tag) || asked.includes('*')) {
    await handle.close();
    return void res.writeHead(304, headers).end();
  }
  headers['Content-Length'] = stat.size;
  res.writeHead(200, headers);
  if (req.method === 'HEAD' || stat.size === 0) {
    await handle.close();
    return void res.end();
  }
  // Streamed from the descriptor already opened and checked; a client that leaves ends it.
  // Only the bytes the stat counted, as Content-Length said, even if the file grows meanwhile.
  pipeline(createReadStream(null, { fd: handle.fd, autoClose: false, start: 0, end: stat.size - 1 }), res,
    () => { handle.close().catch(() => {}); });
}

// Resolves with the listening server; port 0 picks a free one (server.address().port). One
// request's trouble is answered on that request and never stops the server.
export async function serve(folder, port = 0, host = '127.0.0.1') {
  const root = await realpath(resolve(folder));
  const server = createServer((req, res) => {
    answer(root, req, res).catch(() => {
      // A file that went away between its look-up and its reading: not served.
      if (!res.headersSent) plain(res, 404, 'not found');
      else res.destroy();
    });
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => ok(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let host = '127.0.0.1';
  const at = args.indexOf('--host');
  if (at >= 0) {
    host = args[at + 1];
    args.splice(at, 2);
    if (!host) {
      console.error('koralimbus: --host needs an address (0.0.0.0: every network this machine is on)');
      process.exit(2);
    }
  }
  const here = fileURLToPath(new URL('.', import.meta.url));
  const folder = args[0] || join(here, '..', 'build', 'web');
  const server = await serve(folder, Number(args[1] || 8000), host);
  const shown = host.includes(':') ? `[${host}]` : host;
  console.log(`Serving ${resolve(folder)} at http://${shown}:${server.address().port}/ (Ctrl-C stops)`);
}
