// settings.mjs -- the settings kept in the browser: they outlive a reload and "Play again".
// A value that cannot be read gives the defaults and one warning; the unreadable text is kept
// beside, under the key with ".bad", and never thrown away.
const kSettings = 'koralimbus.settings';
// touch null: as the device; pixelExact: the picture at a whole number of the screen's pixels
// for each of the game's (smaller, never blurred or uneven).
const defaults = { muted: false, pauseAway: true, touch: null, pixelExact: false };

function loadSettings() {
  const s = { ...defaults };
  let text = null;
  try {
    text = window.localStorage.getItem(kSettings);
  } catch {
    return s;  // no storage here (blocked, or a private window): the defaults, kept nowhere
  }
  if (text === null) return s;
  let kept;
  try {
    kept = JSON.parse(text);
    if (kept === null || typeof kept !== 'object' || Array.isArray(kept)) throw new Error('not a set of settings');
  } catch (e) {
    console.warn(`koralimbus: the kept settings cannot be read (${e.message}); the defaults are used, and the old text is kept as ${kSettings}.bad`);
    try {
      window.localStorage.setItem(kSettings + '.bad', text);
      window.localStorage.removeItem(kSettings);
    } catch { /* left where it is */ }
    return s;
  }
  if (typeof kept.muted === 'boolean') s.muted = kept.muted;
  if (typeof kept.pauseAway === 'boolean') s.pauseAway = kept.pauseAway;
  if (typeof kept.touch === 'boolean') s.touch = kept.touch;
  if (typeof kept.pixelExact === 'boolean') s.pixelExact = kept.pixelExact;
  return s;
}

// The settings now: the page's buttons change them and then keep them (saveSettings).
export const settings = loadSettings();

// Another tab changed them (the storage event): taken over here, so that every open tab plays
// as the last one set. `show` puts the page in step.
export function followSettings(show) {
  window.addEventListener('storage', (e) => {
    if (e.key !== kSettings && e.key !== null) return;
    Object.assign(settings, loadSettings());
    show();
  });
}

export function saveSettings() {
  try {
    window.localStorage.setItem(kSettings, JSON.stringify(settings));
  } catch (e) {
    console.warn(`koralimbus: the settings cannot be kept in this browser: ${e.message}`);
  }
}
