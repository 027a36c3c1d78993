// away.mjs -- the focus and the pause while away. The canvas takes the keys; until it has them
// a hint says how to give them. Away from the page (another tab or window has the focus, or the
// page is hidden) the game is held, so that no level is lost unseen: the host asks
// koralimbusPaused in every wait and leaves the time away out of the game's clocks. The note is
// the page's own, never drawn on the canvas.
import { canvas, ended, hint, pausedNote } from './elements.mjs';
import { applyTone, startAudio } from './speaker.mjs';
import { pause, paused } from './state.mjs';
import { touchShown } from './touch.mjs';

export function showHint() { hint.hidden = document.activeElement === canvas || !ended.hidden; }

// What the note and the pause buttons show now; the page is written only where that changes
// (each press of a key or a touch control asks, and a write would lay the page out again).
const holdButtons = document.querySelectorAll('.hold');
const shownPause = { text: '', hidden: true, held: null };

export function showPause() {
  const tap = touchShown() ? 'tap' : 'click';
  const text = pause.held ? `Paused: ${tap} Pause to go on` : `Paused while you are away: ${tap} here to go on`;
  const hidden = !paused();
  if (hidden !== shownPause.hidden) pausedNote.hidden = shownPause.hidden = hidden;
  if (text !== shownPause.text) pausedNote.textContent = shownPause.text = text;
  if (pause.held !== shownPause.held) {
    shownPause.held = pause.held;
    for (const button of holdButtons) {
      button.setAttribute('aria-pressed', String(pause.held));
      button.textContent = pause.held ? 'Go on' : 'Pause';
    }
  }
  applyTone();
}

// The player's own pause, on and off.
export function toggleHold() {
  pause.held = !pause.held;
  showPause();
}

export function setAway(away) {
  if (away === pause.away) return;
  pause.away = away;
  showPause();
}

export function startAway() {
  canvas.addEventListener('focus', showHint);
  canvas.addEventListener('blur', showHint);
  canvas.addEventListener('pointerdown', () => { startAudio(); canvas.focus(); setAway(false); });
  window.addEventListener('blur', () => setAway(true));
  window.addEventListener('focus', () => setAway(false));
  document.addEventListener('visibilitychange', () => { if (document.hidden) setAway(true); });
}
