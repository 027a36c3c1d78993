// serve.mjs -- a tiny static server for the built page, on 127.0.0.1 only.
// Usage: node web/serve.mjs [folder, default build/web] [port, default 8000]
import { createServer } from 'node:http';
import { readFile, realpath } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.json': 'application/json', '.data': 'application/octet-stream',
};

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

// Resolves with the listening server; port 0 picks a free one (server.address().port). One
// request's trouble is answered on that request and never stops the server.
export async function serve(folder, port = 0) {
  const root = await realpath(resolve(folder));
  const server = createServer(async (req, res) => {
    try {
      const found = await fileFor(root, req.url);
      if (found.status === 400) return void res.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad request');
      if (found.status === 403) return void res.writeHead(403, { 'Content-Type': 'text/plain' }).end('forbidden');
      if (found.status === 404) return void res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      const body = await readFile(found.file);
      res.writeHead(200, {
        'Content-Type': TYPES[extname(found.file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
        // Cross-origin isolated, the page may share memory, which lets the game's waits end at
        // a fraction of a millisecond and gives its clock microseconds (docs/web.md).
        'Cross-Origin-Opener-Policy': 'same-origin',
        'Cross-Origin-Embedder-Policy': 'require-corp',
      });
      res.end(body);
    } catch {
      // A folder asked for without its slash, a file that went away: not served.
      if (!res.headersSent) res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ok(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = fileURLToPath(new URL('.', import.meta.url));
  const folder = process.argv[2] || join(here, '..', 'build', 'web');
  const server = await serve(folder, Number(process.argv[3] || 8000));
  console.log(`Serving ${resolve(folder)} at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
