// page.mjs -- the page's half of the web host, put together: window.Module, which the program's
// script (koralimbus.js) reads, with the calls the host makes into the page, and the page's
// listeners. main.mjs starts it, then the touch controls, game controllers and the program.
import { showHint, startAway } from './away.mjs';
import { awaiting, showAwaits } from './awaits.mjs';
import { showSettings, startButtons } from './buttons.mjs';
import { startDownload } from './download.mjs';
import { canvas, status } from './elements.mjs';
import { programEnded, programFailed, startEnd } from './end.mjs';
import { startKeys } from './keys.mjs';
import { present } from './picture.mjs';
import { startSpeaker, tone } from './speaker.mjs';
import { paused, run } from './state.mjs';

export function startPage() {
  startSpeaker();
  startButtons();
  startDownload();
  startAway();
  startKeys();
  startEnd();
  window.Module = {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: () => {
      run.running = true;
      status.textContent = 'Running';
      showAwaits(awaiting.what);
    },
    onAbort: programFailed,
    koralimbusPresent: present,
    koralimbusTone: tone,
    koralimbusEnded: programEnded,
    koralimbusPaused: paused,
    koralimbusAwaits: showAwaits,
  };
  showSettings();
  showHint();
}
