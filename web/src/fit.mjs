// fit.mjs -- the pixel-exact choice (settings.pixelExact): the picture at the largest whole
// number of the screen's device pixels for each of the game's pixels that fits, across and down
// each (as near 4:3 as whole numbers go), so that no column or row comes out wider than another.
// Otherwise CSS makes it as large as fits at 4:3 (page.css). Asked again whenever the view's size
// or the mode's changes.
import { canvas } from './elements.mjs';
import { settings } from './settings.mjs';

// The mode's size, as the host last handed a picture over (picture.mjs says when it changes):
// the page's canvas keeps its old size once the worker draws.
export const mode = { width: canvas.width, height: canvas.height };

const view = document.getElementById('view');
let watching = false;

export function fitPicture() {
  if (!watching && typeof ResizeObserver === 'function') {
    watching = true;
    new ResizeObserver(() => fitPicture()).observe(view);
  }
  view.classList.toggle('exact', settings.pixelExact);
  if (!settings.pixelExact) return;
  const ratio = window.devicePixelRatio || 1;
  const across = view.clientWidth * ratio, down = view.clientHeight * ratio;
  const { width, height } = mode;
  const kx = Math.max(1, Math.floor(Math.min(across, down * 4 / 3) / width));
  let ky = Math.max(1, Math.round(kx * width * 3 / 4 / height));
  while (ky > 1 && ky * height > down) ky--;
  view.style.setProperty('--picture-width', `${kx * width / ratio}px`);
  view.style.setProperty('--picture-height', `${ky * height / ratio}px`);
}
