// buttons.mjs -- the page's buttons under the screen: sound, the pause when away and the touch
// controls, each saying what it is set to and kept among the settings, and full screen.
import { showHint, showPause, toggleHold } from './away.mjs';
import { awaiting, showAwaits } from './awaits.mjs';
import { canvas, focusCanvas, hint, muteButton, pauseButton, touchButton } from './elements.mjs';
import { fitPicture } from './fit.mjs';
import { followSettings, saveSettings, settings } from './settings.mjs';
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
  showSwitch(exactButton, 'Pixel-exact', settings.pixelExact);
  document.body.classList.toggle('touch', touchShown());
  hint.textContent = touchShown() ? 'Tap to play' : 'Click here or press a key to play';
  fitPicture();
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

const exactButton = document.getElementById('exact');

export function startButtons() {
  followSettings(showSettings);
  onButton(exactButton, () => { settings.pixelExact = !settings.pixelExact; });
  onButton(muteButton, () => { settings.muted = !settings.muted; });
  onButton(pauseButton, () => { settings.pauseAway = !settings.pauseAway; });
  onButton(touchButton, () => { settings.touch = !touchShown(); });
  touchButton.hidden = !hasTouch && settings.touch !== true;
  for (const hold of document.querySelectorAll('.hold')) {
    hold.addEventListener('click', () => {
      toggleHold();
      focusCanvas();
      showHint();
    });
  }
  // On touch the settings sit behind one small button, over the stage while open.
  const more = document.getElementById('more');
  more.addEventListener('click', () => {
    const open = !document.body.classList.contains('settings-open');
    document.body.classList.toggle('settings-open', open);
    more.setAttribute('aria-expanded', String(open));
  });

  // Full screen shows the stage alone, touch controls and all; the browser keeps Esc for leaving it.
  const full = document.getElementById('full');
  if (!document.fullscreenEnabled) full.hidden = true;
  full.addEventListener('click', () => {
    document.getElementById('stage').requestFullscreen().then(() => canvas.focus(), () => {});
  });
}
