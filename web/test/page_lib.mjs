// page_lib.mjs -- what the page's tests share: Debian's Chromium in a fresh profile, PASS/FAIL
// lines, waiting, and reading the canvas through the page's test build (koralimbusPage; its
// worker draws the canvas).
import { accessSync, constants, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { fileURLToPath } from 'node:url';

// Where the tests' npm packages are installed, outside the source tree's own folders (./test.sh
// puts them there, web/README.md says how): KORALIMBUS_WEB_NODE, else build/web-node.
export const nodeFolder = process.env.KORALIMBUS_WEB_NODE ||
  join(fileURLToPath(new URL('.', import.meta.url)), '..', '..', 'build', 'web-node');
const { chromium } = createRequire(join(nodeFolder, 'package.json'))('playwright-core');

export const SKY = '5555ff', SEA = '0000aa', GREEN = '00aa00', RED = 'aa0000', SUB = 'aaaaaa';

export function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    try {
      accessSync(join(dir, name), constants.X_OK);
      return join(dir, name);
    } catch { /* not here */ }
  }
  throw new Error(`${name} not found on PATH`);
}

let passed = 0, failed = 0;
export function check(name, ok, detail = '') {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ' -- ' + detail : ''}`);
}

// In the page: share of each colour inside a box of the canvas, as {hex: fraction}. The canvas
// is read through the page, which asks the worker that draws it where there is one.
export function colourShares(page, x0, y0, x1, y1) {
  return page.evaluate(async ([x0, y0, x1, y1]) => {
    const d = (await window.koralimbusPage.canvasPixels([x0, y0, x1 - x0 + 1, y1 - y0 + 1])).data;
    const counts = {};
    for (let i = 0; i < d.length; i += 4) {
      const hex = ((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]).toString(16).padStart(6, '0');
      counts[hex] = (counts[hex] || 0) + 1;
    }
    for (const k in counts) counts[k] /= d.length / 4;
    return counts;
  }, [x0, y0, x1, y1]);
}

// In the page: the start of the longest run of one colour along row y, or -1.
export function longestRunStart(page, y, hex) {
  return page.evaluate(async ([y, hex]) => {
    const width = (await window.koralimbusPage.canvasPixels([0, 0, 0, 0])).width;
    const d = (await window.koralimbusPage.canvasPixels([0, y, width, 1])).data;
    const want = parseInt(hex, 16);
    let best = 0, bestStart = -1, run = 0;
    for (let x = 0; x < width; x++) {
      const px = (d[x * 4] << 16) | (d[x * 4 + 1] << 8) | d[x * 4 + 2];
      run = px === want ? run + 1 : 0;
      if (run > best) { best = run; bestStart = x - run + 1; }
    }
    return best >= 40 ? bestStart : -1;
  }, [y, hex]);
}

// The size of what the canvas shows (the mode's own size).
export const canvasSize = (page) => page.evaluate(async () => {
  const c = await window.koralimbusPage.canvasPixels([0, 0, 0, 0]);
  return `${c.width}x${c.height}`;
});

// A hash of the whole picture on the canvas.
export const pictureNow = (page) => page.evaluate(async () => {
  const d = (await window.koralimbusPage.canvasPixels()).data;
  let h = 0;
  for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] + (d[i + 1] << 8) + (d[i + 2] << 16)) >>> 0;
  return h;
});

// Whether the canvas shows the program's whole picture, pixel for pixel, at a moment when that
// picture stands still (tried a few times: the text title's cursor blinks).
export const canvasShowsPicture = (page) => page.evaluate(async () => {
  const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
  for (let i = 0; i < 20; i++) {
    const before = window.koralimbusPage.picture();
    const shown = await window.koralimbusPage.canvasPixels();
    const after = window.koralimbusPage.picture();
    if (shown.width === before.width && shown.height === before.height && same(shown.data, before.data) &&
        same(before.data, after.data)) return true;
    await new Promise((r) => setTimeout(r, 30));
  }
  return false;
});

// The page draws its first pictures itself and hands the picture to a worker once that is ready
// (where the browser has one): waits for that, then says whether the worker's canvas is shown,
// lies exactly on the page's, leaves clicks to it, and shows the program's whole picture.
export async function workerTakesOver(page) {
  await waitFor('the worker to take the picture over', () => page.evaluate(() => window.koralimbusPage.drawnBy === 'worker'), 5000);
  const picture = await canvasShowsPicture(page);
  return page.evaluate((picture) => {
    const surface = document.querySelector('#view > .surface'), canvas = document.getElementById('screen');
    const a = surface.getBoundingClientRect(), b = canvas.getBoundingClientRect();
    return {
      shown: getComputedStyle(surface).display !== 'none',
      box: ['x', 'y', 'width', 'height'].every((k) => Math.abs(a[k] - b[k]) < 0.5),
      clicks: document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2) === canvas,
      picture,
    };
  }, picture);
}
export const tookOver = (t) => t.shown && t.box && t.clicks && t.picture;

// Installed before the page's scripts (context.addInitScript): copies of the poster the page
// draws on its canvas as it is read (index.html) and of the first picture the program puts
// there, and a reader of an image's pixels, as { width, height, data (RGBA bytes) }.
export function posterProbes() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    const copy = () => ({ width: image.width, height: image.height, data: image.data.slice() });
    if (document.currentScript && document.currentScript.id === 'poster') {
      window.__poster = copy();
    } else if (!window.__firstPicture && this.canvas.id === 'screen') {
      window.__firstPicture = copy();
    }
    return put.call(this, image, ...rest);
  };
  window.__pixelsOf = async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.naturalWidth;
    c.height = image.naturalHeight;
    const context = c.getContext('2d');
    context.drawImage(image, 0, 0);
    return { width: c.width, height: c.height, data: context.getImageData(0, 0, c.width, c.height).data };
  };
}

// Once the program has drawn: whether the poster is the program's first picture pixel for pixel,
// so that the one replaces the other unseen (posterProbes installed).
export const posterAgainstFirstPicture = (page) => page.evaluate(() => {
  const poster = window.__poster, first = window.__firstPicture;
  const same = !!poster && !!first && poster.width === first.width && poster.height === first.height &&
    poster.data.every((v, i) => v === first.data[i]);
  return { poster: poster ? `${poster.width}x${poster.height}` : null, first: first ? `${first.width}x${first.height}` : null, same };
});
export const posterIsFirstPicture = (p) => p.same;

// Before the program has drawn (its script held back): whether the canvas holds the poster and
// the browser shows it, the canvas's box on the screen not black (the focus hint hidden;
// posterProbes installed).
export async function posterOnCanvas(page) {
  const box = await page.evaluate(() => {
    document.getElementById('hint').style.visibility = 'hidden';
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  const shot = await page.screenshot({ clip: box });
  await page.evaluate(() => { document.getElementById('hint').style.visibility = ''; });
  return page.evaluate(async (shot) => {
    const poster = window.__poster, canvas = document.getElementById('screen');
    const held = canvas.getContext('2d', { alpha: false }).getImageData(0, 0, canvas.width, canvas.height).data;
    const lit = (data) => data.some((v, i) => i % 4 !== 3 && v !== 0);
    const onScreen = await window.__pixelsOf('data:image/png;base64,' + shot);
    return {
      poster: poster ? `${poster.width}x${poster.height}` : null,
      held: !!poster && poster.width === canvas.width && poster.height === canvas.height &&
        poster.data.every((v, i) => v === held[i]) && lit(held),
      shown: lit(onScreen.data),
    };
  }, shot.toString('base64'));
}

export async function waitFor(what, probe, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await probe();
    if (last) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

export async function playScreenShown(page) {
  if ((await canvasSize(page)) !== '640x350') return false;
  const sky = await colourShares(page, 160, 45, 600, 90);
  return (sky[SKY] || 0) > 0.8;
}

// Ends the test: the count, and the exit status.
export function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 && passed > 0 ? 0 : 1);
}

// The name a file of the build has in `folder`: the program's files carry their content's hash
// (koralimbus.js -> koralimbus.0123456789ab.js, web/deliver.mjs).
export function builtName(folder, name) {
  const dot = name.lastIndexOf('.');
  const pattern = new RegExp(`^${name.slice(0, dot).replace(/[.]/g, '\\.')}\\.[0-9a-f]{12}\\${name.slice(dot)}$`);
  const found = readdirSync(folder).filter((f) => pattern.test(f));
  if (found.length !== 1) throw new Error(`${folder} has ${found.length} files named ${name} with a hash`);
  return found[0];
}

// A persistent Chromium context in a fresh profile, with Playwright's context options added
// (viewport, touch, ...). Playwright adds --headless (headless: true) and --no-sandbox itself.
// The page's service worker is kept out (it would answer the page's requests from its cache,
// out of the tests' routes' reach) unless the options let it in (serviceWorkers: 'allow').
export async function openBrowser(options = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'koralimbus-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || findOnPath('chromium'),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    serviceWorkers: 'block',
    ...options,
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Keeps the page's errors, failed loads and console errors for a last check.
export function collectErrors(page, errors = []) {
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`); });
  return errors;
}
