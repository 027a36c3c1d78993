// boxes.mjs -- what the page and its picture worker share: copying the boxes of a picture that
// changed, the boxes of pictures not drawn yet gathered into one list, and the layout of the
// counters they share where the page may share memory.

// The shared counters: a lock over the rows' buffer and the boxes, the last picture sent, the
// picture's width and height, the number of boxes changed since the worker last took them, and
// those boxes (x, y, width, height each). More boxes than that are kept as the one box around
// them.
export const kLock = 0, kSent = 1, kWidth = 2, kHeight = 3, kBoxes = 4, kBox = 5, kMaxBoxes = 32;
export const kCounters = kBox + 4 * kMaxBoxes;

// Copies boxes (x, y, width, height each) of a picture `width` pixels wide from one buffer of
// RGBA bytes to another laid out alike, each from its own offset; a box as wide as the picture
// goes in one piece.
export function copyBoxes(from, fromAt, to, toAt, width, boxes) {
  const pitch = width * 4;
  for (let i = 0; i < boxes.length; i += 4) {
    const x = boxes[i], y = boxes[i + 1], w = boxes[i + 2], h = boxes[i + 3];
    if (w === width) {
      to.set(from.subarray(fromAt + y * pitch, fromAt + (y + h) * pitch), toAt + y * pitch);
      continue;
    }
    for (let at = y * pitch + x * 4, end = at + h * pitch; at < end; at += pitch) {
      to.set(from.subarray(fromAt + at, fromAt + at + w * 4), toAt + at);
    }
  }
}

// The one box around `boxes`.
export function around(boxes) {
  let left = Infinity, top = Infinity, right = 0, bottom = 0;
  for (let i = 0; i < boxes.length; i += 4) {
    left = Math.min(left, boxes[i]);
    top = Math.min(top, boxes[i + 1]);
    right = Math.max(right, boxes[i] + boxes[i + 2]);
    bottom = Math.max(bottom, boxes[i + 1] + boxes[i + 3]);
  }
  return [left, top, right - left, bottom - top];
}

// `more` boxes added to the `count` boxes at `list[at]` (a picture not drawn yet that a newer one
// replaces: what changed in either is drawn); returns the new count. A list that would hold more
// than kMaxBoxes becomes the one box around all of them.
export function addBoxes(list, at, count, more) {
  if (count * 4 + more.length <= 4 * kMaxBoxes) {
    list.set(more, at + 4 * count);
    return count + more.length / 4;
  }
  const all = Array.from(list.subarray(at, at + 4 * count)).concat(Array.from(more));
  list.set(around(all), at);
  return 1;
}

// The shared lock: held only while rows are copied into or out of the shared buffer, a few
// hundred microseconds at most, so the other side spins rather than waits.
export function lock(counters) {
  while (Atomics.compareExchange(counters, kLock, 0, 1) !== 0) { /* the other side copies */ }
}
export function unlock(counters) { Atomics.store(counters, kLock, 0); }
