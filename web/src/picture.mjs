// picture.mjs -- the picture: the canvas takes the mode's size, CSS scales it.
// The host paints the boxes that changed into its buffer, in the program's memory, and hands
// them over here (koralimbusPresent); only those are copied and put (in play the actors move over
// a backdrop that stays). Where the browser can, a worker (canvas_worker.mjs) draws them on a
// canvas of its own (an OffscreenCanvas laid over the page's), so that putting the picture and
// the page's rendering of it take nothing from the thread the game runs on. Starting a worker
// and handing it a canvas take longer than the program takes to its first picture, and the
// worker cannot start its work before the page is idle: the first pictures are drawn here,
// through an ImageData that looks at the host's buffer in place, and once the first is up the
// worker is started; when it is ready it is sent the whole picture, and its canvas is shown once
// it shows that picture.
// The boxes are copied into a buffer the worker reads. Where the page may share memory
// (cross-origin isolated), that buffer and a few counters are shared with the worker, and no
// message goes either way for a picture: the page adds the picture's boxes to those the worker
// has not taken yet and counts a picture up, and the worker, waiting on that count, takes them
// and draws them at once. A picture the browser has not shown yet is simply replaced by the
// newer one: no picture waits for the one before it to be shown. Elsewhere the buffer is handed
// over and back with a message each way; while it is away, the boxes of the pictures presented
// meanwhile are gathered and sent the moment it is back.
import { addBoxes, copyBoxes, kBox, kBoxes, kCounters, kHeight, kMaxBoxes, kSent, kWidth, lock, unlock } from './boxes.mjs';
import { canvas } from './elements.mjs';
import { fitPicture, mode } from './fit.mjs';
import { run } from './state.mjs';
import { canvasWorkerSource } from './worker_source.mjs';

// The picture last handed over: its size and where it lies in the program's memory (0: none yet).
export const shown = { width: canvas.width, height: canvas.height, address: 0 };
// Who draws: the worker (drawer, started after the first picture; null where the browser has
// none) once it is live, the page's own 2D context (context) until then.
export const drawing = { drawer: null, context: null };

// The worker's canvas lies over the page's, hidden until it shows the picture; clicks and the
// focus stay with the page's canvas below.
function startCanvasWorker() {
  if (!canvasWorkerSource || typeof canvas.transferControlToOffscreen !== 'function' || typeof Worker !== 'function') {
    return null;
  }
  try {
    const surface = document.createElement('canvas');
    surface.className = 'surface';
    surface.hidden = true;
    surface.setAttribute('aria-hidden', 'true');
    surface.width = shown.width;
    surface.height = shown.height;
    const code = URL.createObjectURL(new Blob([canvasWorkerSource], { type: 'text/javascript' }));
    const worker = new Worker(code);
    const offscreen = surface.transferControlToOffscreen();
    canvas.after(surface);
    worker.postMessage({ canvas: offscreen }, [offscreen]);
    const shared = self.crossOriginIsolated === true && typeof Atomics.waitAsync === 'function';
    const counters = shared ? new Int32Array(new SharedArrayBuffer(4 * kCounters)) : null;
    if (counters) worker.postMessage({ counters: counters });
    // rows: this side's buffer (a handed-over one is away while busy); busy: handed over and
    // not back yet; pending: the boxes presented meanwhile; pictures: pictures sent; ready: the
    // worker draws the pictures; live: its canvas is shown.
    const drawer = { worker: worker, counters: counters, rows: null, busy: false, pending: null, pictures: 0,
                     ready: false, live: false, surface: surface };
    worker.onmessage = (e) => fromWorker(drawer, e.data);
    worker.onerror = (e) => console.warn(`koralimbus: the picture's worker failed: ${e.message}`);
    return drawer;
  } catch (e) {
    console.warn(`koralimbus: the picture is drawn without a worker (${e.message})`);
    return null;
  }
}

// The rows' buffer is laid out as the picture; only the boxes that changed are copied into it,
// and the worker takes only those from it into the picture it keeps.
function sendBoxes(boxes) {
  const drawer = drawing.drawer;
  const width = shown.width, height = shown.height, size = width * height * 4, counters = drawer.counters;
  if (!counters && drawer.busy) {
    const pending = drawer.pending || { list: new Int32Array(4 * kMaxBoxes), count: 0 };
    pending.count = addBoxes(pending.list, 0, pending.count, boxes);
    drawer.pending = pending;
    return;
  }
  let rows = drawer.rows;
  const fresh = !rows || rows.byteLength !== size;
  if (fresh) {
    rows = counters ? new SharedArrayBuffer(size) : new ArrayBuffer(size);
    boxes = [0, 0, width, height];
  }
  const picture = ++drawer.pictures;
  if (counters) {
    lock(counters);
    // The program's memory as it is now: a grown memory is a new buffer.
    copyBoxes(Module.HEAPU8, shown.address, new Uint8Array(rows), 0, width, boxes);
    if (fresh) {
      counters[kWidth] = width;
      counters[kHeight] = height;
      counters[kBoxes] = 0;
    }
    counters[kBoxes] = addBoxes(counters, kBox, counters[kBoxes], boxes);
    Atomics.store(counters, kSent, picture);
    unlock(counters);
    // A new buffer comes by message, so that it is there before its boxes are taken.
    if (fresh) {
      drawer.rows = rows;
      drawer.worker.postMessage({ rows: rows });
    }
    Atomics.notify(counters, kSent);
    return;
  }
  copyBoxes(Module.HEAPU8, shown.address, new Uint8Array(rows), 0, width, boxes);
  drawer.rows = null;
  drawer.busy = true;
  drawer.worker.postMessage({ width: width, height: height, boxes: Int32Array.from(boxes), rows: rows, picture: picture },
                            [rows]);
}

// The worker says it is ready ({ready}), hands the buffer back ({rows}), or says it has shown
// its first picture ({at}).
function fromWorker(d, m) {
  if (m.ready) {
    // The program's buffer holds the last picture presented while the program runs (it paints
    // only in its waits, when this runs); after the run the page's canvas keeps the last one.
    if (!run.running || !shown.address) return;
    d.ready = true;
    sendBoxes([0, 0, shown.width, shown.height]);
    return;
  }
  if (m.rows) {
    d.rows = m.rows;
    d.busy = false;
    // The pictures presented while the buffer was away: the newest is in the program's buffer
    // (this runs while the program waits, or after it has ended), with what changed in all.
    if (d.pending) {
      const p = d.pending;
      d.pending = null;
      sendBoxes(p.list.subarray(0, 4 * p.count));
    }
  }
  if (m.at !== undefined && !d.live) {
    d.live = true;
    d.surface.hidden = false;
  }
}

let image = null, workerStarted = false;
// The host's picture: `count` boxes (four ints each, at boxesAt) of the picture at `address`
// that changed.
export function present(buffer, address, width, height, boxesAt, count) {
  shown.width = width;
  shown.height = height;
  shown.address = address;
  if (mode.width !== width || mode.height !== height) {
    mode.width = width;
    mode.height = height;
    fitPicture();
  }
  const boxes = new Int32Array(buffer, boxesAt, 4 * count);  // the program's, until it goes on
  if (drawing.drawer && drawing.drawer.ready) {
    sendBoxes(boxes);
    return;
  }
  if (!workerStarted) {
    workerStarted = true;
    setTimeout(() => { drawing.drawer = startCanvasWorker(); }, 0);  // once the program waits
  }
  if (!drawing.context) drawing.context = canvas.getContext('2d', { alpha: false });
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  // A grown memory is a new buffer: the old view would be empty.
  if (!image || image.data.buffer !== buffer || image.data.byteOffset !== address || image.width !== width ||
      image.height !== height) {
    image = new ImageData(new Uint8ClampedArray(buffer, address, width * height * 4), width, height);
  }
  for (let i = 0; i < boxes.length; i += 4) {
    drawing.context.putImageData(image, 0, 0, boxes[i], boxes[i + 1], boxes[i + 2], boxes[i + 3]);
  }
  pictureShown(performance.now());
}

// Until the program draws, the poster is on the canvas (index.html): the program's first
// picture, written at build time by the same program, so that the title is up while the
// program loads; the program's own first picture is the same pixels. A program that cannot
// start leaves the canvas black, so that it does not look like a game about to begin.
export function dropPoster() {
  if (firstShown) return;
  if (!drawing.context) drawing.context = canvas.getContext('2d', { alpha: false });
  drawing.context.fillStyle = '#000';
  drawing.context.fillRect(0, 0, canvas.width, canvas.height);
}

// When the first picture reached the canvas, for tools/perf/page.mjs.
let firstShown = false;
function pictureShown(at) {
  if (firstShown) return;
  firstShown = true;
  performance.mark('koralimbus-first-picture', { startTime: Math.max(0, at) });
}
