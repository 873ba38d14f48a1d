// The page's service worker: keeps the page's files in a cache of this build, so that the
// game loads and plays without a network. The build writes its identity (a digest of the
// files) into kBuild: a new build is a new worker, whose cache replaces the old one.
'use strict';

const kBuild = '@PENTORO_BUILD@';
const kFiles = [@PENTORO_CACHED_FILES@];
const kPrefix = 'pentoro-';
const kCache = kPrefix + kBuild;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // Past any HTTP cache, so that the files are this build's.
    await cache.addAll(['./', ...kFiles].map((name) => new Request(name, {cache: 'reload'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page's own files come from the cache (the address's query, the game's flags, is not
// part of a file's name); anything else, or a file the cache lacks, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const hit = await cache.match(request, {ignoreSearch: true}) ||
                (request.mode === 'navigate' ? await cache.match('./') : undefined);
    return hit || fetch(request);
  })());
});
