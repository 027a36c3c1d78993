// keys.mjs -- keys go to the game as the page names them (KeyboardEvent.key and .code), written
// into the game's memory; the game's keyboard turns them into its codes. Alt and Meta keys stay
// with the browser. Touch controls and game controllers give the same named keys (pressKey).
import { setAway } from './away.mjs';
import { savePicture } from './download.mjs';
import { canvas, ended, focusCanvas } from './elements.mjs';
import { playAgain } from './end.mjs';
import { startAudio } from './speaker.mjs';
import { run } from './state.mjs';

const utf8 = new TextEncoder();

// Writes the key's names where the program reads them (koralimbus_key_text): false for names
// too long for its buffer.
export function putKey(e) {
  const bytes = utf8.encode(e.key + '\0' + (e.code || '') + '\0');
  if (bytes.length > 64) return false;
  Module.HEAPU8.set(bytes, Module._koralimbus_key_text());
  return true;
}

// Gives the game the key, into its keyboard buffer at once; true when it takes it. A program
// waiting for a key goes on right away (the host's wait for one: koralimbusWaits.wake); in play
// the game reads its keys once a frame, as in the window.
function sendKey(e) {
  if (!putKey(e) || Module._koralimbus_key(e.ctrlKey ? 1 : 0) === 0) return false;
  const waits = Module.koralimbusWaits;
  if (waits && waits.wake) waits.wake();
  return true;
}

// A key from the touch controls or a game controller, by KeyboardEvent's name for it.
const kCodeOfKey = { ' ': 'Space' };
export function pressKey(key) {
  startAudio();
  setAway(false);
  if (document.activeElement !== canvas) focusCanvas();
  if (!ended.hidden) {
    if (key === 'Enter') playAgain();  // the end note's own key
    return;
  }
  if (run.running) sendKey({ key: key, code: kCodeOfKey[key] || key, ctrlKey: false });
}

export function startKeys() {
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
    if (!run.running || e.altKey || e.metaKey) return;
    // A key the game takes never scrolls the page or reaches a browser shortcut.
    if (sendKey(e)) e.preventDefault();
  });
}
