// page.js -- the page's half of the web host: canvas, key events, speaker, focus hint, the pause
// while away, the end of a run.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const hint = document.getElementById('hint');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const status = document.getElementById('status');
  const muteButton = document.getElementById('mute');

  // Keys go to the game as the page names them (KeyboardEvent.key and .code), written into the
  // game's memory; the game's keyboard turns them into its codes. Alt and Meta keys stay with
  // the browser.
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
    audio.gain.gain.setValueAtTime(audio.hz > 0 && !audio.muted && !document.hidden && !paused() ? kVolume : 0, t);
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
  canvas.addEventListener('pointerdown', () => { startAudio(); canvas.focus(); setAway(false); });

  // Away from the page (another tab or window has the focus, or the page is hidden) the game is
  // held, so that no level is lost unseen: the host asks koralimbusPaused in every wait and leaves
  // the time away out of the game's clocks. The note is the page's own, never drawn on the canvas.
  // On by default; the button switches it.
  const pausedNote = document.getElementById('paused');
  const pauseButton = document.getElementById('pause');
  const pause = { enabled: true, away: false };
  function paused() { return running && pause.enabled && pause.away; }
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
  pauseButton.addEventListener('click', () => {
    pause.enabled = !pause.enabled;
    pauseButton.textContent = pause.enabled ? 'Pause when away: on' : 'Pause when away: off';
    pauseButton.setAttribute('aria-pressed', String(pause.enabled));
    showPause();
    canvas.focus();
  });

  let running = false;
  window.addEventListener('keydown', (e) => {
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

  function programEnded(code, message) {
    running = false;
    showPause();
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
      showPause();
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
    koralimbusPaused: paused,
  };
  // For the page's test: the key table, what the speaker was asked to do, the pause.
  window.koralimbusPage = { keyCodes: keyCodes, tones: tones, audio: audio, pause: pause };
  showHint();
})();
