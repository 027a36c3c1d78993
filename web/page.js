// page.js -- the page's half of the web host: canvas, keys, speaker, focus hint, the end of a run.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const hint = document.getElementById('hint');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const status = document.getElementById('status');
  const muteButton = document.getElementById('mute');

  // Keys without a character reach the game as 0 and then their scan code, as on the PC.
  const SCAN = {
    ArrowUp: 72, ArrowLeft: 75, ArrowRight: 77, ArrowDown: 80,
    Home: 71, End: 79, PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  };
  // Tab is left to the page, so the keyboard can still reach the sound button.
  const CHAR = { Enter: 13, Escape: 27, Backspace: 8, ' ': 32, Spacebar: 32 };

  // Code page 437's upper half, bytes 0x80-0xFF, to turn typed characters into the game's bytes.
  const CP437_HIGH =
    '\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4\u00C5' +
    '\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00D6\u00DC\u00A2\u00A3\u00A5\u20A7\u0192' +
    '\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1\u00AA\u00BA\u00BF\u2310\u00AC\u00BD\u00BC\u00A1\u00AB\u00BB' +
    '\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255D\u255C\u255B\u2510' +
    '\u2514\u2534\u252C\u251C\u2500\u253C\u255E\u255F\u255A\u2554\u2569\u2566\u2560\u2550\u256C\u2567' +
    '\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256B\u256A\u2518\u250C\u2588\u2584\u258C\u2590\u2580' +
    '\u03B1\u00DF\u0393\u03C0\u03A3\u03C3\u00B5\u03C4\u03A6\u0398\u03A9\u03B4\u221E\u03C6\u03B5\u2229' +
    '\u2261\u00B1\u2265\u2264\u2320\u2321\u00F7\u2248\u00B0\u2219\u00B7\u221A\u207F\u00B2\u25A0\u00A0';

  // What a keydown gives the game: {ch}, {scan}, {brk} or null for a key it never sees.
  function keyCodes(e) {
    if (e.ctrlKey && (e.key === 'Pause' || e.key === 'Cancel' || e.code === 'Pause')) return { brk: true };
    if (e.altKey || e.metaKey) return null;
    if (Object.prototype.hasOwnProperty.call(SCAN, e.key)) return { scan: SCAN[e.key] };
    if (Object.prototype.hasOwnProperty.call(CHAR, e.key)) return { ch: CHAR[e.key] };
    if (e.ctrlKey || e.key.length !== 1) return null;
    const code = e.key.charCodeAt(0);
    if (code >= 33 && code < 127) return { ch: code };
    const high = CP437_HIGH.indexOf(e.key);
    return high >= 0 ? { ch: 0x80 + high } : null;
  }

  // The speaker: one square-wave oscillator, gated by a gain. Browsers allow sound only after the
  // player's first key or click, so it is built then and picks up the tone already sounding.
  const audio = { ctx: null, osc: null, gain: null, hz: 0, muted: false };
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
    audio.gain.gain.setValueAtTime(audio.hz > 0 && !audio.muted && !document.hidden ? kVolume : 0, t);
  }
  document.addEventListener('visibilitychange', applyTone);
  const tones = [];  // every tone the game asked for, newest last (a few hundred kept)
  function tone(hz) {
    audio.hz = hz;
    tones.push(hz);
    if (tones.length > 512) tones.splice(0, tones.length - 512);
    applyTone();
  }
  muteButton.addEventListener('click', () => {
    audio.muted = !audio.muted;
    muteButton.textContent = audio.muted ? 'Sound: off' : 'Sound: on';
    muteButton.setAttribute('aria-pressed', String(audio.muted));
    applyTone();
    canvas.focus();
  });

  // Full screen shows the stage alone; the browser keeps Esc for leaving it.
  const full = document.getElementById('full');
  if (!document.fullscreenEnabled) full.hidden = true;
  full.addEventListener('click', () => {
    document.getElementById('stage').requestFullscreen().then(() => canvas.focus(), () => {});
  });

  // The picture: the canvas takes the mode's size, CSS scales it.
  let image = null;
  const ctx2d = canvas.getContext('2d', { alpha: false });
  function present(bytes, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (!image || image.width !== width || image.height !== height) image = ctx2d.createImageData(width, height);
    image.data.set(bytes);
    ctx2d.putImageData(image, 0, 0);
  }

  // Focus: the canvas takes the keys; until it has them a hint says how to give them.
  function showHint() { hint.hidden = document.activeElement === canvas || !ended.hidden; }
  canvas.addEventListener('focus', showHint);
  canvas.addEventListener('blur', showHint);
  canvas.addEventListener('pointerdown', () => { startAudio(); canvas.focus(); });

  let running = false;
  window.addEventListener('keydown', (e) => {
    if (!ended.hidden) return;  // the run is over: keys belong to the page again
    if (e.isComposing) return;
    // Enter or Space on a focused button presses the button rather than playing.
    if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
    const codes = keyCodes(e);
    if (document.activeElement !== canvas) canvas.focus();
    startAudio();
    if (!codes) return;
    e.preventDefault();  // no scrolling on arrows or Space, no browser shortcut on F-keys
    if (!running) return;
    if (codes.brk) Module._koralimbus_break();
    else Module._koralimbus_key(codes.ch || 0, codes.scan || 0);
  });

  function programEnded(code, message) {
    running = false;
    tone(0);
    const how = code === 0 ? 'You won all twelve levels!' : 'The game has ended.';
    endedText.textContent = how + ' (exit code ' + code + ')' + (message ? ': ' + message : '');
    ended.hidden = false;
    status.textContent = 'Ended with exit code ' + code;
    document.body.dataset.exitCode = String(code);
    showHint();
    document.getElementById('again').focus();
  }
  document.getElementById('again').addEventListener('click', () => window.location.reload());

  window.Module = {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: () => { running = true; status.textContent = 'Running'; },
    onAbort: (what) => {
      running = false;
      tone(0);
      endedText.textContent = 'The game stopped: ' + what;
      ended.hidden = false;
      status.textContent = 'Stopped';
      document.body.dataset.exitCode = 'abort';
      showHint();
    },
    koralimbusPresent: present,
    koralimbusTone: tone,
    koralimbusEnded: programEnded,
  };
  // For the page's test: the key table and what the speaker was asked to do.
  window.koralimbusPage = { keyCodes: keyCodes, tones: tones, audio: audio };
  showHint();
})();
