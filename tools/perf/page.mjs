// page.mjs -- the page's figures in Debian's headless Chromium: frame period in play (median and
// 99th percentile), the game's own time in each frame, the main thread's busy share, the first
// title picture after navigation (the poster's and the program's own), and the bundle's size raw
// and gzipped. Min / median / max over several runs, each in a fresh browser profile.
//
// Usage: [chrt -r 1] [taskset -c CPUS] node tools/perf/page.mjs [FOLDER] [--runs N]
//          [--seconds S] [--disk] [--floor] [--window WxH] [--taps N]
//   FOLDER   a built page (default build/web); any older build works too, for a before figure
//   --runs   runs, each a new browser (default 5)
//   --seconds  seconds of play measured in each run (default 6)
//   --disk   open the page from disk (file://) instead of serving it with web/serve.mjs
//   --floor  also the machine's floor for the first picture: navigation to the start of the one
//            script of an empty page, and to the paint of its one small image, served the same
//            way, in the same browser set-up
//   --taps   a storm of N taps each half second on Fire (the touch controls switched on), all
//            through the seconds measured: the figures are then the game's under the storm
//   --window the browser window's size in CSS pixels (default 1024x800); the page shows the
//            picture as large as fits, and each run says at what size
//   chrt -r 1  (as root) the browser with every thread at real-time priority, woken at once:
//            the page's figures without this machine's holding back of woken threads; the
//            header says which scheduling the run had
// FOLDER is best the shipped page (tools/web-build.sh), which keeps the host's record of its
// frames (hosts/web/web_frame_log.h) for this; the test build (--test-hooks) adds its hooks.
// Needs chromium (Debian's) and playwright-core where ./test.sh installs it (build/web-node, or
// KORALIMBUS_WEB_NODE; web/README.md).
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
// Where the page's tests have it, else an npm ci of web/ by hand.
const { chromium } = (() => {
  const folders = [process.env.KORALIMBUS_WEB_NODE, join(repo, 'build', 'web-node'), join(repo, 'web')].filter(Boolean);
  for (const folder of folders) {
    try {
      return createRequire(join(folder, 'package.json'))('playwright-core');
    } catch { /* not there */ }
  }
  throw new Error(`playwright-core is not installed in ${folders.join(' or ')} (./test.sh installs it)`);
})();

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const value = Number(args[i + 1]);
  if (!Number.isFinite(value) || value <= 0) throw new Error(`${name} needs a positive number`);
  args.splice(i, 2);
  return value;
}
const runs = option('--runs', 5);
const seconds = option('--seconds', 6);
const taps = option('--taps', 0);
const disk = args.includes('--disk');
const floor = args.includes('--floor');
const windowSize = (() => {
  const i = args.indexOf('--window');
  if (i < 0) return { width: 1024, height: 800 };
  const m = /^(\d{3,4})x(\d{3,4})$/.exec(args[i + 1] || '');
  if (!m) throw new Error('--window needs a size such as 1024x800');
  args.splice(i, 2);
  return { width: Number(m[1]), height: Number(m[2]) };
})();
const folder = resolve(args.find((a) => !a.startsWith('--')) || join(repo, 'build', 'web'));

// Installed before the page's own scripts: every wait the program hands the page (setTimeout,
// and Atomics.waitAsync where the page has it), when it was asked and when the program went on,
// when the first picture reached the canvas, and, for builds whose poster is an image with the
// element timing "koralimbus-poster", when it was decoded and painted (later builds draw it on
// the canvas and mark it; see below). Nothing here knows the build, so that an older one is
// measured the same way.
function instrument() {
  const log = window.__pagePerf = { asked: [], resumed: [], firstPicture: -1, pictures: 0, poster: null };
  if (typeof PerformanceObserver === 'function' && PerformanceObserver.supportedEntryTypes.includes('element')) {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        if (e.identifier === 'koralimbus-poster') log.poster = { decoded: e.loadTime, painted: e.renderTime };
      }
    }).observe({ type: 'element', buffered: true });
  }
  const frameWait = (ms) => typeof ms === 'number' && ms >= 5 && ms < 50;
  const setTimeoutOrig = window.setTimeout;
  window.setTimeout = function (fn, ms, ...rest) {
    if (typeof fn !== 'function' || !frameWait(ms)) return setTimeoutOrig.call(window, fn, ms, ...rest);
    log.asked.push(performance.now());
    return setTimeoutOrig.call(window, function () {
      log.resumed.push(performance.now());
      return fn.apply(this, arguments);
    }, ms, ...rest);
  };
  if (typeof Atomics !== 'undefined' && Atomics.waitAsync) {
    const waitAsyncOrig = Atomics.waitAsync;
    Atomics.waitAsync = function (cell, index, value, ms) {
      const result = waitAsyncOrig.call(Atomics, cell, index, value, ms);
      if (result.async && frameWait(ms)) {
        log.asked.push(performance.now());
        result.value = result.value.then((v) => { log.resumed.push(performance.now()); return v; });
      }
      return result;
    };
  }
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    // The poster drawn as the page is read is not the program's picture.
    const poster = document.currentScript && document.currentScript.id === 'poster';
    if (log.firstPicture < 0 && !poster) log.firstPicture = performance.now();
    log.pictures++;
    return put.apply(this, arguments);
  };
}

function stats(values) {
  const v = [...values].sort((a, b) => a - b);
  const at = (q) => v[Math.min(v.length - 1, Math.floor(q * v.length))];
  return { min: v[0], median: at(0.5), p99: at(0.99), max: v[v.length - 1], n: v.length };
}

async function waitFor(what, probe, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await probe()) return;
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error(`timed out waiting for ${what}`);
}

const launch = (profile) => chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
  viewport: windowSize,
  hasTouch: taps > 0,
});

const metrics = async (cdp) => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));

async function measureOnce(url) {
  const profile = mkdtempSync(join(tmpdir(), 'koralimbus-perf-'));
  const context = await launch(profile);
  try {
    await context.addInitScript(instrument);
    if (taps) {
      await context.addInitScript(() => {
        try {
          localStorage.setItem('koralimbus.settings', JSON.stringify({ touch: true }));
        } catch { /* the storm then finds no button, and says so */ }
      });
    }
    const page = context.pages()[0] || await context.newPage();
    const loaded = [];
    page.on('response', (r) => loaded.push(r.url()));
    await page.goto(url);
    // The page's own mark where it has one (wherever it drew its first picture), else the first
    // putImageData of the page itself.
    await waitFor('the first picture', () => page.evaluate(() =>
      performance.getEntriesByName('koralimbus-first-picture').length > 0 || window.__pagePerf.firstPicture >= 0), 5000).catch(() => {});
    const firstPicture = await page.evaluate(() => {
      const mark = performance.getEntriesByName('koralimbus-first-picture')[0];
      if (mark) return mark.startTime;
      return window.__pagePerf.firstPicture >= 0 ? window.__pagePerf.firstPicture : null;
    });
    await waitFor('the program to run', () => page.evaluate(() => document.getElementById('status').textContent === 'Running'));
    // Painted, a poster image is reported a little later; a build without one has none.
    const hasPoster = await page.evaluate(() => !!document.querySelector('[elementtiming="koralimbus-poster"]') || !!window.__pagePerf.poster);
    if (hasPoster) await waitFor('the poster', () => page.evaluate(() => window.__pagePerf.poster !== null), 2000).catch(() => {});
    // A poster drawn on the canvas as the page is read is in place at its mark, and painted in
    // the browser's first paint after that (none known if the page had painted before it).
    const poster = await page.evaluate(() => {
      if (window.__pagePerf.poster) return window.__pagePerf.poster;
      const mark = performance.getEntriesByName('koralimbus-poster')[0];
      if (!mark) return null;
      const paints = performance.getEntriesByType('paint').map((e) => e.startTime).filter((t) => t >= mark.startTime);
      return { decoded: mark.startTime, painted: paints.length ? Math.min(...paints) : null };
    });
    await page.click('#screen');
    await page.keyboard.press('Enter');
    // Where the program is: a test build (or an older page) says the picture's size; the shipped
    // page says what the program waits for (the graphics title: a key; play: nothing), and a
    // page with neither has the size on its canvas.
    const stage = () => page.evaluate(() => {
      const hooks = window.koralimbusPage && window.koralimbusPage.picture;
      const note = document.getElementById('waiting');
      if (!hooks && note) return { title: !note.hidden && / a key/.test(note.textContent), play: note.hidden };
      const p = hooks ? window.koralimbusPage.picture() : document.getElementById('screen');
      return { title: p.width === 640 && p.height === 480, play: p.width === 640 && p.height === 350 };
    });
    await waitFor('the graphics title', async () => (await stage()).title);
    await page.keyboard.press('x');
    await waitFor('play', async () => (await stage()).play);
    await new Promise((r) => setTimeout(r, 500));  // the first frames of play settle

    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const before = await metrics(cdp);
    const from = await page.evaluate(() => ({ asked: window.__pagePerf.asked.length, resumed: window.__pagePerf.resumed.length }));
    // The storm: every 4 ms its share of the taps, a finger down and up on Fire, sent as touches
    // through the browser's own input (no timer of the page's: one would move the figures itself).
    const storm = taps ? (async () => {
      const fire = await page.evaluate(() => {
        const el = document.getElementById('fire');
        if (!el || el.offsetWidth === 0) return null;
        const r = el.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      });
      if (!fire) throw new Error('--taps: the page shows no Fire button');
      const input = await context.newCDPSession(page);
      const each = Math.max(1, Math.round(taps / 125)), end = Date.now() + seconds * 1000;
      // Sent without waiting for each to be taken: the browser queues them, as it does a
      // real finger's; the storm is what it took within the seconds.
      let sent = 0, taken = 0;
      const pending = [];
      while (Date.now() < end) {
        for (let i = 0; i < each; i++, sent++) {
          input.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...fire, id: 1 }] }).catch(() => {});
          pending.push(input.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] })
            .then(() => { if (Date.now() < end) taken++; }, () => {}));
        }
        await new Promise((r) => setTimeout(r, 4));
      }
      await Promise.all(pending);
      return taken;
    })() : null;
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const tapped = storm ? await storm : 0;
    const after = await metrics(cdp);
    const log = await page.evaluate(() => window.__pagePerf);
    // The host's own record of its frames, where it keeps one (wait asked for, wait over): the
    // game's time in a frame is from the end of one wait to the start of the next, without
    // the picture, which is shown inside the wait.
    const own = await page.evaluate(() => {
      const m = window.Module;
      if (!m || typeof m._koralimbus_frame_log !== 'function') return null;
      const p = m._koralimbus_frame_log() / 8;
      const count = m.HEAPF64[p], size = m.HEAPF64[p + 1];
      const starts = [], ends = [];
      for (let i = Math.max(0, count - size); i < count; i++) {
        starts.push(m.HEAPF64[p + 2 + (i % size) * 2]);
        ends.push(m.HEAPF64[p + 3 + (i % size) * 2]);
      }
      return { starts, ends };
    });

    const asked = log.asked.slice(from.asked), resumed = log.resumed.slice(from.resumed);
    const periods = [], work = [];
    for (let i = 1; i < resumed.length; i++) periods.push(resumed[i] - resumed[i - 1]);
    for (let i = 0; i < asked.length; i++) {
      const prev = resumed.filter((t) => t < asked[i]).pop();
      if (prev !== undefined && asked[i] - prev < 50) work.push(asked[i] - prev);
    }
    let drawing = null;
    if (own) {
      const d = [];
      const t0 = asked.length ? asked[0] : 0;
      for (let i = 1; i < own.starts.length; i++) if (own.starts[i] >= t0 && own.starts[i] - own.ends[i - 1] < 50) d.push(own.starts[i] - own.ends[i - 1]);
      if (d.length) drawing = stats(d).median;
    }
    const dt = after.Timestamp - before.Timestamp;
    if (process.env.PAGE_PERF_DUMP && own) {
      const f = [];
      for (let i = 1; i + 1 < own.starts.length; i++) f.push([own.starts[i + 1] - own.starts[i], own.ends[i] - own.starts[i], own.starts[i + 1] - own.ends[i]]);
      f.sort((x, y) => y[0] - x[0]);
      console.log('longest periods (period = wait + game after)', f.slice(0, 10).map((x) => x.map((v) => v.toFixed(2)).join('/')).join('  '));
    }
    return {
      firstPicture,
      poster,
      period: stats(periods),
      work: stats(work).median,
      drawing,
      busy: (after.TaskDuration - before.TaskDuration) / dt * 100,
      cpu: (after.ThreadTime - before.ThreadTime) / dt * 100,
      isolated: await page.evaluate(() => self.crossOriginIsolated === true),
      // The size the picture is shown at in play, in CSS pixels.
      shownAt: await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return `${Math.round(r.width)}x${Math.round(r.height)}`;
      }),
      loaded,
      pictures: log.pictures,
      tapped,
    };
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// An empty page whose one script marks when it runs, with one small image: what any page's first
// picture waits for, drawn by a script or shown by the browser.
async function measureFloor(url) {
  const profile = mkdtempSync(join(tmpdir(), 'koralimbus-perf-'));
  const context = await launch(profile);
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(url);
    await waitFor('the script of the empty page', () => page.evaluate(() => performance.getEntriesByName('floor').length > 0));
    await waitFor('the image of the empty page', () => page.evaluate(() => window.floorPainted > 0), 2000).catch(() => {});
    return await page.evaluate(() => ({ script: performance.getEntriesByName('floor')[0].startTime, painted: window.floorPainted || null }));
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const fmt = (x, digits = 2) => (x === null || x === undefined ? '-' : x.toFixed(digits));
function row(name, values, digits = 2) {
  const s = stats(values.filter((v) => v !== null));
  console.log(`${name.padEnd(44)} ${s.n ? `${fmt(s.min, digits)} / ${fmt(s.median, digits)} / ${fmt(s.max, digits)}` : '-'}`);
}

// The page's own server (web/serve.mjs) in a process of its own, as a server would be: in this
// one it would share its thread with Playwright's.
async function startServer(folder) {
  const child = spawn(process.execPath, [join(repo, 'web', 'serve.mjs'), folder, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((ok, fail) => {
    let said = '';
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const m = said.match(/127\.0\.0\.1:(\d+)/);
      if (m) ok(Number(m[1]));
    });
    child.once('exit', (code) => fail(new Error(`web/serve.mjs ended (${code}) before it served`)));
  });
  return { port, close: () => child.kill() };
}
const server = disk ? null : await startServer(folder);
const url = disk ? pathToFileURL(join(folder, 'index.html')).href : `http://127.0.0.1:${server.port}/index.html`;
const affinity = (readFileSync('/proc/self/status', 'utf8').match(/Cpus_allowed_list:\s*(\S+)/) || [])[1];
console.log(`page: ${folder} ${disk ? '(from disk)' : '(served)'}, window ${windowSize.width}x${windowSize.height}` +
  (taps ? `, a storm of ${taps} taps each half second on Fire` : ''));
// The browser inherits this process's scheduling: say whether it runs under `chrt`, since that
// moves the 99th percentile on a machine that holds woken threads back (docs/PERFORMANCE.md).
const scheduling = (() => {
  const fields = readFileSync('/proc/self/stat', 'utf8').replace(/^.*\) /s, '').split(' ');
  const [priority, policy] = [Number(fields[37]), Number(fields[38])];
  const names = { 0: 'normal', 1: 'real-time FIFO', 2: 'real-time round robin', 3: 'batch', 5: 'idle' };
  return `${names[policy] || `policy ${policy}`}${policy === 1 || policy === 2 ? ` ${priority}` : ''}`;
})();
console.log(`machine: ${cpus().length} processors, allowed ${affinity}, scheduling ${scheduling}, load average ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
const results = [];
try {
  for (let i = 0; i < runs; i++) {
    const r = await measureOnce(url);
    results.push(r);
    console.log(`run ${i + 1}: period median ${fmt(r.period.median)} ms, p99 ${fmt(r.period.p99)} ms (${r.period.n} frames), ` +
      `game's time ${fmt(r.drawing)} ms, work before each wait ${fmt(r.work)} ms, busy ${fmt(r.busy, 1)} %, ` +
      `CPU ${fmt(r.cpu, 1)} %, poster ${r.poster ? fmt(r.poster.decoded, 1) + '/' + fmt(r.poster.painted, 1) : '-'} ms, first picture ${fmt(r.firstPicture, 1)} ms, shown at ${r.shownAt}${r.isolated ? ', cross-origin isolated' : ''}` +
      (taps ? `, ${r.tapped} taps (${fmt(r.tapped / seconds / 2, 0)} a half second)` : ''));
  }
} finally {
  if (server) server.close();
}
const floors = [];
if (floor) {
  const empty = mkdtempSync(join(tmpdir(), 'koralimbus-floor-'));
  const dot = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
  writeFileSync(join(empty, 'index.html'), '<!doctype html>\n<meta charset="utf-8">\n<title>floor</title>\n' +
    `<img src="data:image/png;base64,${dot}" elementtiming="floor" alt="" style="width: 64px; height: 64px">\n` +
    '<script src="floor.js"></script>\n');
  writeFileSync(join(empty, 'floor.js'), "performance.mark('floor');\n" +
    "new PerformanceObserver((l) => { for (const e of l.getEntries()) window.floorPainted = e.renderTime; })" +
    ".observe({ type: 'element', buffered: true });\n");
  const emptyServer = disk ? null : await startServer(empty);
  const emptyUrl = disk ? pathToFileURL(join(empty, 'index.html')).href : `http://127.0.0.1:${emptyServer.port}/index.html`;
  try {
    for (let i = 0; i < runs; i++) floors.push(await measureFloor(emptyUrl));
  } finally {
    if (emptyServer) emptyServer.close();
    rmSync(empty, { recursive: true, force: true });
  }
}
console.log(`\nmin / median / max over ${runs} runs, ${seconds} s of play each; load average now ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
row('frame period, median (ms)', results.map((r) => r.period.median));
row('frame period, 99th percentile (ms)', results.map((r) => r.period.p99));
row("game's own time a frame, median (ms)", results.map((r) => r.drawing));
row('goal: 10 ms + that, +1 % (ms)', results.map((r) => (r.drawing === null ? null : (10 + r.drawing) * 1.01)));
row('work from a wait to the next, median (ms)', results.map((r) => r.work));
row('main thread busy in play (%)', results.map((r) => r.busy), 1);
row('main thread CPU in play (%)', results.map((r) => r.cpu), 1);
row('navigation to the poster, in place (ms)', results.map((r) => (r.poster ? r.poster.decoded : null)), 1);
row('navigation to the poster, painted (ms)', results.map((r) => (r.poster ? r.poster.painted : null)), 1);
row("navigation to the program's first picture (ms)", results.map((r) => r.firstPicture), 1);
if (floor) {
  row('floor: an empty page, navigation to its script (ms)', floors.map((f) => f.script), 1);
  row('floor: the same, to the paint of its image (ms)', floors.map((f) => f.painted), 1);
}

// What the page loads, and the whole folder.
const names = [...new Set(results[0].loaded.map((u) => decodeURIComponent(new URL(u).pathname.split('/').pop())))].filter(Boolean);
let raw = 0, zipped = 0;
for (const name of names) {
  try {
    const body = readFileSync(join(folder, name));
    raw += body.length;
    zipped += gzipSync(body, { level: 9 }).length;
    console.log(`  ${name.padEnd(24)} ${String(body.length).padStart(9)} bytes, gzipped ${String(gzipSync(body, { level: 9 }).length).padStart(8)}`);
  } catch { /* not a file of the folder */ }
}
console.log(`what the page loads: ${raw} bytes, gzipped ${zipped}`);
// The build's compressed copies (NAME.gz, NAME.br) are the same files again.
const all = readdirSync(folder).filter((n) => statSync(join(folder, n)).isFile() && !/\.(gz|br)$/.test(n));
console.log(`the folder: ${all.map((n) => `${n} ${statSync(join(folder, n)).size}`).join(', ')}`);
