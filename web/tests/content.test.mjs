// The game's content by screen: the first map comes with the world map's bundles alone, a
// stage's bundles come as the player enters it (a bar on the loading screen shows how far), each
// once, the browser keeps them across a reload, and a bundle that is missing, cut short or
// damaged on the server is named on the page while the player goes back to the map, his
// progress as it was; once mended, the next try loads it.
import assert from 'node:assert/strict';
import {
  cpSync, mkdtempSync, readFileSync, rmSync, truncateSync, unlinkSync, writeFileSync,
} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import * as web from './support.mjs';

const index = JSON.parse(readFileSync(path.join(web.site, 'content.json'), 'utf8'));
const bundlesOf = (code) => index.screens[code].map((i) => index.bundles[i].url);

let tab;
const asked = [];  // the content bundles the tab asked for, in order
let sent = 0;      // the bytes the server sent the tab (bodies as sent, compressed or not)
const encodings = new Map();  // file -> its Content-Encoding
const shared = web.shareServerAndBrowser(async () => {
  // The page's own fetching, screen by screen, as it goes where no service worker keeps the
  // whole game (offline.test.mjs has the worker's side).
  shared.context = await web.newPhoneContext(shared.browser, { worker: false });
  shared.context.on('request', (request) => {
    const at = new URL(request.url()).pathname.slice(1);
    if (at.startsWith('content/')) asked.push(at);
  });
  shared.context.on('requestfinished', async (request) => {
    const sizes = await request.sizes();
    sent += sizes.responseBodySize;
    const response = await request.response();
    const at = new URL(request.url()).pathname.slice(1);
    if (response) encodings.set(at, response.headers()['content-encoding'] || 'identity');
  });
});

// A tap where the probe says a button is (scene points).
async function tapAt(p, [x, y]) {
  const at = web.toPage({ width: p.scene[0], height: p.scene[1] }, x, y);
  await web.tap(tab.cdp, at.x, at.y);
}

test('each file of the pack travels once, with every screen that opens it', () => {
  const list = readFileSync(path.join(web.root, 'build/content/pack-screens.txt'), 'utf8');
  const holders = new Map();  // file -> the bundles that hold it
  index.bundles.forEach((b, i) => {
    for (const [name] of b.files) holders.set(name, [...(holders.get(name) || []), i]);
  });
  let files = 0;
  for (const line of list.split('\n').filter(Boolean)) {
    const [codes, name] = line.split('\t');
    files += 1;
    const held = holders.get(name) || [];
    assert.equal(held.length, 1, name + ' is in ' + held.length + ' bundles');
    for (const code of codes.split(' ').map(Number)) {
      const fetched = [...index.screens[0], ...index.screens[code]];
      assert.ok(fetched.includes(held[0]), name + ' does not come with screen ' + code);
    }
  }
  assert.equal(holders.size, files, 'the bundles hold the listed files and no other');
});

async function enterForest() {
  const map = await web.probe(tab.page);
  await tapAt(map, map.forest);
}

const forestRuns = (p) => p.code === 1 && p.hero && !p.card;

test('the first map comes with the world map\'s bundles alone, under 6 MB', async () => {
  const began = Date.now();
  tab = await web.openPhone(shared.browser, shared.server.url + '?skip-videos',
    { context: shared.context });
  await web.waitForMap(tab.page, tab.cdp);
  const ms = Date.now() - began;
  assert.deepEqual(asked, bundlesOf(0));
  await web.waitFor('every response counted', () => encodings.has(bundlesOf(0)[0]), 10);
  assert.ok(sent < 6e6, 'the first download is ' + sent + ' bytes');
  // This chromium runs WebAssembly SIMD, so the page takes that build of the game.
  assert.match(encodings.get('tovan-simd.wasm'), /^(br|gzip)$/, 'the game comes compressed');
  console.log(`first map after ${ms} ms on loopback, ${sent} bytes sent`);
  await web.screenshot(tab.page, 'content-first-map');
});

test('entering the forest fetches its bundles while a bar fills', async () => {
  const before = asked.length;
  // A slow line, so that the loading screen is seen on its way.
  await tab.cdp.send('Network.enable');
  await tab.cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 20, downloadThroughput: 256 * 1024, uploadThroughput: -1 });
  await enterForest();
  const loading = await web.waitForProbe(tab.page, 'the loading bar under way',
    (p) => p.fetching !== null && p.fetching > 0.05 && p.fetching < 0.9, 30);
  await web.screenshot(tab.page, 'content-loading-forest');
  await tab.cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  const stage = await web.waitForProbe(tab.page, 'the forest runner', forestRuns, 60);
  assert.equal(stage.fetching, null, 'the bar went with the loading screen');
  assert.ok(loading.fetching > 0);
  assert.deepEqual(asked.slice(before).sort(), bundlesOf(1).sort());
});

test('a second entry of the forest fetches nothing', async () => {
  const before = asked.length;
  const playing = await web.waitForProbe(tab.page, 'the pause button', (p) => p.pause, 10);
  await tapAt(playing, playing.pause);
  const paused = await web.waitForProbe(tab.page, 'the pause overlay', (p) => p.menu, 10);
  await web.screenshot(tab.page, 'content-paused');
  // The overlay's buttons take a press once it has popped in: a tap too early is tapped again.
  await web.waitFor('the map again', async () => {
    const p = await web.probe(tab.page);
    if (p.code === 0 && p.forest) return p;
    if (p.menu) await tapAt(paused, p.menu);
    return null;
  }, 30);
  await enterForest();
  await web.waitForProbe(tab.page, 'the forest runner again', forestRuns, 60);
  assert.deepEqual(asked.slice(before), []);
});

test('a reload takes the bundles from the browser\'s cache', async () => {
  await tab.page.reload();
  await web.waitForMap(tab.page, tab.cdp);
  await enterForest();
  await web.waitForProbe(tab.page, 'the forest runner after the reload', forestRuns, 60);
  const transfers = await tab.page.evaluate((urls) => performance.getEntriesByType('resource')
    .filter((e) => urls.some((u) => e.name.endsWith(u)))
    .map((e) => [e.name.split('/').pop(), e.transferSize]), [...bundlesOf(0), ...bundlesOf(1)]);
  assert.equal(transfers.length, bundlesOf(0).length + bundlesOf(1).length);
  for (const [name, bytes] of transfers) assert.equal(bytes, 0, name + ' came over the network');
  await tab.ctx.close();
});

// A copy of the site with one stage's own bundle spoiled in each way, on a server of its own.
const damaged = { dir: null, server: null };
after(() => {
  damaged.server?.stop();
  if (damaged.dir) rmSync(damaged.dir, { recursive: true, force: true });
});

// Put back on the server, the bundle comes with the next entry of the stage in the same page
// (`tap`) or after a reload (`reload`), even where the browser kept the damaged one.
const cases = [
  { what: 'missing', code: 1, says: /404/, spoil: (file) => unlinkSync(file), again: 'tap' },
  {
    what: 'cut short', code: 2, says: /cut short/, again: 'reload',
    spoil: (file, size) => truncateSync(file, Math.floor(size / 2)),
  },
  {
    what: 'damaged', code: 3, says: /checksum/, again: 'reload',
    spoil: (file, size) => {
      const bytes = readFileSync(file);
      bytes[Math.floor(size / 2)] ^= 0xff;
      writeFileSync(file, bytes);
    },
  },
];

async function damagedServer() {
  if (damaged.server) return damaged.server;
  damaged.dir = mkdtempSync(path.join(os.tmpdir(), 'tovan-site-'));
  cpSync(web.site, damaged.dir, { recursive: true });
  for (const c of cases) {
    const bundle = index.bundles.find((b) => b.name === 'group-' + c.code);
    const file = path.join(damaged.dir, bundle.url);
    for (const copy of ['.gz', '.br']) rmSync(file + copy, { force: true });
    c.spoil(file, bundle.size);
    c.url = bundle.url;
  }
  damaged.server = await web.startServer(damaged.dir);
  return damaged.server;
}

for (const c of cases) {
  test(`a ${c.what} bundle is named on the page, the map comes back, a new try loads it`, async () => {
    const server = await damagedServer();
    const page = await web.openPhone(shared.browser, server.url + '?skip-videos',
      { worker: false });
    await web.waitForMap(page.page, page.cdp);
    // Progress to keep: world 3 open.
    const save = '<?xml version="1.0"?>\n<store>\n  <integer key="curLevel">3</integer>\n</store>\n';
    await page.page.evaluate((text) => new Promise((resolve, reject) => {
      Module.FS.writeFile('/save/tovan/store.xml', text);
      Module.FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
    }), save);
    await page.page.goto(server.url + `?skip-videos&route=${c.code}`);
    const notice = await web.waitFor('the problem on the page', () => page.page.evaluate(() => {
      const box = document.getElementById('notice');
      return box.hidden ? null : box.textContent;
    }), 60);
    assert.ok(notice.includes(c.url), notice);
    assert.match(notice, c.says);
    const map = await web.waitForProbe(page.page, 'the map', (p) => p.code === 0 && p.forest, 30);
    assert.equal(map.level, 3, 'the progress is kept');
    assert.equal(map.store, 'saving');
    const kept = await page.page.evaluate(
      () => Module.FS.readFile('/save/tovan/store.xml', { encoding: 'utf8' }));
    assert.match(kept, /<integer key="curLevel">3<\/integer>/);
    if (c === cases[0]) await web.screenshot(page.page, 'content-missing-bundle');
    cpSync(path.join(web.site, c.url), path.join(damaged.dir, c.url));
    if (c.again === 'tap') {
      const at = web.toPage({ width: map.scene[0], height: map.scene[1] }, map.forest[0],
        map.forest[1]);
      await web.tap(page.cdp, at.x, at.y);
    } else {
      await page.page.goto(server.url + `?skip-videos&route=${c.code}`);
    }
    await web.waitForProbe(page.page, 'the stage at the next try', (p) => p.code === c.code, 60);
    assert.equal(await page.page.evaluate(() => document.getElementById('notice').hidden), true,
      'the problem is no longer shown');
    await page.ctx.close();
  });
}

test('a missing world map bundle is named instead of the game', async () => {
  const context = await web.newPhoneContext(shared.browser, { worker: false });
  const url = bundlesOf(0)[0];
  await context.route('**/' + url, (route) => route.fulfill({ status: 404, body: 'gone' }));
  const page = await web.openPhone(shared.browser, shared.server.url, { context });
  const text = await web.waitFor('the page\'s problem', () => page.page.evaluate(() => {
    const box = document.getElementById('problem');
    return box.hidden ? null : box.textContent;
  }), 60);
  assert.ok(text.includes(url) && /404/.test(text), text);
  assert.equal(await page.page.evaluate(() => window.tovan.started), false);
  await context.close();
});
