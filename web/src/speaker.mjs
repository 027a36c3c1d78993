// speaker.mjs -- the speaker: one square-wave oscillator, gated by a gain, playing the tone the
// game asks for (Sound, NoSound). Browsers allow sound only after the player's first key or
// click, so it is built then (startAudio) and picks up the tone already sounding.
import { settings } from './settings.mjs';
import { paused } from './state.mjs';

// muted: the page's "Sound" switch.
export const audio = { ctx: null, osc: null, gain: null, hz: 0, muted: settings.muted };
const kVolume = 0.06;

export function startAudio() {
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

// What the oscillator and the gain were set to last: each change is an event on the audio
// thread's timeline, so only a change is sent (a storm of taps asks again and again).
const set = { hz: -1, volume: -1 };

export function applyTone() {
  if (!audio.ctx) return;
  const t = audio.ctx.currentTime;
  if (audio.hz > 0 && audio.hz !== set.hz) {
    audio.osc.frequency.setValueAtTime(audio.hz, t);
    set.hz = audio.hz;
  }
  // A hidden tab runs its timers about once a second, which would stretch a frame's short
  // beep into a long one: stay silent while hidden.
  const volume = audio.hz > 0 && !audio.muted && !document.hidden && !paused() ? kVolume : 0;
  if (volume !== set.volume) {
    audio.gain.gain.setValueAtTime(volume, t);
    set.volume = volume;
  }
}

// The tone the game asks for, 0 for silence.
export function tone(hz) {
  if (hz === audio.hz) return;  // the frame's NoSound when all is silent already: nothing to change
  audio.hz = hz;
  applyTone();
}

export function startSpeaker() {
  document.addEventListener('visibilitychange', applyTone);
}
