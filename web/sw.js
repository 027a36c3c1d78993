// sw.js -- the page's service worker: caches the game on the first visit, so that it installs as
// an app and plays offline. The build (web/deliver.mjs) puts in this version's files, whose names
// carry their content's hash, and the version the list makes.
//
// The page itself (a navigation) is asked of the network first, so a new version is what the
// next visit gets, and it names its own hashed files; offline, the cached page is shown. Every
// other file is taken from the caches first: a hashed name never changes its content. A new
// worker fills its own cache beside the old one and waits, as workers do, until no page of the
// old one is open; only then does it take over and drop the old cache. So a game being played
// keeps the files it came with, and nothing the player has to clear.
const VERSION = 'sw.version';
const FILES = ['sw.files'];
const CACHE = `koralimbus-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('koralimbus-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() =>
      caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }).then((hit) => hit || cache.match('./')))
        .then((hit) => hit || Response.error())));
    return;
  }
  event.respondWith(caches.match(request).then((hit) => hit || fetch(request)));
});
