// canvas_worker.mjs -- the picture's worker: draws the boxes of each picture that changed on the
// canvas the page hands it (an OffscreenCanvas laid over the page's), so that putting the
// picture takes nothing from the thread the game runs on (picture.mjs says how they talk). The
// build bundles it into a script of its own, which the page starts from a Blob
// (worker_source.mjs): a page opened from disk can start no worker from a file.
import { copyBoxes, kBox, kBoxes, kHeight, kSent, kShown, kWidth } from './boxes.mjs';

let context = null, rows = null, image = null, counters = null, seen = 0, told = false;

function draw(width, height, boxes) {
  const c = context.canvas;
  if (c.width !== width || c.height !== height) {
    c.width = width;
    c.height = height;
  }
  if (!image || image.width !== width || image.height !== height) image = new ImageData(width, height);
  copyBoxes(new Uint8Array(rows), 0, image.data, 0, width, boxes);
  for (let i = 0; i < boxes.length; i += 4) {
    context.putImageData(image, 0, 0, boxes[i], boxes[i + 1], boxes[i + 2], boxes[i + 3]);
  }
  return performance.timeOrigin + performance.now();
}

// Once the browser has shown what was drawn (the next animation frame).
function afterShown(then) {
  if (typeof self.requestAnimationFrame === 'function') self.requestAnimationFrame(then); else then();
}

// When the first picture has been shown: the page's one message in the shared way.
function tellFirst(at) {
  if (told) return;
  told = true;
  self.postMessage({ at: at });
}

function watch() {
  const w = Atomics.waitAsync(counters, kSent, seen);
  (w.async ? w.value : Promise.resolve()).then(() => {
    const picture = Atomics.load(counters, kSent);
    seen = picture;
    const at = draw(counters[kWidth], counters[kHeight], counters.subarray(kBox, kBox + 4 * counters[kBoxes]));
    afterShown(() => {
      Atomics.store(counters, kShown, picture);
      tellFirst(at);
    });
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
  if (m.rows) rows = m.rows;
  if (!m.width) return;
  const at = draw(m.width, m.height, m.boxes);
  if (counters) {
    // A picture in a new shared buffer comes by message, so that the buffer is here first.
    afterShown(() => {
      Atomics.store(counters, kShown, m.picture);
      tellFirst(at);
    });
  } else {
    afterShown(() => self.postMessage({ rows: rows, at: at }, [rows]));
  }
};
