// page.js -- the page's half of the web host: loading the program, canvas, keys, touch controls,
// game controllers, speaker, kept settings, focus hint, the pause while away, the picture
// download, the end of a run.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const hint = document.getElementById('hint');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const endedHow = document.getElementById('ended-how');
  const status = document.getElementById('status');
  const waiting = document.getElementById('waiting');
  const muteButton = document.getElementById('mute');
  const pauseButton = document.getElementById('pause');
  const touchButton = document.getElementById('touch');
  let running = false;

  // ---- Settings kept in the browser: they outlive a reload and "Play again" ----
  // A value that cannot be read gives the defaults and one warning; the unreadable text is kept
  // beside, under the key with ".bad", and never thrown away.
  const kSettings = 'koralimbus.settings';
  const defaults = { muted: false, pauseAway: true, touch: null };  // touch null: as the device
  function loadSettings() {
    const s = { ...defaults };
    let text = null;
    try {
      text = window.localStorage.getItem(kSettings);
    } catch {
      return s;  // no storage here (blocked, or a private window): the defaults, kept nowhere
    }
    if (text === null) return s;
    let kept;
    try {
      kept = JSON.parse(text);
      if (kept === null || typeof kept !== 'object' || Array.isArray(kept)) throw new Error('not a set of settings');
    } catch (e) {
      console.warn(`koralimbus: the kept settings cannot be read (${e.message}); the defaults are used, and the old text is kept as ${kSettings}.bad`);
      try {
        window.localStorage.setItem(kSettings + '.bad', text);
        window.localStorage.removeItem(kSettings);
      } catch { /* left where it is */ }
      return s;
    }
    if (typeof kept.muted === 'boolean') s.muted = kept.muted;
    if (typeof kept.pauseAway === 'boolean') s.pauseAway = kept.pauseAway;
    if (typeof kept.touch === 'boolean') s.touch = kept.touch;
    return s;
  }
  const settings = loadSettings();
  function saveSettings() {
    try {
      window.localStorage.setItem(kSettings, JSON.stringify(settings));
    } catch (e) {
      console.warn(`koralimbus: the settings cannot be kept in this browser: ${e.message}`);
    }
  }

  // ---- Keys ----
  // Keys go to the game as the page names them (KeyboardEvent.key and .code), written into the
  // game's memory; the game's keyboard turns them into its codes. Alt and Meta keys stay with
  // the browser. Touch controls and game controllers give the same named keys.
  const utf8 = new TextEncoder();
  function putKey(e) {
    const bytes = utf8.encode(e.key + '\0' + (e.code || '') + '\0');
    if (bytes.length > 64) return false;
    Module.HEAPU8.set(bytes, Module._koralimbus_key_text());
    return true;
  }
  function sendKey(e) { return putKey(e) && Module._koralimbus_key(e.ctrlKey ? 1 : 0) !== 0; }
  // What a keydown gives the game: {ch}, {scan}, {brk} or null for a key it never sees (for the
  // page's test).
  function keyCodes(e) {
    if (e.altKey || e.metaKey || !putKey(e)) return null;
    const c = Module._koralimbus_key_code(e.ctrlKey ? 1 : 0);
    if (c < 0) return null;
    if (c === 512) return { brk: true };
    return c >= 256 ? { scan: c - 256 } : { ch: c };
  }
  // A key from the touch controls or a game controller: KeyboardEvent's names for it.
  const kCodeOfKey = { ' ': 'Space' };
  const given = [];  // every key the controls gave, newest last (the last 512 to 1024 kept)
  function pressKey(key) {
    given.push(key);
    if (given.length > 1024) given.splice(0, given.length - 512);
    startAudio();
    setAway(false);
    if (document.activeElement !== canvas) canvas.focus({ preventScroll: true });
    if (!ended.hidden) {
      if (key === 'Enter') playAgain();  // the end note's own key
      return;
    }
    if (running) sendKey({ key: key, code: kCodeOfKey[key] || key, ctrlKey: false });
  }

  // ---- The speaker: one square-wave oscillator, gated by a gain ----
  // Browsers allow sound only after the player's first key or click, so it is built then and
  // picks up the tone already sounding.
  const audio = { ctx: null, osc: null, gain: null, hz: 0, muted: settings.muted };
  const kVolume = 0.06;
  function startAudio() {
    if (audio.ctx) {
      if (audio.ctx.state === 'suspended') audio.ctx.resume();
      return;
    }
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    audio.ctx = new Ctx();
    audio.osc = audio.ctx.createOscillator();
    audio.osc.type = 'square';
    audio.gain = audio.ctx.createGain();
    audio.gain.gain.value = 0;
    audio.osc.connect(audio.gain).connect(audio.ctx.destination);
    audio.osc.start();
    applyTone();
  }
  function applyTone() {
    if (!audio.ctx) return;
    const t = audio.ctx.currentTime;
    if (audio.hz > 0) audio.osc.frequency.setValueAtTime(audio.hz, t);
    // A hidden tab runs its timers about once a second, which would stretch a frame's short
    // beep into a long one: stay silent while hidden.
    audio.gain.gain.setValueAtTime(audio.hz > 0 && !audio.muted && !document.hidden && !paused() ? kVolume : 0, t);
  }
  document.addEventListener('visibilitychange', applyTone);
  const tones = [];  // every tone the game asked for, newest last (the last 512 to 1024 kept)
  function tone(hz) {
    tones.push(hz);
    if (tones.length > 1024) tones.splice(0, tones.length - 512);  // now and then, not every frame
    if (hz === audio.hz) return;  // the frame's NoSound when all is silent already: nothing to change
    audio.hz = hz;
    applyTone();
  }

  // ---- The page's buttons ----
  // Each one says what it is set to; the settings among them are kept.
  function showSwitch(button, label, on) {
    button.textContent = `${label}: ${on ? 'on' : 'off'}`;
    button.setAttribute('aria-pressed', String(on));
  }
  function showSettings() {
    audio.muted = settings.muted;
    showSwitch(muteButton, 'Sound', !settings.muted);
    muteButton.setAttribute('aria-pressed', String(settings.muted));
    showSwitch(pauseButton, 'Pause when away', settings.pauseAway);
    showSwitch(touchButton, 'Touch controls', touchShown());
    document.body.classList.toggle('touch', touchShown());
    applyTone();
    showPause();
    showAwaits(awaits);  // "press" or "tap"
  }
  function onButton(button, change) {
    button.addEventListener('click', () => {
      change();
      saveSettings();
      showSettings();
      canvas.focus({ preventScroll: true });
    });
  }
  onButton(muteButton, () => { settings.muted = !settings.muted; });
  onButton(pauseButton, () => { settings.pauseAway = !settings.pauseAway; });
  onButton(touchButton, () => { settings.touch = !touchShown(); });

  // Full screen shows the stage alone, touch controls and all; the browser keeps Esc for leaving it.
  const full = document.getElementById('full');
  if (!document.fullscreenEnabled) full.hidden = true;
  full.addEventListener('click', () => {
    document.getElementById('stage').requestFullscreen().then(() => canvas.focus(), () => {});
  });

  // ---- The picture: the canvas takes the mode's size, CSS scales it ----
  // The host paints the boxes that changed into its buffer, in the program's memory, and hands
  // them over here; only those are copied and put (in play the actors move over a backdrop that
  // stays). Where the browser can, a worker draws them on a canvas of its own (an OffscreenCanvas
  // laid over the page's), so that putting the picture and the page's rendering of it take
  // nothing from the thread the game runs on. Starting a worker and handing it a canvas take
  // longer than the program takes to its first picture, and the worker cannot start its work
  // before the page is idle: the first pictures are drawn here, through an ImageData that looks
  // at the host's buffer in place, and once the first is up the worker is started; when it is
  // ready it is sent the whole picture, and its canvas is shown once it shows that picture.
  // The boxes are copied into a buffer the worker reads. Where the page may share memory
  // (cross-origin isolated), that buffer and a few counters are shared with the worker, and no
  // message goes either way for a picture: the page counts a picture up and the worker, waiting
  // on that count, draws it, then counts it shown once the browser has shown it. Elsewhere the
  // buffer is handed over and back with a message each way. Until the worker has shown a picture
  // the host paints no other (koralimbusWantsPicture), so that no more pictures are painted and
  // copied than the browser shows; the next one is painted in the program's next wait, never in
  // between, where it could make that wait end late.
  const shown = { width: canvas.width, height: canvas.height, address: 0 };  // address 0: none yet
  // The shared counters: the last picture sent, the last shown, the picture's width and height,
  // the number of its boxes that changed, and those boxes (x, y, width, height each). A picture
  // with more boxes is sent as the one box around them.
  const kSent = 0, kShown = 1, kWidth = 2, kHeight = 3, kBoxes = 4, kBox = 5, kMaxBoxes = 32;
  const kCounters = kBox + 4 * kMaxBoxes;
  // Copies boxes (x, y, width, height each) of a picture `width` pixels wide from one buffer of
  // RGBA bytes to another laid out alike, each from its own offset; a box as wide as the picture
  // goes in one piece. The page and its worker both use it.
  function copyBoxes(from, fromAt, to, toAt, width, boxes) {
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
  function canvasWorker() {
    const kSent = 0, kShown = 1, kWidth = 2, kHeight = 3, kBoxes = 4, kBox = 5;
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
      if (m.read) {  // the page's test reads what the canvas shows
        const c = context.canvas, [x, y, w, h] = m.box || [0, 0, c.width, c.height];
        const data = w > 0 && h > 0 ? context.getImageData(x, y, w, h).data : new Uint8ClampedArray(0);
        self.postMessage({ read: m.read, width: c.width, height: c.height, data: data }, [data.buffer]);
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
  }
  // The worker's canvas lies over the page's, hidden until it shows the picture; clicks and the
  // focus stay with the page's canvas below.
  function startCanvasWorker() {
    if (typeof canvas.transferControlToOffscreen !== 'function' || typeof Worker !== 'function') return null;
    try {
      const surface = document.createElement('canvas');
      surface.className = 'surface';
      surface.hidden = true;
      surface.setAttribute('aria-hidden', 'true');
      surface.width = shown.width;
      surface.height = shown.height;
      const code = URL.createObjectURL(new Blob([`const copyBoxes = ${copyBoxes};\n(${canvasWorker})();`],
        { type: 'text/javascript' }));
      const worker = new Worker(code);
      const offscreen = surface.transferControlToOffscreen();
      canvas.after(surface);
      worker.postMessage({ canvas: offscreen }, [offscreen]);
      const shared = self.crossOriginIsolated === true && typeof Atomics.waitAsync === 'function';
      const counters = shared ? new Int32Array(new SharedArrayBuffer(4 * kCounters)) : null;
      if (counters) worker.postMessage({ counters: counters });
      // rows: this side's buffer (a handed-over one is away while busy); busy: handed over and
      // not back yet; pictures: pictures sent; ready: the worker draws the pictures; live: its
      // canvas is shown.
      const drawer = { worker: worker, counters: counters, rows: null, busy: false, pictures: 0, ready: false,
                       live: false, surface: surface };
      worker.onmessage = (e) => fromWorker(drawer, e.data);
      worker.onerror = (e) => console.warn(`koralimbus: the picture's worker failed: ${e.message}`);
      return drawer;
    } catch (e) {
      console.warn(`koralimbus: the picture is drawn without a worker (${e.message})`);
      return null;
    }
  }
  let drawer = null;  // started after the first picture
  // The boxes around `boxes`, as one.
  function around(boxes) {
    let left = Infinity, top = Infinity, right = 0, bottom = 0;
    for (let i = 0; i < boxes.length; i += 4) {
      left = Math.min(left, boxes[i]);
      top = Math.min(top, boxes[i + 1]);
      right = Math.max(right, boxes[i] + boxes[i + 2]);
      bottom = Math.max(bottom, boxes[i + 1] + boxes[i + 3]);
    }
    return [left, top, right - left, bottom - top];
  }
  // The rows' buffer is laid out as the picture; only the boxes that changed are copied into it,
  // and the worker takes only those from it into the picture it keeps.
  function sendBoxes(boxes) {
    const width = shown.width, height = shown.height, size = width * height * 4, counters = drawer.counters;
    if (boxes.length > 4 * kMaxBoxes) boxes = around(boxes);
    let rows = drawer.rows, fresh = false;
    if (!rows || rows.byteLength !== size) {
      rows = counters ? new SharedArrayBuffer(size) : new ArrayBuffer(size);
      fresh = true;
    }
    // The program's memory as it is now: a grown memory is a new buffer.
    copyBoxes(Module.HEAPU8, shown.address, new Uint8Array(rows), 0, width, boxes);
    const picture = ++drawer.pictures;
    if (counters && !fresh) {
      counters[kWidth] = width;
      counters[kHeight] = height;
      counters[kBoxes] = boxes.length / 4;
      counters.set(boxes, kBox);
      Atomics.store(counters, kSent, picture);
      Atomics.notify(counters, kSent);
      return;
    }
    const message = { width: width, height: height, boxes: Int32Array.from(boxes), rows: rows, picture: picture };
    if (counters) {
      drawer.rows = rows;
      drawer.worker.postMessage(message);
    } else {
      drawer.rows = null;
      drawer.busy = true;
      drawer.worker.postMessage(message, [rows]);
    }
  }
  const reads = new Map();  // the page's test's reads of the canvas, by id
  function fromWorker(d, m) {
    if (m.read) {
      reads.get(m.read)(m);
      reads.delete(m.read);
      return;
    }
    if (m.ready) {
      // The program's buffer holds the last picture presented while the program runs (it paints
      // only in its waits, when this runs); after the run the page's canvas keeps the last one.
      if (!running || !shown.address) return;
      d.ready = true;
      sendBoxes([0, 0, shown.width, shown.height]);
      return;
    }
    if (m.rows) {
      d.rows = m.rows;
      d.busy = false;
    }
    if (!d.live) {
      d.live = true;
      d.surface.hidden = false;
    }
  }
  // Whether the host may paint a picture now; a picture it was refused is asked for again
  // after the program has ended, when no wait of its own will.
  let refused = false;
  function wantsPicture() {
    const free = !drawer || !drawer.ready ||
      (drawer.counters ? Atomics.load(drawer.counters, kShown) === drawer.pictures : !drawer.busy);
    refused = !free;
    return free;
  }
  function showRefused() {
    if (!refused || typeof Module._koralimbus_show !== 'function') return;
    if (wantsPicture()) Module._koralimbus_show(); else setTimeout(showRefused, 10);
  }
  let image = null, ctx2d = null, workerStarted = false;
  function present(buffer, address, width, height, boxesAt, count) {
    shown.width = width;
    shown.height = height;
    shown.address = address;
    const boxes = new Int32Array(buffer, boxesAt, 4 * count);  // the program's, until it goes on
    if (drawer && drawer.ready) {
      sendBoxes(boxes);
      return;
    }
    if (!workerStarted) {
      workerStarted = true;
      setTimeout(() => { drawer = startCanvasWorker(); }, 0);  // once the program waits
    }
    if (!ctx2d) ctx2d = canvas.getContext('2d', { alpha: false });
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
      ctx2d.putImageData(image, 0, 0, boxes[i], boxes[i + 1], boxes[i + 2], boxes[i + 3]);
    }
    pictureShown(performance.now());
  }
  // Until the program draws, the poster is on the canvas (index.html): the program's first
  // picture, written at build time by the same program, so that the title is up while the
  // program loads; the program's own first picture is the same pixels. A program that cannot
  // start leaves the canvas black, so that it does not look like a game about to begin.
  function dropPoster() {
    if (firstShown) return;
    if (!ctx2d) ctx2d = canvas.getContext('2d', { alpha: false });
    ctx2d.fillStyle = '#000';
    ctx2d.fillRect(0, 0, canvas.width, canvas.height);
  }
  // When the first picture reached the canvas, for tools/perf/page.mjs.
  let firstShown = false;
  function pictureShown(at) {
    if (firstShown) return;
    firstShown = true;
    performance.mark('koralimbus-first-picture', { startTime: Math.max(0, at) });
  }
  // For the page's test: what the canvas shows in a box (x, y, width, height; all of it without),
  // as { width, height (the canvas's), data (RGBA bytes of the box) }.
  let lastRead = 0;
  function canvasPixels(box) {
    if (!drawer || !drawer.live) {
      if (!ctx2d) return Promise.resolve({ width: canvas.width, height: canvas.height, data: new Uint8ClampedArray(0) });
      const [x, y, w, h] = box || [0, 0, canvas.width, canvas.height];
      const data = w > 0 && h > 0 ? ctx2d.getImageData(x, y, w, h).data : new Uint8ClampedArray(0);
      return Promise.resolve({ width: canvas.width, height: canvas.height, data: data });
    }
    const id = ++lastRead;
    return new Promise((resolve) => {
      reads.set(id, resolve);
      drawer.worker.postMessage({ read: id, box: box || null });  // the worker's canvas has the size
    });
  }
  // For the page's test: the picture as last handed to the canvas, RGBA bytes.
  function picture() {
    const bytes = shown.address ? Module.HEAPU8.slice(shown.address, shown.address + shown.width * shown.height * 4) :
      new Uint8Array(0);  // the host's buffer: what the canvas shows, or is about to
    return { width: shown.width, height: shown.height, data: bytes };
  }

  // F12 and the button save the picture as the monitor showed it (4:3) as a PNG download.
  function pictureName() {
    const t = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `koralimbus-${t.getFullYear()}${two(t.getMonth() + 1)}${two(t.getDate())}-` +
      `${two(t.getHours())}${two(t.getMinutes())}${two(t.getSeconds())}.png`;
  }
  function savePicture() {
    if (!window.Module || typeof Module._koralimbus_picture !== 'function' || !Module.calledRun) return;
    const at = Module._koralimbus_picture() >> 2;
    const width = Module.HEAP32[at], height = Module.HEAP32[at + 1], pixels = Module.HEAPU32[at + 2];
    if (width <= 0 || height <= 0 || pixels === 0) return;
    const picture = document.createElement('canvas');
    picture.width = width;
    picture.height = height;
    picture.getContext('2d').putImageData(
      new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, width * height * 4), width, height), 0, 0);
    picture.toBlob((png) => {
      if (!png) {
        console.warn('koralimbus: the browser could not make the picture');
        return;
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(png);
      link.download = pictureName();
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, 'image/png');
  }
  document.getElementById('picture').addEventListener('click', () => {
    savePicture();
    canvas.focus({ preventScroll: true });
  });

  // ---- Focus: the canvas takes the keys; until it has them a hint says how to give them ----
  function showHint() { hint.hidden = document.activeElement === canvas || !ended.hidden; }
  canvas.addEventListener('focus', showHint);
  canvas.addEventListener('blur', showHint);
  canvas.addEventListener('pointerdown', () => { startAudio(); canvas.focus(); setAway(false); });

  // ---- Away from the page the game is held ----
  // Another tab or window has the focus, or the page is hidden: so that no level is lost unseen,
  // the host asks koralimbusPaused in every wait and leaves the time away out of the game's
  // clocks. The note is the page's own, never drawn on the canvas.
  const pausedNote = document.getElementById('paused');
  const pause = { away: false, get enabled() { return settings.pauseAway; } };
  function paused() { return running && settings.pauseAway && pause.away; }
  function showPause() {
    pausedNote.hidden = !paused();
    applyTone();
  }
  function setAway(away) {
    pause.away = away;
    showPause();
  }
  window.addEventListener('blur', () => setAway(true));
  window.addEventListener('focus', () => setAway(false));
  document.addEventListener('visibilitychange', () => { if (document.hidden) setAway(true); });

  // ---- What the program waits for: the page says so ----
  let awaits = '';
  function showAwaits(what) {
    awaits = what;
    const tap = touchShown() ? 'tap Enter' : 'press Enter';
    waiting.textContent = what === 'enter' ? `The game waits for Enter: ${tap}` :
      what === 'key' ? `The game waits for a key: ${touchShown() ? 'tap Enter' : 'press any key'}` : '';
    waiting.hidden = what === '' || !running;
  }

  window.addEventListener('keydown', (e) => {
    if (e.key === 'F12' && !e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey) {
      e.preventDefault();
      if (!e.repeat) savePicture();
      return;
    }
    if (!ended.hidden) return;  // the run is over: keys belong to the page again
    if (e.isComposing) return;
    // Enter or Space on a focused button presses the button rather than playing.
    if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
    if (document.activeElement !== canvas) canvas.focus();
    startAudio();
    if (!running || e.altKey || e.metaKey) return;
    // A key the game takes never scrolls the page or reaches a browser shortcut.
    if (sendKey(e)) e.preventDefault();
  });

  // ---- Touch controls: a direction pad, fire, Enter and Esc ----
  // Shown on touch devices (or when switched on). A finger on the pad gives an arrow when it
  // goes down and again whenever it slides into another direction, as a key pressed anew; near
  // the middle it gives none. The buttons give their key when touched.
  const hasTouch = navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches;
  function touchShown() { return settings.touch === null ? hasTouch : settings.touch; }
  touchButton.hidden = !hasTouch && settings.touch !== true;
  const pad = document.getElementById('pad');
  const padState = new Map();  // pointer id -> direction it gave last
  function padDirection(e) {
    const r = pad.getBoundingClientRect();
    const x = e.clientX - (r.left + r.width / 2), y = e.clientY - (r.top + r.height / 2);
    if (Math.hypot(x, y) < r.width / 6) return '';  // the middle: no direction
    if (Math.abs(x) >= Math.abs(y)) return x < 0 ? 'ArrowLeft' : 'ArrowRight';
    return y < 0 ? 'ArrowUp' : 'ArrowDown';
  }
  function padMove(e) {
    if (!padState.has(e.pointerId)) return;
    e.preventDefault();
    const direction = padDirection(e);
    if (direction === padState.get(e.pointerId)) return;
    padState.set(e.pointerId, direction);
    pad.dataset.direction = direction;
    if (direction) pressKey(direction);
  }
  pad.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    pad.setPointerCapture(e.pointerId);
    padState.set(e.pointerId, null);
    padMove(e);
  });
  pad.addEventListener('pointermove', padMove);
  const padUp = (e) => {
    padState.delete(e.pointerId);
    if (padState.size === 0) pad.dataset.direction = '';
  };
  pad.addEventListener('pointerup', padUp);
  pad.addEventListener('pointercancel', padUp);
  for (const button of document.querySelectorAll('#buttons [data-key]')) {
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      pressKey(button.dataset.key);
    });
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }
  pad.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- Game controllers (the Gamepad API), mapped as in the window ----
  // The d-pad and the left stick give the arrows, one press each time the direction changes
  // (the stick past a dead zone, along its larger axis); A fires (Space), Start is Enter, Back
  // is Esc. Buttons are read only on controllers the browser maps to the standard layout; on
  // others only the stick's two axes are sure.
  const kDeadZone = 8000 / 32767;  // the window's default dead zone, a quarter of the way out
  const kButtons = [[0, ' '], [9, 'Enter'], [8, 'Escape']];
  const kPad = [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight']];
  const controllers = new Map();  // index -> { direction, down: Set of buttons held }
  function pressed(pad, i) { return !!(pad.buttons[i] && pad.buttons[i].pressed); }
  function controllerDirection(pad, was) {
    const standard = pad.mapping === 'standard';
    const held = standard ? kPad.filter(([i]) => pressed(pad, i)).map(([, key]) => key) : [];
    if (held.length) return held.includes(was) ? was : held[0];
    const x = pad.axes[0] || 0, y = pad.axes[1] || 0;
    if (Math.max(Math.abs(x), Math.abs(y)) < kDeadZone) return '';
    if (Math.abs(x) === Math.abs(y) && was) return was;
    if (Math.abs(x) > Math.abs(y)) return x < 0 ? 'ArrowLeft' : 'ArrowRight';
    return y < 0 ? 'ArrowUp' : 'ArrowDown';
  }
  function readControllers() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of pads) {
      if (!pad || !pad.connected) continue;
      const state = controllers.get(pad.index) || { direction: '', down: new Set() };
      controllers.set(pad.index, state);
      const direction = controllerDirection(pad, state.direction);
      if (direction !== state.direction) {
        state.direction = direction;
        if (direction) pressKey(direction);
      }
      if (pad.mapping !== 'standard') continue;
      for (const [i, key] of kButtons) {
        const down = pressed(pad, i);
        if (down && !state.down.has(i)) pressKey(key);
        if (down) state.down.add(i); else state.down.delete(i);
      }
    }
  }
  let polling = false;
  function pollControllers() {
    if (controllers.size === 0) {
      polling = false;
      return;
    }
    readControllers();
    window.requestAnimationFrame(pollControllers);
  }
  window.addEventListener('gamepadconnected', (e) => {
    controllers.set(e.gamepad.index, { direction: '', down: new Set() });
    // What is held as it connects counts as held already: no press.
    const state = controllers.get(e.gamepad.index);
    state.direction = controllerDirection(e.gamepad, '');
    for (const [i] of kButtons) if (pressed(e.gamepad, i)) state.down.add(i);
    if (!polling) {
      polling = true;
      window.requestAnimationFrame(pollControllers);
    }
  });
  window.addEventListener('gamepaddisconnected', (e) => controllers.delete(e.gamepad.index));

  // ---- The end of a run ----
  function playAgain() { window.location.reload(); }
  function programEnded(code, message, score, level) {
    running = false;
    setTimeout(showRefused, 10);  // after main has returned: the last picture, if it was refused
    showPause();
    showAwaits('');
    tone(0);
    let what;
    if (message) what = `The game stopped: ${message}.`;
    else if (code === 0) what = 'You won all twelve levels!';
    else if (code === 255) what = 'The game was stopped (Ctrl-Break).';
    else if (level > 0) what = `The game ended on level ${level}.`;  // Esc and a lost level alike
    else what = 'The game has ended.';
    endedText.textContent = `${what} Score: ${score}. (exit code ${code})`;
    endedHow.textContent = touchShown() ? 'Tap Play again or Enter for a new game.' :
      'Press Enter or Play again for a new game.';
    ended.hidden = false;
    status.textContent = 'Ended with exit code ' + code;
    document.body.dataset.exitCode = String(code);
    document.body.dataset.score = String(score);
    document.body.dataset.level = String(level);
    showHint();
    document.getElementById('again').focus();
  }
  document.getElementById('again').addEventListener('click', playAgain);

  window.Module = {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: () => {
      running = true;
      status.textContent = 'Running';
      showAwaits(awaits);
    },
    onAbort: (what) => {
      running = false;
      dropPoster();
      showPause();
      showAwaits('');
      tone(0);
      endedText.textContent = 'The game stopped: ' + what;
      endedHow.textContent = '';
      ended.hidden = false;
      status.textContent = 'Stopped';
      document.body.dataset.exitCode = 'abort';
      showHint();
    },
    koralimbusPresent: present,
    koralimbusTone: tone,
    koralimbusEnded: programEnded,
    koralimbusPaused: paused,
    koralimbusWantsPicture: wantsPicture,
    koralimbusAwaits: showAwaits,
  };
  // For the page's tests: the key table, what the speaker was asked to do, the pause, settings,
  // the canvas, the keys the touch controls and game controllers gave.
  window.koralimbusPage = {
    keyCodes: keyCodes, tones: tones, audio: audio, pause: pause, settings: settings, picture: picture,
    canvasPixels: canvasPixels, given: given,
    get drawnBy() { return drawer && drawer.live ? 'worker' : 'page'; },
  };
  showSettings();
  showHint();

  // ---- The program ----
  // koralimbus.js, the program's own script, follows this one in index.html and takes its wasm
  // compiled from here (instantiateWasm). Served, koralimbus.wasm compiles while it downloads,
  // from index.html's head on (koralimbusCompiling); if that fails (a server that does not call
  // it application/wasm, say) it is fetched again and compiled whole. Opened from disk, where
  // the browser fetches no file but runs scripts, the same wasm comes as text inside
  // koralimbus-wasm.js, which hands it over (koralimbusWasm).
  function fetchAndCompile() {
    return fetch('koralimbus.wasm', { credentials: 'same-origin' })
      .then((r) => {
        if (!r.ok) throw new Error(`koralimbus.wasm: ${r.status} ${r.statusText}`);
        return r.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes));
  }
  function fromScript() {
    return new Promise((resolve, reject) => {
      window.koralimbusWasm = (base64) => {
        const text = atob(base64);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
        resolve(WebAssembly.compile(bytes));
      };
      const script = document.createElement('script');
      script.src = 'koralimbus-wasm.js';
      script.onerror = () => reject(new Error('koralimbus-wasm.js is missing'));
      document.head.appendChild(script);
    });
  }
  const compiled = window.location.protocol === 'file:' ? fromScript() :
    (window.koralimbusCompiling || Promise.reject(new Error('no streaming compile'))).catch(fetchAndCompile);
  Module.instantiateWasm = (imports, receive) => {
    compiled
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch((e) => Module.onAbort(`the program cannot be loaded: ${e.message}`));
    return {};
  };
})();
