// serve.test.mjs -- the page's static server: what it serves, what it refuses, and that one bad
// request never stops it. Usage: node web/test/serve.test.mjs
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../serve.mjs';

// A raw GET: the path goes out exactly as written, as a browser or a script could send it.
function get(port, path) {
  return new Promise((ok) => {
    const req = request({ host: '127.0.0.1', port, path, method: 'GET' }, (res) => {
      let body = '';
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => ok({ status: res.statusCode, body }));
    });
    req.on('error', (e) => ok({ status: 0, body: String(e) }));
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
  ['the page again, after all that', '/index.html', 200, '<p>page</p>', null],
];
for (const [what, path, status, has, lacks] of cases) {
  const got = await get(port, path);
  const ok = got.status === status && (has === null || got.body === has) && (lacks === null || !got.body.includes(lacks));
  if (!ok) failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${what} (${path}): ${got.status}${ok ? '' : ` -- want ${status}; body ${JSON.stringify(got.body.slice(0, 80))}`}`);
}
server.close();
rmSync(top, { recursive: true, force: true });
console.log(failed === 0 ? 'ok' : `${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
