// boxes.mjs -- what the page and its picture worker share: copying the boxes of a picture that
// changed, and the layout of the counters they share where the page may share memory.

// The shared counters: the last picture sent, the last shown, the picture's width and height,
// the number of its boxes that changed, and those boxes (x, y, width, height each). A picture
// with more boxes is sent as the one box around them.
export const kSent = 0, kShown = 1, kWidth = 2, kHeight = 3, kBoxes = 4, kBox = 5, kMaxBoxes = 32;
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
