// The page's service worker: it keeps the page's own files, so that after one visit the page
// loads with no network. The files the page fetches are named after their contents (the page
// as served, site/): a name always holds the same bytes, so the kept copy answers, and a new
// build's page names new files. fontpick.html and the manifest keep their names: the network
// answers them first, asked again past any HTTP cache, so that a new build arrives on the next
// load, whole; the kept copy answers when the network fails.
'use strict';

const kCache = 'fontpick-@FONTPICK_WEB_BUILD@';
const kPage = ['fontpick.html', 'fontpick.webmanifest'];
const kFiles = ['fontpick-page.js', 'fontpick.css', 'fontpick.js', 'fontpick.wasm',
                'fontpick.data'];
// Kept when they are first asked for, not on the first visit: the font converter, loaded when
// the first font is added, and the icon, which the browser may fetch after the worker starts
// (or keep in a cache of its own).
const kLater = ['fontpick-fonts.js', 'fontpick-fonts.wasm', 'fontpick-icon.png'];

// What the page's first load brought is still in the HTTP cache (whatever its freshness):
// taken from there, the first visit does not fetch the page's files twice.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
                      .then((cache) => cache.addAll([...kPage, ...kFiles].map(
                          (name) => new Request(name, {cache: 'force-cache'}))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((name) => name !== kCache)
                                                       .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

function named(url, names) {
  const file = url.pathname.slice(url.pathname.lastIndexOf('/') + 1);
  return names.includes(file);
}

function keep(request, response) {
  if (response.ok && response.type === 'basic') {
    const copy = response.clone();
    caches.open(kCache).then((cache) => cache.put(request, copy));
  }
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // A file named after its content, unless the page asks again past the caches (a retry).
  if (named(url, [...kFiles, ...kLater]) && request.cache !== 'reload') {
    event.respondWith(caches.match(request, {ignoreSearch: true})
                          .then((kept) => kept || fetch(request).then((r) => keep(request, r))));
    return;
  }
  const fresh = request.mode === 'navigate' ? fetch(url.href, {cache: 'no-cache'})
                                            : fetch(request, {cache: 'no-cache'});
  event.respondWith(fresh.then((response) => keep(request, response), () =>
      caches.match(request, {ignoreSearch: true}).then((kept) => {
        if (kept) return kept;
        // The page's own address without its file name, say.
        if (request.mode === 'navigate') return caches.match('fontpick.html');
        return Response.error();
      })));
});
