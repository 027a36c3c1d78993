// page_latency.mjs -- key to picture in the page, in Debian's headless Chromium: Left and Right in
// turn through Playwright (the browser's own key events), each at a random moment against the
// game's frame, timed from the keydown's own time stamp to the animation frame in which the
// canvas's worker has drawn the first picture with the submarine turned. The split: keydown to
// its handler, to the end of the wait of the frame that reads it (the host's frame log), to the
// picture handed to the page (the program's present), to the worker's drawing of it, to the
// animation frame after that (where the page counts a picture shown). Min / median / max over
// several runs, each in a fresh browser profile.
//
// Usage: [taskset -c CPUS] node tools/perf/page_latency.mjs [FOLDER] [--runs N] [--presses N]
//          [--seed S] [--disk] [--window WxH]
//   FOLDER    a built page (default build/web)
//   --runs    runs, each a new browser (default 5); --presses: presses in each (default 200)
//   --seed    the random waits' seed (default 1; run k uses seed + k - 1)
//   --disk    open the page from disk (file://) instead of serving it with web/serve.mjs
//   --window  the browser window's size in CSS pixels (default 1024x800)
// Needs chromium (Debian's) and web/node_modules (cd web && npm ci).
//
// Nothing of the page is changed: a script installed before the page's own wraps the program's
// present (Module.koralimbusPresent, which the host calls with the picture: the submarine's way is
// read from its pixels there), listens to keydown first, and starts every worker the page starts
// behind a few lines of its own that stamp the worker's putImageData and the animation frame
// after each drawing and send the stamps back on a BroadcastChannel. All times are the browsers' own high-resolution
// clocks as milliseconds since the epoch (performance.timeOrigin + performance.now()).
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const fail = (why) => {
  console.error(`page_latency: ${why}`);
  process.exit(1);
};
const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
if (!existsSync(executablePath)) fail(`no browser at ${executablePath} (Debian's chromium: tools/install-deps.sh chromium)`);
let chromium;
try {
  ({ chromium } = createRequire(join(repo, 'web', 'package.json'))('playwright-core'));
} catch {
  fail('no playwright-core in web/node_modules (cd web && npm ci)');
}

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const value = Number(args[i + 1]);
  if (!Number.isInteger(value) || value < 0) fail(`${name} needs a whole number`);
  args.splice(i, 2);
  return value;
}
const runs = option('--runs', 5);
const presses = option('--presses', 200);
const seed = option('--seed', 1);
const disk = args.includes('--disk');
const windowSize = (() => {
  const i = args.indexOf('--window');
  if (i < 0) return { width: 1024, height: 800 };
  const m = /^(\d{3,4})x(\d{3,4})$/.exec(args[i + 1] || '');
  if (!m) fail('--window needs a size such as 1024x800');
  args.splice(i, 2);
  return { width: Number(m[1]), height: Number(m[2]) };
})();
const folder = resolve(args.find((a) => !a.startsWith('--')) || join(repo, 'build', 'web'));
if (!existsSync(join(folder, 'index.html'))) fail(`no page in ${folder} (tools/web-build.sh builds it)`);

// In the page, before its own scripts.
function instrument() {
  const epoch = () => performance.timeOrigin + performance.now();
  const log = window.__latency = { keys: [], presents: [], draws: [], frames: [], size: '' };
  addEventListener('keydown', (e) => {
    log.keys.push({ key: e.key, stamp: performance.timeOrigin + e.timeStamp, handled: epoch() });
  }, true);

  // The way the submarine on the sea bed faces in a 640 x 350 picture of RGBA bytes, as
  // tools/perf/latency_window.cpp reads it in the window: the longest run of columns of its grey
  // (over a hundred; the fish are 30) in rows 328 to 349, the tower its tallest part, and the
  // stern the side with the notch between tail fin and hull, 43 columns from the tower's middle.
  function facing(bytes, width, height) {
    if (width !== 640 || height !== 350) return 'none';
    const tall = new Int32Array(width);
    for (let y = 328; y < height; y++) {
      for (let x = 0, i = y * width * 4; x < width; x++, i += 4) {
        if (bytes[i] === 170 && bytes[i + 1] === 170 && bytes[i + 2] === 170) tall[x]++;
      }
    }
    let best = 0, start = 0, run = 0;
    for (let x = 0; x <= width; x++) {
      if (x < width && tall[x] > 0) { run++; continue; }
      if (run > best) { best = run; start = x - run; }
      run = 0;
    }
    if (best < 90) return 'none';
    const part = Array.from(tall.subarray(start, start + best));
    const tallest = Math.max(...part);
    let sum = 0, count = 0;
    part.forEach((h, i) => { if (h >= tallest - 1) { sum += start + i; count++; } });
    const tower = sum / count;
    const hull = [...part].sort((a, b) => a - b)[best >> 1];
    const notched = (side) => {
      let least = tallest;
      for (let x = Math.max(0, Math.floor(tower + side * 43 - 5)); x <= Math.min(width - 1, tower + side * 43 + 5); x++) {
        least = Math.min(least, tall[x]);
      }
      return least < 0.6 * hull;
    };
    const l = notched(-1), r = notched(+1);
    return l && !r ? 'right' : r && !l ? 'left' : 'unclear';
  }

  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    enumerable: true,
    get: () => module,
    set: (m) => {
      if (m && typeof m.koralimbusPresent === 'function' && !m.__latency) {
        const present = m.koralimbusPresent;
        m.koralimbusPresent = function (buffer, address, width, height) {
          const at = epoch();
          log.size = `${width}x${height}`;
          log.presents.push({ at, facing: facing(new Uint8Array(buffer, address, width * height * 4), width, height) });
          return present.apply(this, arguments);
        };
        m.__latency = true;
      }
      module = m;
    },
  });

  // Every worker the page starts runs these lines first.
  function inWorker() {
    const channel = new BroadcastChannel('koralimbus-latency');
    const now = () => performance.timeOrigin + performance.now();
    // The frame that carries a drawing to the screen: the animation frame it is drawn in, or the
    // next one after it, asked for here (a page that draws as pictures come asks for none).
    const raf = typeof self.requestAnimationFrame === 'function' ? self.requestAnimationFrame.bind(self) : null;
    const frame = (ts) => channel.postMessage({ frame: { ran: now(), stamp: performance.timeOrigin + ts } });
    let inFrame = null;  // the animation frame whose callbacks run now
    if (raf) {
      self.requestAnimationFrame = (callback) => raf((ts) => {
        inFrame = ts;
        try { return callback(ts); } finally { inFrame = null; }
      });
    }
    const c2d = self.OffscreenCanvasRenderingContext2D && self.OffscreenCanvasRenderingContext2D.prototype;
    if (c2d) {
      const put = c2d.putImageData;
      let drawing = null;  // the puts of one task are one drawing
      c2d.putImageData = function () {
        if (!drawing) {
          drawing = { start: now(), inFrame: inFrame };
          queueMicrotask(() => {
            drawing.end = now();
            channel.postMessage({ draw: drawing });
            if (drawing.inFrame !== null) frame(drawing.inFrame); else if (raf) raf(frame);
            drawing = null;
          });
        }
        return put.apply(this, arguments);
      };
    }
  }
  const channel = new BroadcastChannel('koralimbus-latency');
  channel.onmessage = (e) => {
    if (e.data.draw) log.draws.push(e.data.draw);
    if (e.data.frame) log.frames.push(e.data.frame);
  };
  const Original = window.Worker;
  window.Worker = function (url, options) {
    const where = JSON.stringify(new URL(url, location.href).href);
    const load = options && options.type === 'module' ? `import ${where};` : `importScripts(${where});`;
    const code = URL.createObjectURL(new Blob([`(${inWorker})();\n${load}\n`], { type: 'text/javascript' }));
    return new Original(code, options);
  };
  window.Worker.prototype = Original.prototype;
}

// mulberry32: the random waits, the same for the same seed.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(what, probe, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await probe()) return;
    await sleep(20);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The host's frame log (wait asked for, wait over; the page's clock), as epoch milliseconds.
const frameLog = (page) => page.evaluate(() => {
  const m = window.Module;
  if (!m || typeof m._koralimbus_frame_log !== 'function') return [];
  const p = m._koralimbus_frame_log() / 8;
  if (!p) return [];
  const count = m.HEAPF64[p], size = m.HEAPF64[p + 1], ends = [];
  for (let i = Math.max(0, count - size); i < count; i++) ends.push(performance.timeOrigin + m.HEAPF64[p + 3 + (i % size) * 2]);
  return ends;
});

// One game: to play, down to the sea bed, then presses until `want` or the level's end.
async function oneGame(page, url, want, next, waitEnds) {
  await page.goto(url);
  await waitFor('the program to run', () => page.evaluate(() => document.getElementById('status').textContent === 'Running'));
  await page.click('#screen');
  await page.keyboard.press('Enter');
  await waitFor('the graphics title', () => page.evaluate(() => window.__latency.size.startsWith('640x')));
  await page.keyboard.press('x');
  await waitFor('play', () => page.evaluate(() => window.__latency.size === '640x350'));
  await page.keyboard.press('ArrowDown');
  await sleep(1500);
  await page.keyboard.press('ArrowLeft');  // facing left from here on, before the first press timed
  await sleep(300);
  const from = await page.evaluate(() => window.__latency.keys.length);
  let pressed = 0, right = true, lastLog = Date.now();
  while (pressed < want) {
    await page.keyboard.press(right ? 'ArrowRight' : 'ArrowLeft');
    right = !right;
    pressed++;
    // The longest key to picture is under 40 ms; then anywhere in two of the game's frames.
    await sleep(45 + 20 * next());
    // The level ends after some ten seconds (the parachutists are lost): looked for now and then,
    // and the host's frame log, which keeps the last 1,024 frames, read before it wraps.
    if (pressed % 8 === 0 && await page.evaluate(() => window.__latency.size !== '640x350')) break;
    if (Date.now() - lastLog > 2000) {
      lastLog = Date.now();
      for (const t of await frameLog(page)) waitEnds.add(t);
    }
  }
  for (const t of await frameLog(page)) waitEnds.add(t);
  const log = await page.evaluate(() => window.__latency);
  log.keys = log.keys.slice(from).filter((k) => k.key === 'ArrowLeft' || k.key === 'ArrowRight');
  return log;
}

const firstAtOrAfter = (sorted, t) => {
  let lo = 0, hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] < t) lo = mid + 1; else hi = mid;
  }
  return lo;
};

// Each press: its picture and the split; a press whose picture was not found is left out.
function analyse(log, waitEnds) {
  const ends = [...waitEnds].sort((a, b) => a - b);
  const presentsAt = log.presents.map((p) => p.at);
  const drawsAt = log.draws.map((d) => d.start);
  const framesAt = log.frames.map((f) => f.ran);
  const out = [];
  for (const k of log.keys) {
    const want = k.key === 'ArrowRight' ? 'right' : 'left';
    const w = ends[firstAtOrAfter(ends, k.handled)];
    let i = firstAtOrAfter(presentsAt, k.handled);
    // The picture before the key's must show the other way: else the key turned nothing.
    if (i === 0 || log.presents[i - 1].facing === want || w === undefined) continue;
    while (i < log.presents.length && log.presents[i].facing !== want) i++;
    if (i >= log.presents.length) continue;
    const p = log.presents[i];
    const d = log.draws[firstAtOrAfter(drawsAt, p.at)];
    if (!d) continue;
    const f = log.frames[firstAtOrAfter(framesAt, d.end)];
    if (!f || w > p.at) continue;
    out.push({ total: f.ran - k.stamp, toHandler: k.handled - k.stamp, toFrame: w - k.stamp, frameToPresent: p.at - w,
               presentToDraw: d.start - p.at, draw: d.end - d.start, drawToFrame: f.ran - d.end });
  }
  return out;
}

function pct(values, q) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.min(v.length - 1, Math.round(q * (v.length - 1)))];
}
const mean = (v) => v.reduce((a, b) => a + b, 0) / v.length;
const median = (v) => pct(v, 0.5);

const launch = (profile) => chromium.launchPersistentContext(profile, {
  executablePath,
  headless: true,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
  viewport: windowSize,
});

async function measureOnce(url, runSeed) {
  const profile = mkdtempSync(join(tmpdir(), 'koralimbus-latency-'));
  const context = await launch(profile);
  try {
    await context.addInitScript(instrument);
    const page = context.pages()[0] || await context.newPage();
    const next = random(runSeed);
    const samples = [];
    let keys = 0;
    for (let game = 0; samples.length < presses && game < 10; game++) {
      const waitEnds = new Set();
      const log = await oneGame(page, url, presses - samples.length, next, waitEnds);
      keys += log.keys.length;
      samples.push(...analyse(log, waitEnds).slice(0, presses - samples.length));
    }
    return { samples, keys };
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

async function startServer(dir) {
  const child = spawn(process.execPath, [join(repo, 'web', 'serve.mjs'), dir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((ok, no) => {
    let said = '';
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const m = said.match(/127\.0\.0\.1:(\d+)/);
      if (m) ok(Number(m[1]));
    });
    child.once('exit', (code) => no(new Error(`web/serve.mjs ended (${code}) before it served`)));
  });
  return { port, close: () => child.kill() };
}

const server = disk ? null : await startServer(folder);
const url = disk ? pathToFileURL(join(folder, 'index.html')).href : `http://127.0.0.1:${server.port}/index.html`;
const affinity = (readFileSync('/proc/self/status', 'utf8').match(/Cpus_allowed_list:\s*(\S+)/) || [])[1];
console.log(`page: ${folder} ${disk ? '(from disk)' : '(served)'}, window ${windowSize.width}x${windowSize.height}; ` +
  `${cpus().length} processors, allowed ${affinity}, load average ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
const parts = [['total', 'keydown to the frame after the drawing'], ['toHandler', 'keydown to its handler'],
  ['toFrame', 'keydown to the frame reading it'], ['frameToPresent', 'that frame to the present'],
  ['presentToDraw', 'present to the worker drawing it'], ['draw', 'the drawing'],
  ['drawToFrame', 'drawn to the next animation frame']];
const results = [];
try {
  for (let run = 1; run <= runs; run++) {
    const { samples, keys } = await measureOnce(url, seed + run - 1);
    if (samples.length === 0) fail(`run ${run}: no press was seen on the canvas`);
    const col = (k) => samples.map((s) => s[k]);
    const total = col('total');
    const held = col('frameToPresent').filter((v) => v > 5).length;
    const r = { n: samples.length, keys, p50: pct(total, 0.5), p90: pct(total, 0.9), p99: pct(total, 0.99),
                min: Math.min(...total), max: Math.max(...total), held: 100 * held / samples.length };
    for (const [k] of parts.slice(1)) { r[`${k}.p50`] = median(col(k)); r[`${k}.mean`] = mean(col(k)); }
    results.push(r);
    console.log(`run ${run}: ${r.n} presses (of ${keys}), p50 ${r.p50.toFixed(2)} p90 ${r.p90.toFixed(2)} p99 ${r.p99.toFixed(2)} ` +
      `(min ${r.min.toFixed(2)}, max ${r.max.toFixed(2)}) ms; ` +
      parts.slice(1).map(([k, name]) => `${name} ${r[`${k}.p50`].toFixed(2)}`).join(', ') + ` (p50s); held back ${held} of ${r.n}`);
  }
} finally {
  if (server) server.close();
}
const row = (name, values, unit = ' ms') => {
  const v = [...values].sort((a, b) => a - b);
  console.log(`  ${name.padEnd(48)} ${v[0].toFixed(2)} / ${median(v).toFixed(2)} / ${v[v.length - 1].toFixed(2)}${unit}`);
};
console.log(`\nmin / median / max over ${runs} runs; load average now ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
row('presses measured', results.map((r) => r.n), '');
for (const q of ['p50', 'p90', 'p99', 'min', 'max']) row(`key to picture, ${q}`, results.map((r) => r[q]));
for (const [k, name] of parts.slice(1)) {
  row(`${name}, p50`, results.map((r) => r[`${k}.p50`]));
  row(`${name}, mean`, results.map((r) => r[`${k}.mean`]));
}
row('a picture held back (frame to present > 5 ms)', results.map((r) => r.held), ' %');
process.exit(0);
