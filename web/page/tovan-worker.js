// Keeps the game for offline play. The build (web/offline.py) writes into BUILD the list of every
// file the page serves, each with its size and SHA-256, and a version made from all of them: a
// new build is a new worker, which the browser finds when it checks this file (on every load).
//
// Install: every listed file is fetched past the browser's HTTP cache into a cache of the
// version's own name, and checked against the list; one file missing or different and the
// install fails (the old build stays, the browser tries again on a later load).
// Take-over: a new build is taken at once when no page of the game is open. While one is open
// it waits: the page asks for it before the game starts (web/page/tovan-offline.js) and then
// reloads itself, so a player has it on the next load at the latest; a game that is already
// running never changes build under its feet (the files it fetches later must be of its own
// build). Once in charge, the worker deletes the older builds' caches.
// Answers: the page (whatever its URL arguments) and every listed file from the cache; anything
// else from the network. The saved game lives in the browser's database, which no worker
// touches.
'use strict';

const BUILD = { version: '', files: [] };
const CACHE_PREFIX = 'tovan-';
const CACHE = CACHE_PREFIX + BUILD.version;

const scope = () => self.registration.scope;
const pageUrl = () => new URL('index.html', scope()).href;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function keep(cache, file) {
  const url = new URL(file.url, scope()).href;
  const response = await fetch(url, { cache: 'no-store' });
  if (!response.ok) throw new Error(file.url + ': the server answered ' + response.status);
  const bytes = await response.arrayBuffer();
  const digest = hex(await crypto.subtle.digest('SHA-256', bytes));
  if (bytes.byteLength !== file.size || digest !== file.sha256) {
    throw new Error(file.url + ': ' + bytes.byteLength + ' bytes that are not this build\'s ' +
      '(another build is being served)');
  }
  await cache.put(url, new Response(bytes, { status: 200, headers: response.headers }));
}

async function install() {
  if (!BUILD.version) throw new Error('this worker holds no file list (web/offline.py writes it)');
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(BUILD.files.map((file) => keep(cache, file)));
  } catch (error) {
    await caches.delete(CACHE);
    // The open pages say why (the browser only tells them the new worker is gone).
    for (const client of await self.clients.matchAll({ type: 'window', includeUncontrolled: true }))
      client.postMessage({ type: 'not-kept', error: String(error.message || error) });
    throw error;
  }
  const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  if (windows.length === 0) await self.skipWaiting();
}

async function activate() {
  for (const name of await caches.keys())
    if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
  await self.clients.claim();
}

self.addEventListener('install', (event) => event.waitUntil(install()));
self.addEventListener('activate', (event) => event.waitUntil(activate()));

self.addEventListener('message', (event) => {
  const what = event.data && event.data.type;
  if (what === 'version') {
    event.ports[0]?.postMessage({ version: BUILD.version });
  } else if (what === 'take-over') {
    // Only the asking page is open: nothing else runs an older build.
    event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true })
      .then((windows) => {
        const alone = windows.length <= 1;
        event.ports[0]?.postMessage({ taken: alone, windows: windows.length });
        return alone ? self.skipWaiting() : undefined;
      }));
  }
});

async function answer(request, url) {
  const cache = await caches.open(CACHE);
  const inScope = url.href.slice(scope().length);
  const isPage = request.mode === 'navigate' && (inScope === '' || inScope === 'index.html');
  const hit = isPage ? await cache.match(pageUrl()) : await cache.match(request);
  return hit || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (!url.href.startsWith(scope())) return;
  event.respondWith(answer(request, url));
});
