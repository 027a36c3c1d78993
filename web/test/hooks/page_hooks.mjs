// page_hooks.mjs -- what the page's tests read of the page, in its test build only:
// window.koralimbusPage with the key table (through the program's koralimbus_key_code, which
// only the test build has), every tone the game asked for, every key the touch controls and game
// controllers gave, the speaker, the pause, the settings, and the picture, both as the host
// handed it over and as the canvas shows it (read from the worker that draws it, where one does).
import { canvas } from '../../src/elements.mjs';
import { putKey } from '../../src/keys.mjs';
import { drawing, shown } from '../../src/picture.mjs';
import { settings } from '../../src/settings.mjs';
import { audio } from '../../src/speaker.mjs';
import { pause } from '../../src/state.mjs';

// What koralimbus_key_code gives for Ctrl-Break (hosts/web/web_keys.h's kBreakCode).
const kBreakCode = 512;

// Newest last; the last 512 to 1024 kept (trimmed now and then, not every frame).
function keep(list, value) {
  list.push(value);
  if (list.length > 1024) list.splice(0, list.length - 512);
}
const tones = [], given = [];

// The touch controls' and game controllers' press, keeping each key it is given.
export function keptPress(press) {
  return (key) => {
    keep(given, key);
    press(key);
  };
}

// What a keydown gives the game: {ch}, {scan}, {brk} or null for a key it never sees.
function keyCodes(e) {
  if (e.altKey || e.metaKey || !putKey(e)) return null;
  const c = Module._koralimbus_key_code(e.ctrlKey ? 1 : 0);
  if (c < 0) return null;
  if (c === kBreakCode) return { brk: true };
  return c >= 256 ? { scan: c - 256 } : { ch: c };
}

// What the canvas shows in a box (x, y, width, height; all of it without), as { width, height
// (the canvas's), data (RGBA bytes of the box) }.
const reads = new Map();  // reads of the worker's canvas under way, by id
let lastRead = 0, listening = null;
function canvasPixels(box) {
  const drawer = drawing.drawer;
  if (!drawer || !drawer.live) {
    const context = drawing.context;
    if (!context) return Promise.resolve({ width: canvas.width, height: canvas.height, data: new Uint8ClampedArray(0) });
    const [x, y, w, h] = box || [0, 0, canvas.width, canvas.height];
    const data = w > 0 && h > 0 ? context.getImageData(x, y, w, h).data : new Uint8ClampedArray(0);
    return Promise.resolve({ width: canvas.width, height: canvas.height, data: data });
  }
  if (listening !== drawer.worker) {
    listening = drawer.worker;
    drawer.worker.addEventListener('message', (e) => {
      const m = e.data;
      if (!m.read) return;
      reads.get(m.read)(m);
      reads.delete(m.read);
    });
  }
  const id = ++lastRead;
  return new Promise((resolve) => {
    reads.set(id, resolve);
    drawer.worker.postMessage({ read: id, box: box || null });  // the worker's canvas has the size
  });
}

// The picture as last handed to the canvas, RGBA bytes: the host's buffer, what the canvas
// shows or is about to.
function picture() {
  const bytes = shown.address ? Module.HEAPU8.slice(shown.address, shown.address + shown.width * shown.height * 4) :
    new Uint8Array(0);
  return { width: shown.width, height: shown.height, data: bytes };
}

// After the page has made window.Module, before the program starts.
export function installPageHooks() {
  const tone = Module.koralimbusTone;
  Module.koralimbusTone = (hz) => {
    keep(tones, hz);
    tone(hz);
  };
  window.koralimbusPage = {
    keyCodes: keyCodes, tones: tones, audio: audio, pause: pause, settings: settings, picture: picture,
    canvasPixels: canvasPixels, given: given,
    get drawnBy() { return drawing.drawer && drawing.drawer.live ? 'worker' : 'page'; },
  };
}
