// app.mjs -- the page as an installable app: served, it registers the service worker (sw.js, the
// build writes it), which caches the game for the next visits and for playing offline. Once the
// page has loaded, so that the worker's first download does not hold back the game's own. From
// disk (file://) there is no worker, and the page plays as it is.
export function startApp() {
  if (window.location.protocol === 'file:' || !('serviceWorker' in navigator)) return;
  const register = () => navigator.serviceWorker.register('sw.js').catch((e) => {
    console.warn(`koralimbus: no offline copy (${e.message})`);
  });
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}
