// state.mjs -- what the page knows of the program: whether it runs, and whether it is held
// while the player is away (the pause itself, its note and its events are away.mjs's).
import { settings } from './settings.mjs';

// running: from the program's start to its end (or its failure).
export const run = { running: false };

// away: another tab or window has the focus, or the page is hidden; held: the player's own pause
// (the Pause button).
export const pause = { away: false, held: false, get enabled() { return settings.pauseAway; } };

// Whether the host holds the game now (it asks in every wait: koralimbusPaused).
export function paused() { return run.running && (pause.held || (settings.pauseAway && pause.away)); }
