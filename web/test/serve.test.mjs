// serve.test.mjs -- the page's static server: what it serves, what it refuses, how it caches and
// compresses, and that one bad request (or a FIFO in its folder) never stops it.
// Usage: node web/test/serve.test.mjs
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, gzipSync } from 'node:zlib';
import { serve } from '../serve.mjs';

// A raw request: the path goes out exactly as written, as a browser or a script could send it.
function get(port, path, { method = 'GET', headers = {}, host = '127.0.0.1' } = {}) {
  return new Promise((ok) => {
    const req = request({ host, port, path, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => {
        const raw = Buffer.concat(chunks);
        ok({ status: res.statusCode, headers: res.headers, raw, body: raw.toString() });
      });
    });
    req.on('error', (e) => ok({ status: 0, headers: {}, raw: Buffer.alloc(0), body: String(e) }));
    req.end();
  });
}

const top = mkdtempSync(join(tmpdir(), 'koralimbus-serve-'));
const folder = join(top, 'web');
mkdirSync(join(folder, 'sub'), { recursive: true });
writeFileSync(join(folder, 'index.html'), '<p>page</p>');
writeFileSync(join(folder, 'sub', 'a.js'), 'ok');
writeFileSync(join(top, 'secret.txt'), 'secret');
symlinkSync(join(top, 'secret.txt'), join(folder, 'link.txt'));
// The build's kinds of file: a hashed program file with its compressed copies, a large one.
const script = 'const game = 1;\n'.repeat(2000);
writeFileSync(join(folder, 'game.0123456789ab.js'), script);
writeFileSync(join(folder, 'game.0123456789ab.js.gz'), gzipSync(script));
writeFileSync(join(folder, 'game.0123456789ab.js.br'), brotliCompressSync(script));
const large = Buffer.alloc(24 << 20, 'koralimbus ');
writeFileSync(join(folder, 'large.data'), large);
execFileSync('mkfifo', [join(folder, 'pipe.js')]);

const server = await serve(folder, 0);
const port = server.address().port;
let failed = 0;
const cases = [
  // [what, path, status, body that must come back (or null), body that must not]
  ['the page', '/', 200, '<p>page</p>', null],
  ['a file in a folder', '/sub/a.js', 200, 'ok', null],
  ['a malformed escape', '/%E0%A4%A', 400, null, 'secret'],
  ['a lone percent sign', '/%', 400, null, 'secret'],
  ['an encoded NUL', '/index.html%00.js', 400, null, 'secret'],
  // The URL's own dots are taken away before the path is looked at: these name /secret.txt.
  ['a way up by name', '/../secret.txt', 404, null, 'secret'],
  ['an encoded way up', '/%2e%2e/secret.txt', 404, null, 'secret'],
  ['an encoded slash way up', '/sub%2f..%2f..%2fsecret.txt', 403, null, 'secret'],
  ['a link that leads out', '/link.txt', 403, null, 'secret'],
  ['a missing file', '/nothing.js', 404, null, null],
  ['a folder without its slash', '/sub', 404, null, null],
  ['a FIFO', '/pipe.js', 404, null, null],
  ['a folder with its slash but no page', '/sub/', 404, null, null],
  ['the page again, after all that', '/index.html', 200, '<p>page</p>', null],
];
for (const [what, path, status, has, lacks] of cases) {
  const got = await get(port, path);
  const ok = got.status === status && (has === null || got.body === has) && (lacks === null || !got.body.includes(lacks));
  if (!ok) failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${what} (${path}): ${got.status}${ok ? '' : ` -- want ${status}; body ${JSON.stringify(got.body.slice(0, 80))}`}`);
}

const report = (what, ok, detail) => {
  if (!ok) failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${what}${ok ? '' : ` -- ${detail}`}`);
};

// A FIFO is never opened to block: four asks for it at once (as many as the threads file reads
// share) are all answered, and so is the next request.
{
  const pipes = await Promise.all([1, 2, 3, 4].map(() => get(port, '/pipe.js')));
  const after = await get(port, '/index.html');
  report('four requests for a FIFO, then the page', pipes.every((r) => r.status === 404) && after.status === 200,
    `FIFO: ${pipes.map((r) => r.status)}, page: ${after.status}`);
}

// Methods: only GET and HEAD; HEAD has GET's headers and no body.
for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS']) {
  const r = await get(port, '/index.html', { method });
  report(`${method} is refused`, r.status === 405 && r.headers.allow === 'GET, HEAD' && !r.body.includes('page'),
    `${r.status}, Allow ${r.headers.allow}`);
}
{
  const full = await get(port, '/game.0123456789ab.js', { headers: { 'accept-encoding': 'gzip' } });
  const head = await get(port, '/game.0123456789ab.js', { method: 'HEAD', headers: { 'accept-encoding': 'gzip' } });
  const same = ['content-length', 'content-type', 'content-encoding', 'etag', 'cache-control', 'vary']
    .every((h) => head.headers[h] === full.headers[h]);
  report('HEAD answers GET\'s headers without the body', head.status === 200 && same && head.raw.length === 0,
    `${head.status}, ${JSON.stringify(head.headers)}, ${head.raw.length} bytes`);
}

// Encodings and caching: [what, path, Accept-Encoding, encoding served, Cache-Control]
const served = [
  ['brotli where taken', '/game.0123456789ab.js', 'gzip, deflate, br', 'br', 'public, max-age=31536000, immutable'],
  ['gzip where brotli is not', '/game.0123456789ab.js', 'gzip', 'gzip', 'public, max-age=31536000, immutable'],
  ['brotli refused by q=0', '/game.0123456789ab.js', 'br;q=0, gzip', 'gzip', 'public, max-age=31536000, immutable'],
  ['plain without Accept-Encoding', '/game.0123456789ab.js', '', undefined, 'public, max-age=31536000, immutable'],
  ['the page revalidated', '/index.html', 'gzip, br', undefined, 'no-cache'],
];
for (const [what, path, takes, encoding, cache] of served) {
  const r = await get(port, path, { headers: takes ? { 'accept-encoding': takes } : {} });
  let body = r.raw;
  if (encoding === 'br') body = (await import('node:zlib')).brotliDecompressSync(body);
  if (encoding === 'gzip') body = (await import('node:zlib')).gunzipSync(body);
  const ok = r.status === 200 && r.headers['content-encoding'] === encoding && r.headers['cache-control'] === cache &&
    Number(r.headers['content-length']) === r.raw.length && !r.headers['transfer-encoding'] &&
    (path === '/index.html' || (r.headers.vary === 'Accept-Encoding' && body.toString() === script)) && r.headers.etag;
  report(`${what} (${path})`, ok, `${r.status} ${JSON.stringify(r.headers)}`);
}
{
  const first = await get(port, '/index.html');
  const again = await get(port, '/index.html', { headers: { 'if-none-match': first.headers.etag } });
  report('the page unchanged is 304 without a body', again.status === 304 && again.raw.length === 0 &&
    again.headers.etag === first.headers.etag, `${again.status}, ${again.raw.length} bytes`);
  const br = await get(port, '/game.0123456789ab.js', { headers: { 'accept-encoding': 'br' } });
  const gz = await get(port, '/game.0123456789ab.js', { headers: { 'accept-encoding': 'gzip', 'if-none-match': br.headers.etag } });
  report('one encoding\'s ETag does not validate another\'s', gz.status === 200 && gz.headers.etag !== br.headers.etag,
    `${gz.status}, ${gz.headers.etag} vs ${br.headers.etag}`);
}
// Streamed whole, with its length, however large; a Range is not offered and gets all of it.
{
  const r = await get(port, '/large.data');
  report('a large file whole, with Content-Length', r.status === 200 && Number(r.headers['content-length']) === large.length &&
    r.raw.equals(large), `${r.status}, ${r.raw.length} of ${large.length} bytes`);
  const ranged = await get(port, '/large.data', { headers: { range: 'bytes=0-9' } });
  report('a Range gets the whole file, and no ranges are offered', ranged.status === 200 &&
    ranged.raw.length === large.length && !ranged.headers['accept-ranges'], `${ranged.status}, ${ranged.raw.length} bytes`);
}
// A client that leaves in the middle of a large file does not stop the server.
{
  await new Promise((ok) => {
    const req = request({ host: '127.0.0.1', port, path: '/large.data' }, (res) => {
      res.once('data', () => { req.destroy(); ok(); });
    });
    req.on('error', ok);
    req.end();
  });
  const after = await get(port, '/index.html');
  report('a client leaving mid-file, then the page', after.status === 200, `${after.status}`);
}
server.close();

// The command line: --host takes the address to listen on (here another of the loopback's).
{
  const serveScript = fileURLToPath(new URL('../serve.mjs', import.meta.url));
  const child = spawn(process.execPath, [serveScript, '--host', '127.0.0.2', folder, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const line = await new Promise((ok) => {
    let out = '';
    child.stdout.on('data', (d) => { out += d; if (out.includes('\n')) ok(out); });
    child.on('exit', () => ok(out));
  });
  const m = /http:\/\/127\.0\.0\.2:(\d+)\//.exec(line);
  const r = m ? await get(Number(m[1]), '/index.html', { host: '127.0.0.2' }) : { status: 0 };
  report('--host 127.0.0.2 listens there', r.status === 200, `said ${JSON.stringify(line)}, got ${r.status}`);
  child.kill();
  const bad = spawn(process.execPath, [serveScript, folder, '0', '--host'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let said = '';
  bad.stderr.on('data', (d) => { said += d; });
  const code = await new Promise((ok) => bad.on('exit', ok));
  report('--host without an address is refused', code === 2 && said.startsWith('koralimbus: '), `exit ${code}, ${said}`);
}
rmSync(top, { recursive: true, force: true });
console.log(failed === 0 ? 'ok' : `${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
