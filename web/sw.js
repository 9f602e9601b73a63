// The game's service worker: it keeps one build of the game (page, script, wasm, data, manifest and
// icons) in the browser's cache, so that once loaded the game starts again without a network.
//
// web/finish-site.mjs writes the build's id and file list below. A new build is a new worker: the
// browser notices it on a visit with the network on and installs it beside the running one, which
// keeps serving its own build to the pages open now (a page must never get the new data under the
// old wasm); once those pages are gone, the next start gets the new build and the old one is deleted.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const PREFIX = 'zombie-shooter-';
const CACHE = PREFIX + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      // Revalidated against the server: unchanged files cost a bodiless answer.
      await cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })));
      // The first build takes over at once; a later one waits for the pages of the one before.
      const registration = self.registration;
      if (!registration.active) await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys())
        if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The page is asked for with its automation and seed in the address; the cached page serves them all.
  const path = request.mode === 'navigate' ? new URL('./', self.registration.scope).pathname : url.pathname;
  const file = FILES.find((f) => new URL(f, self.registration.scope).pathname === path);
  if (!file) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      const hit = await cache.match(file);
      return hit || fetch(request);
    })(),
  );
});
