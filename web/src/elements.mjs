// elements.mjs -- the page's elements (index.html), which most of the page's parts use. The page's
// script runs after the body is read, so they are all there.
export const canvas = document.getElementById('screen');
export const hint = document.getElementById('hint');
export const ended = document.getElementById('ended');
export const endedText = document.getElementById('ended-text');
export const endedHow = document.getElementById('ended-how');
export const status = document.getElementById('status');
export const waiting = document.getElementById('waiting');
export const pausedNote = document.getElementById('paused');
export const muteButton = document.getElementById('mute');
export const pauseButton = document.getElementById('pause');
export const touchButton = document.getElementById('touch');

// Gives the canvas the keys, without scrolling the page to it.
export function focusCanvas() { canvas.focus({ preventScroll: true }); }
