// controllers.mjs -- game controllers (the Gamepad API), mapped as in the window. The d-pad and
// the left stick give the arrows, one press each time the direction changes (the stick past a
// dead zone, along its larger axis); A fires (Space), Start is Enter, Back is Esc. Buttons are
// read only on controllers the browser maps to the standard layout; on others only the stick's
// two axes are sure.
const kDeadZone = 8000 / 32767;  // the window's default dead zone, a quarter of the way out
const kButtons = [[0, ' '], [9, 'Enter'], [8, 'Escape']];
const kPad = [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight']];

function pressed(pad, i) { return !!(pad.buttons[i] && pad.buttons[i].pressed); }

// The direction a controller gives now, '' for none; `was` is the one it gave last.
function controllerDirection(pad, was) {
  const standard = pad.mapping === 'standard';
  const held = standard ? kPad.filter(([i]) => pressed(pad, i)).map(([, key]) => key) : [];
  if (held.length) return held.includes(was) ? was : held[0];
  const x = pad.axes[0] || 0, y = pad.axes[1] || 0;
  if (Math.max(Math.abs(x), Math.abs(y)) < kDeadZone) return '';
  if (Math.abs(x) === Math.abs(y) && was) return was;
  if (Math.abs(x) > Math.abs(y)) return x < 0 ? 'ArrowLeft' : 'ArrowRight';
  return y < 0 ? 'ArrowUp' : 'ArrowDown';
}

// press(key): gives the game a key by KeyboardEvent's name for it (keys.mjs's pressKey).
export function startControllers(press) {
  const controllers = new Map();  // index -> { direction, down: Set of buttons held }
  function readControllers() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of pads) {
      if (!pad || !pad.connected) continue;
      const state = controllers.get(pad.index) || { direction: '', down: new Set() };
      controllers.set(pad.index, state);
      const direction = controllerDirection(pad, state.direction);
      if (direction !== state.direction) {
        state.direction = direction;
        if (direction) press(direction);
      }
      if (pad.mapping !== 'standard') continue;
      for (const [i, key] of kButtons) {
        const down = pressed(pad, i);
        if (down && !state.down.has(i)) press(key);
        if (down) state.down.add(i); else state.down.delete(i);
      }
    }
  }
  let polling = false;
  function pollControllers() {
    if (controllers.size === 0) {
      polling = false;
      return;
    }
    readControllers();
    window.requestAnimationFrame(pollControllers);
  }
  window.addEventListener('gamepadconnected', (e) => {
    controllers.set(e.gamepad.index, { direction: '', down: new Set() });
    // What is held as it connects counts as held already: no press.
    const state = controllers.get(e.gamepad.index);
    state.direction = controllerDirection(e.gamepad, '');
    for (const [i] of kButtons) if (pressed(e.gamepad, i)) state.down.add(i);
    if (!polling) {
      polling = true;
      window.requestAnimationFrame(pollControllers);
    }
  });
  window.addEventListener('gamepaddisconnected', (e) => controllers.delete(e.gamepad.index));
}
