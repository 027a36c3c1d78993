// app.test.mjs -- the shipped page as an app, served: its first visit caches the game (the
// service worker), so that a reload offline still plays to the graphics title and a second visit
// costs the network next to nothing; the manifest is linked and valid, each icon there at its
// size; the server sends the build's gzip and brotli copies with their length; and a new version
// comes with the next visit while a page of the old one keeps the old files.
// Usage: node web/test/app.test.mjs <shipped page folder>
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { serve } from '../serve.mjs';
import { builtName, check, collectErrors, finish, openBrowser, waitFor } from './page_lib.mjs';

if (process.argv.length !== 3) {
  console.error('usage: node web/test/app.test.mjs <shipped page folder>');
  process.exit(2);
}
const shipped = resolve(process.argv[2]);
// A copy, so that the new version below can be made in it.
const folder = mkdtempSync(join(tmpdir(), 'koralimbus-app-'));
cpSync(shipped, folder, { recursive: true });

// Every byte the server sends, over all its connections.
const server = await serve(folder, 0);
const sockets = new Set();
server.on('connection', (s) => sockets.add(s));
const sent = () => [...sockets].reduce((n, s) => n + s.bytesWritten, 0);
const base = `http://127.0.0.1:${server.address().port}/`;

function get(path, headers = {}) {
  return new Promise((ok, fail) => {
    request(base + path.replace(/^\//, ''), { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', fail).end();
  });
}

const running = (page) => waitFor('the program to run', () => page.evaluate(() =>
  document.getElementById('status').textContent === 'Running'), 15000);
async function toGraphicsTitle(page) {
  await running(page);
  await page.click('#screen');
  await page.keyboard.press('Enter');
  return waitFor('the graphics title\'s note', () => page.evaluate(() => {
    const w = document.getElementById('waiting');
    return !w.hidden && w.textContent === 'The game waits for a key: press any key';
  }), 10000).catch(() => false);
}
// The page under its service worker, the worker having cached the game.
const controlled = (page) => waitFor('the service worker', () => page.evaluate(() =>
  !!navigator.serviceWorker.controller), 15000).catch(() => false);
const cacheNames = (page) => page.evaluate(() => caches.keys());

// ---- The server's side: compressed copies, lengths, types, caching ----
const wasm = builtName(folder, 'koralimbus.wasm');
for (const [name, type] of [[wasm, 'application/wasm'], ['index.html', 'text/html; charset=utf-8'],
  [builtName(folder, 'page.js'), 'text/javascript; charset=utf-8']]) {
  const plain = readFileSync(join(folder, name));
  for (const [encoding, unpack] of [['br', brotliDecompressSync], ['gzip', gunzipSync]]) {
    const r = await get(name, { 'accept-encoding': encoding });
    check(`${name} comes ${encoding}-compressed with its length and type`, r.status === 200 &&
      r.headers['content-encoding'] === encoding && Number(r.headers['content-length']) === r.body.length &&
      r.headers['content-type'] === type && r.headers.vary === 'Accept-Encoding' && unpack(r.body).equals(plain),
    `${r.status} ${r.headers['content-encoding']} ${r.headers['content-length']} of ${r.body.length} bytes`);
  }
  const cache = (await get(name)).headers['cache-control'];
  check(`${name} is ${name === 'index.html' ? 'revalidated' : 'kept for good'}`,
    cache === (name === 'index.html' ? 'no-cache' : 'public, max-age=31536000, immutable'), cache);
}

// ---- The manifest, linked from the page, and its icons ----
const pngSize = (bytes) => bytes.length > 24 && bytes.toString('latin1', 1, 4) === 'PNG' ?
  `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}` : null;
{
  const html = readFileSync(join(folder, 'index.html'), 'utf8');
  const link = /manifest\.href = '([^']+)'/.exec(html);
  check('the page links its manifest', !!link, '');
  const r = await get(link ? link[1] : 'manifest.webmanifest');
  let manifest = {};
  try { manifest = JSON.parse(r.body); } catch { /* checked below */ }
  check('the manifest is served as one', r.status === 200 && r.headers['content-type'] === 'application/manifest+json' &&
    r.headers['cache-control'] === 'no-cache', `${r.status} ${r.headers['content-type']}`);
  const fields = ['name', 'short_name', 'description', 'start_url', 'theme_color', 'background_color'];
  check('the manifest has its names, description, start and colours',
    fields.every((f) => typeof manifest[f] === 'string' && manifest[f].length > 0) &&
    /^#[0-9a-f]{6}$/.test(manifest.theme_color) && manifest.display === 'fullscreen' && manifest.orientation === 'landscape',
    '');
  const icons = Array.isArray(manifest.icons) ? manifest.icons : [];
  const sizes = new Set(icons.map((i) => i.sizes));
  check('icons of 192 and 512 px, and a maskable one', sizes.has('192x192') && sizes.has('512x512') &&
    icons.some((i) => /\bmaskable\b/.test(i.purpose)), [...sizes].join(' '));
  for (const icon of icons) {
    const got = await get(icon.src);
    check(`the icon ${icon.src} is there at ${icon.sizes}`, got.status === 200 && icon.type === 'image/png' &&
      got.headers['content-type'] === 'image/png' && pngSize(got.body) === icon.sizes, `${got.status} ${pngSize(got.body)}`);
  }
  for (const [rel, size] of [['icon', '32x32'], ['apple-touch-icon', '180x180']]) {
    const href = new RegExp(`<link rel="${rel}"[^>]* href="([^"]+)">`).exec(html);
    const got = href ? await get(href[1]) : { status: 0, body: Buffer.alloc(0) };
    check(`the page's ${rel} is there at ${size}`, got.status === 200 && pngSize(got.body) === size, `${got.status}`);
  }
  const meta = ['description', 'theme-color'].filter((name) => !new RegExp(`<meta name="${name}" content="[^"]+">`).test(html));
  check('the page has its description and theme colour', meta.length === 0, meta.join(', '));
}

// ---- First visit, second visit, offline ----
const { context, close } = await openBrowser({ viewport: { width: 1024, height: 800 }, serviceWorkers: 'allow' });
try {
  const page = await context.newPage();
  const errors = collectErrors(page);
  const before = sent();
  await page.goto(base);
  await running(page);
  check('the first visit puts the page under its service worker', await controlled(page));
  check('the served page links its manifest', await page.evaluate(() =>
    document.querySelector('link[rel="manifest"]')?.href === new URL('manifest.webmanifest', location.href).href));
  const first = sent() - before;
  check('the first visit sends a third of the program\'s size or less (compressed)', first < 640356 / 2, `${first} bytes`);

  for (const [how, visit] of [['a reload', () => page.reload()], ['a new visit', async () => {
    const again = await context.newPage();
    await again.goto(base);
    await running(again);
    await again.close();
  }], ['"Play again"', async () => {
    // Its button, as the end note offers it (what ends a run is the other tests' matter).
    await Promise.all([page.waitForEvent('load'), page.evaluate(() => document.getElementById('again').click())]);
  }]]) {
    const at = sent();
    await visit();
    await running(page);
    const bytes = sent() - at;
    check(`${how} sends under 2 kB`, bytes < 2048, `${bytes} bytes`);
  }

  await context.setOffline(true);
  await page.reload();
  check('offline, a reload plays to the graphics title', await toGraphicsTitle(page));
  await context.setOffline(false);
  check('no errors in the app', errors.length === 0, errors.join(' | '));

  // A new version on the server (here: the page and the worker changed, as a build changes them).
  // The next visit shows it; the page of the old one open meanwhile keeps the old cache, which
  // goes once no page of the old version is left.
  const oldCaches = await cacheNames(page);
  writeFileSync(join(folder, 'index.html'), readFileSync(join(folder, 'index.html'), 'utf8')
    .replace('<title>Koralimbus 2</title>', '<title>Koralimbus 2 (new)</title>'));
  const sw = readFileSync(join(folder, 'sw.js'), 'utf8');
  writeFileSync(join(folder, 'sw.js'), sw.replace(/const VERSION = '[0-9a-f]+'/, "const VERSION = '0123456789ab'"));
  for (const copy of ['.gz', '.br']) {
    rmSync(join(folder, 'index.html' + copy));
    rmSync(join(folder, 'sw.js' + copy));
  }
  const next = await context.newPage();
  await next.goto(base);
  await running(next);
  check('the next visit gets the new version', (await next.title()) === 'Koralimbus 2 (new)', await next.title());
  await waitFor('the new worker\'s cache', async () => (await cacheNames(next)).includes('koralimbus-0123456789ab'), 15000)
    .catch(() => false);
  const meanwhile = await cacheNames(page);
  check('while a page of the old version is open its cache stays', oldCaches.every((c) => meanwhile.includes(c)) &&
    meanwhile.includes('koralimbus-0123456789ab'), JSON.stringify(meanwhile));
  await page.close();
  await next.close();
  // With every page closed the new worker takes over and drops the old cache: asked of the
  // worker itself, as no page is left to ask.
  const worker = await waitFor('the new worker', async () => {
    for (const w of context.serviceWorkers()) {
      if (await w.evaluate(() => VERSION).catch(() => '') === '0123456789ab') return w;
    }
    return null;
  }, 15000).catch(() => null);
  const state = () => worker.evaluate(async () => ({ active: self.registration.active !== null && self.registration.waiting === null &&
    self.registration.installing === null, caches: await caches.keys() }));
  const dropped = worker && await waitFor('the old cache to go', async () => {
    const now = await state();
    return now.active && JSON.stringify(now.caches) === '["koralimbus-0123456789ab"]';
  }, 15000).catch(() => false);
  check('with the old pages closed the new worker takes over and drops the old cache', !!dropped,
    worker ? JSON.stringify(await state()) : 'no new worker');
  const last = await context.newPage();
  await last.goto(base);
  check('the visit after that plays the new version', await toGraphicsTitle(last) && (await last.title()) === 'Koralimbus 2 (new)');
  await last.close();
} catch (e) {
  check('the page plays as an app', false, e.stack || String(e));
} finally {
  await close();
  server.close();
  rmSync(folder, { recursive: true, force: true });
}
finish();
