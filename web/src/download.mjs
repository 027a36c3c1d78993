// download.mjs -- the picture download: F12 (keys.mjs) and the button save the picture as the
// monitor showed it (4:3) as a PNG download, koralimbus-YYYYMMDD-HHMMSS.png.
import { focusCanvas } from './elements.mjs';

function pictureName() {
  const t = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `koralimbus-${t.getFullYear()}${two(t.getMonth() + 1)}${two(t.getDate())}-` +
    `${two(t.getHours())}${two(t.getMinutes())}${two(t.getSeconds())}.png`;
}

export function savePicture() {
  if (!window.Module || typeof Module._koralimbus_picture !== 'function' || !Module.calledRun) return;
  const at = Module._koralimbus_picture() >> 2;
  const width = Module.HEAP32[at], height = Module.HEAP32[at + 1], pixels = Module.HEAPU32[at + 2];
  if (width <= 0 || height <= 0 || pixels === 0) return;
  const picture = document.createElement('canvas');
  picture.width = width;
  picture.height = height;
  picture.getContext('2d').putImageData(
    new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, width * height * 4), width, height), 0, 0);
  picture.toBlob((png) => {
    if (!png) {
      console.warn('koralimbus: the browser could not make the picture');
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(png);
    link.download = pictureName();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }, 'image/png');
}

export function startDownload() {
  document.getElementById('picture').addEventListener('click', () => {
    savePicture();
    focusCanvas();
  });
}
