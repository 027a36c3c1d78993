// end.mjs -- the end of a run: a note over the screen with what ended it, the score, the level
// reached and the exit code, and "Play again", which loads the page anew.
import { showHint, showPause } from './away.mjs';
import { showAwaits } from './awaits.mjs';
import { ended, endedHow, endedText, status } from './elements.mjs';
import { dropPoster } from './picture.mjs';
import { tone } from './speaker.mjs';
import { run } from './state.mjs';
import { touchShown } from './touch.mjs';

export function playAgain() { window.location.reload(); }

// The program's end (koralimbusEnded): its exit code, what stopped it if it failed, and how far
// the player got (level 0: the run ended before the first level).
export function programEnded(code, message, score, level) {
  run.running = false;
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

// The program could not go on (emscripten's onAbort), or could not be loaded at all.
export function programFailed(what) {
  run.running = false;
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
}

export function startEnd() {
  document.getElementById('again').addEventListener('click', playAgain);
}
