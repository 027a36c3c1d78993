// worker_main.mjs -- the picture's worker in the page's test build: src/canvas_worker.mjs, and an
// answer to the page's test's reads of what its canvas shows ({read: id, box}; page_hooks.mjs).
import '../../src/canvas_worker.mjs';

let context = null;
const own = self.onmessage;
self.onmessage = (e) => {
  const m = e.data;
  if (m.read) {
    const c = context.canvas, [x, y, w, h] = m.box || [0, 0, c.width, c.height];
    const data = w > 0 && h > 0 ? context.getImageData(x, y, w, h).data : new Uint8ClampedArray(0);
    self.postMessage({ read: m.read, width: c.width, height: c.height, data: data }, [data.buffer]);
    return;
  }
  own(e);
  if (m.canvas) context = m.canvas.getContext('2d', { alpha: false });  // the worker's own context
};
