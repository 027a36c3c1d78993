// touch.mjs -- the touch controls: a direction pad, fire, Enter and Esc. Shown on touch devices
// (or when switched on). A finger on the pad gives an arrow when it goes down and again whenever
// it slides into another direction, as a key pressed anew; near the middle it gives none. The
// buttons give their key when touched; Esc, which ends the game, only when touched twice within
// a few seconds (the first touch says so on the button), so that a thumb missing Enter ends
// nothing.
import { settings } from './settings.mjs';

// How long Esc's first touch waits for its second.
const kConfirmMs = 3000;

export const hasTouch = navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches;

export function touchShown() { return settings.touch === null ? hasTouch : settings.touch; }

// press(key): gives the game a key by KeyboardEvent's name for it (keys.mjs's pressKey).
// A key is given once a frame at most: the first touch at once, the same key again in the same
// frame not at all, so that a storm of taps costs the game one key a frame, not one a tap (the
// game reads no faster than that).
export function startTouch(pressNow) {
  const given = new Set();
  const press = (key) => {
    if (given.has(key)) return;
    if (given.size === 0) requestAnimationFrame(() => given.clear());
    given.add(key);
    pressNow(key);
  };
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
    if (direction) press(direction);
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
    const label = button.textContent;
    let armed = null;
    const disarm = () => {
      clearTimeout(armed);
      armed = null;
      button.classList.remove('armed');
      button.textContent = label;
    };
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if ('confirm' in button.dataset && !armed) {
        armed = setTimeout(disarm, kConfirmMs);
        button.classList.add('armed');
        button.textContent = `${label} again to end`;
        return;
      }
      if (armed) disarm();
      press(button.dataset.key);
    });
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }
  pad.addEventListener('contextmenu', (e) => e.preventDefault());
  // A touch on the controls is theirs alone: no tap gesture, no mouse events and no click after
  // it, each of which the browser would otherwise make and hand to the page, tap after tap.
  for (const area of [pad, document.getElementById('buttons')]) {
    area.addEventListener('touchstart', (e) => { if (e.target.closest('[data-key], #pad')) e.preventDefault(); }, { passive: false });
  }
}
