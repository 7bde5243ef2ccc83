// Offline play: each build is cached whole under its own name and served from there.
// build-page.sh writes the build id and the file list below.
'use strict';
const BUILD = '@BUILD@';
const FILES = [@FILES@];
const CACHE = 'pelko-' + BUILD;

self.addEventListener('install', (event) => {
  // All files of the build at once, past the HTTP cache: a build is either whole or absent.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys
      .filter((k) => k.startsWith('pelko-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page asks once the player is on the start screen; it reloads onto the new build.
self.addEventListener('message', (event) => {
  if (event.data === 'activate') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  if (req.mode === 'navigate') {
    event.respondWith(caches.open(CACHE)
      .then((cache) => cache.match('index.html'))
      .then((hit) => hit || fetch(req)));
    return;
  }
  // Only this build's own files come from the cache; anything else (downloaded questions, the
  // score service) goes to the network as it is.
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(req, { ignoreSearch: true }))
    .then((hit) => hit || fetch(req)));
});
