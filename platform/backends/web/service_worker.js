// The page's service worker: it keeps the page's own files, so that after one visit the page
// loads with no network. The network answers first, so a new build shows at once; the kept
// copy answers when the network fails.
'use strict';

const kCache = 'fontpick-@FONTPICK_WEB_BUILD@';
const kFiles = ['fontpick.html', 'fontpick.js', 'fontpick.wasm', 'fontpick.data',
                'fontpick.webmanifest', 'fontpick-icon.png', 'fontpick-fonts.js',
                'fontpick-fonts.wasm'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
                      .then((cache) => cache.addAll(kFiles))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((name) => name !== kCache)
                                                       .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok && response.type === 'basic') {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(request, copy));
    }
    return response;
  }, () => caches.match(request, {ignoreSearch: true}).then((kept) => {
    if (kept) return kept;
    // The page's own address without its file name, say.
    if (request.mode === 'navigate') return caches.match('fontpick.html');
    return Response.error();
  })));
});
