// awaits.mjs -- what the program waits for (the host tells: koralimbusAwaits), said in a note
// under the screen: Enter ('enter'), any key ('key') or nothing (''), and how to give it.
import { waiting } from './elements.mjs';
import { run } from './state.mjs';
import { touchShown } from './touch.mjs';

export const awaiting = { what: '' };

export function showAwaits(what) {
  awaiting.what = what;
  const tap = touchShown() ? 'tap Enter' : 'press Enter';
  waiting.textContent = what === 'enter' ? `The game waits for Enter: ${tap}` :
    what === 'key' ? `The game waits for a key: ${touchShown() ? 'tap Enter' : 'press any key'}` : '';
  waiting.hidden = what === '' || !run.running;
}
