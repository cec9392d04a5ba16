// The page's service worker: keeps every file of this build in a cache named after the build, so
// the game starts offline after one visit. web/build.sh writes the build's name (a hash of the
// files) and the file list in; a new build is a new sw.js, which brings a new cache and deletes
// the old one.
'use strict';

const CACHE = 'ledge-@LEDGE_BUILD@';
const FILES = @LEDGE_FILES@;

self.addEventListener('install', (event) => {
  // Fresh copies, never an older one from the HTTP cache under this build's name.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('ledge-') && name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page is one file whatever its query (?level=...); every file is this build's.
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true, ignoreVary: true }))
    .then((cached) => cached || fetch(request)));
});
