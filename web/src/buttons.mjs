// buttons.mjs -- the page's buttons under the screen: sound, the pause when away and the touch
// controls, each saying what it is set to and kept among the settings, and full screen.
import { showPause } from './away.mjs';
import { awaiting, showAwaits } from './awaits.mjs';
import { canvas, focusCanvas, muteButton, pauseButton, touchButton } from './elements.mjs';
import { saveSettings, settings } from './settings.mjs';
import { applyTone, audio } from './speaker.mjs';
import { hasTouch, touchShown } from './touch.mjs';

function showSwitch(button, label, on) {
  button.textContent = `${label}: ${on ? 'on' : 'off'}`;
  button.setAttribute('aria-pressed', String(on));
}

// The page as the settings say: the buttons, the speaker, the touch controls and the notes.
export function showSettings() {
  audio.muted = settings.muted;
  showSwitch(muteButton, 'Sound', !settings.muted);
  muteButton.setAttribute('aria-pressed', String(settings.muted));
  showSwitch(pauseButton, 'Pause when away', settings.pauseAway);
  showSwitch(touchButton, 'Touch controls', touchShown());
  document.body.classList.toggle('touch', touchShown());
  applyTone();
  showPause();
  showAwaits(awaiting.what);  // "press" or "tap"
}

function onButton(button, change) {
  button.addEventListener('click', () => {
    change();
    saveSettings();
    showSettings();
    focusCanvas();
  });
}

export function startButtons() {
  onButton(muteButton, () => { settings.muted = !settings.muted; });
  onButton(pauseButton, () => { settings.pauseAway = !settings.pauseAway; });
  onButton(touchButton, () => { settings.touch = !touchShown(); });
  touchButton.hidden = !hasTouch && settings.touch !== true;

  // Full screen shows the stage alone, touch controls and all; the browser keeps Esc for leaving it.
  const full = document.getElementById('full');
  if (!document.fullscreenEnabled) full.hidden = true;
  full.addEventListener('click', () => {
    document.getElementById('stage').requestFullscreen().then(() => canvas.focus(), () => {});
  });
}
