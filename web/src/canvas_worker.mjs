// canvas_worker.mjs -- the picture's worker: draws the boxes of each picture that changed on the
// canvas the page hands it (an OffscreenCanvas laid over the page's), so that putting the
// picture takes nothing from the thread the game runs on (picture.mjs says how they talk). A
// picture is drawn as soon as it comes when none has been drawn since the browser's last frame;
// otherwise at the next frame, where the newest of those that came meanwhile is drawn, with what
// changed in all of them: the browser shows at most one a frame, and one drawn beside another in
// the same frame would never be seen. The build bundles it into a script of its own, which the
// page starts from a Blob (worker_source.mjs): a page opened from disk can start no worker from a
// file.
import { addBoxes, copyBoxes, kBox, kBoxes, kHeight, kMaxBoxes, kSent, kWidth, lock, unlock } from './boxes.mjs';

let context = null, rows = null, image = null, counters = null, seen = 0, told = false;
// drawn: a picture was drawn since the last animation frame; due: one waits for the next.
const state = { drawn: false, due: false };
// The boxes copied into the image and not put yet (pictures handed over by message).
const held = { list: new Int32Array(4 * kMaxBoxes), count: 0 };
const frames = typeof self.requestAnimationFrame === 'function';

function fit(width, height) {
  const c = context.canvas;
  if (c.width !== width || c.height !== height) {
    c.width = width;
    c.height = height;
  }
  if (!image || image.width !== width || image.height !== height) image = new ImageData(width, height);
}

// The boxes the page gathered since the last time, taken out of the shared buffer under its lock
// (the page may be writing the next picture) into the image. Left for later while the buffer
// here is not yet the one of the picture's size (a new one comes by message).
function take() {
  lock(counters);
  const width = counters[kWidth], height = counters[kHeight], count = counters[kBoxes];
  if (count > 0 && rows && rows.byteLength === width * height * 4) {
    fit(width, height);
    const boxes = counters.subarray(kBox, kBox + 4 * count);
    copyBoxes(new Uint8Array(rows), 0, image.data, 0, width, boxes);
    held.count = addBoxes(held.list, 0, held.count, boxes);
    counters[kBoxes] = 0;
  }
  unlock(counters);
}

function draw() {
  if (counters) take();
  if (held.count === 0) return;
  const boxes = held.list;
  for (let i = 0; i < 4 * held.count; i += 4) {
    context.putImageData(image, 0, 0, boxes[i], boxes[i + 1], boxes[i + 2], boxes[i + 3]);
  }
  held.count = 0;
  state.drawn = true;
  if (frames) self.requestAnimationFrame(nextFrame);
  // Once the browser has shown the first picture the page shows this canvas: the one message in
  // the shared way.
  if (told) return;
  told = true;
  const at = performance.timeOrigin + performance.now();
  const tell = () => self.postMessage({ at: at });
  if (frames) self.requestAnimationFrame(tell); else tell();
}

function nextFrame() {
  state.drawn = false;
  if (!state.due) return;
  state.due = false;
  draw();
}

// A picture came: drawn now, or at the next frame if one was drawn since the last.
function arrived() {
  if (state.drawn) state.due = true; else draw();
}

function watch() {
  const w = Atomics.waitAsync(counters, kSent, seen);
  (w.async ? w.value : Promise.resolve()).then(() => {
    seen = Atomics.load(counters, kSent);
    arrived();
    watch();
  });
}

self.onmessage = (e) => {
  const m = e.data;
  if (m.canvas) {
    context = m.canvas.getContext('2d', { alpha: false });
    self.postMessage({ ready: true });
    return;
  }
  if (m.counters && !counters) {
    counters = m.counters;
    watch();
  }
  if (!m.rows) return;
  if (counters) {
    // A new shared buffer (the first, or one of another size): its boxes wait in the counters.
    rows = m.rows;
    arrived();
    return;
  }
  // Handed over: copied out and handed back at once, drawn now or at the next frame.
  fit(m.width, m.height);
  if (held.count > 0 && (held.width !== m.width || held.height !== m.height)) held.count = 0;
  held.width = m.width;
  held.height = m.height;
  copyBoxes(new Uint8Array(m.rows), 0, image.data, 0, m.width, m.boxes);
  held.count = addBoxes(held.list, 0, held.count, m.boxes);
  self.postMessage({ rows: m.rows }, [m.rows]);
  arrived();
};
