// The page's service worker. At the first visit it keeps every file of the
// site in a cache named after the build, so the next visits load and play
// with no network; each visit the browser checks this file, and a new build
// (a new name below) is kept whole beside the old one, then takes over and
// the old cache goes. The page has fetched all its files long before a new
// build can be downloaded whole, so a running game never mixes two builds.
// A cache that cannot be filled (the storage full) leaves the site served
// from the network, and the page is told so that it can say offline play is
// not available.
//
// scripts/finish-site.py writes the build's name and its files below.
"use strict";
const BUILD = "%VELMO_BUILD%";
const FILES = %VELMO_FILES%;
const CACHE = "velmo-" + BUILD;

async function tellPages(message) {
  for (const client of await self.clients.matchAll({ includeUncontrolled: true, type: "window" }))
    client.postMessage(message);
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    try {
      const cache = await caches.open(CACHE);
      // Past the browser's own cache: what is kept is what this build serves.
      await cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })));
    } catch (e) {
      await caches.delete(CACHE).catch(() => {});
      const quota = !!e && (e.name === "QuotaExceededError" || /quota/i.test(String(e)));
      await tellPages({ velmoOffline: "failed", quota, error: String(e) });
      throw e;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("velmo-") && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page by any of its addresses ("./", "index.html", with a query).
    const key = request.mode === "navigate" || url.pathname.endsWith("/") ? "index.html" : request;
    const kept = await cache.match(key, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
