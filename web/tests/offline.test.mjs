// The installed game: its app manifest and icons, the service worker that keeps it, a second
// load with the server gone, a new build that replaces the kept one (the save staying) but waits
// while another tab plays the old one, and a build whose files are not its list's, which is not
// kept while the game still plays. Tests that change files serve a copy of the build's page of
// their own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  appendFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, unlinkSync,
  writeFileSync,
} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import * as web from './support.mjs';

let browser;
before(async () => { browser = await web.launch(); });
after(async () => { await browser?.close(); });

// A copy of the page that a test may change, with a server of its own; removed afterwards.
async function servedCopy(t) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'tovan-offline-'));
  cpSync(web.site, dir, { recursive: true });
  const server = await web.startServer(dir);
  t.after(async () => {
    await server.stop();
    rmSync(dir, { recursive: true, force: true });
  });
  return { dir, server };
}

// A file of a served copy changed as a new build would change it: its compressed copies (which
// the server would send in its place) go with the old bytes.
function changeFile(dir, name, text) {
  appendFileSync(path.join(dir, name), text);
  for (const ext of ['.gz', '.br']) rmSync(path.join(dir, name + ext), { force: true });
}

// The worker's list written again, as a new build would: returns the new version.
function rewriteWorker(dir) {
  const out = execFileSync('python3', [path.join(web.root, 'web/offline.py'), dir],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  return /version (\w+)/.exec(out)[1];
}

// What the page says of its worker (null while the page reloads itself).
const offline = (tab) => tab.page.evaluate(() => window.tovan && window.tovan.offline)
  .catch(() => null);
async function waitForOffline(tab, what, test, seconds = 60) {
  let seen;
  try {
    return await web.waitFor(what, async () => {
      seen = await offline(tab);
      return seen && test(seen) ? seen : null;
    }, seconds);
  } catch (error) {
    error.message += '; the page last said ' + JSON.stringify(seen) + '; its log: ' +
      tab.lines.filter((l) => l.startsWith('Page')).join(' | ');
    throw error;
  }
}
const kept = (tab) => waitForOffline(tab, 'the game kept for offline play',
  (o) => o.state === 'ready');

test('the worker lists every file the page serves, with a version that follows their contents', (t) => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'tovan-offline-list-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const files = { 'index.html': '<!DOCTYPE html>', 'tovan.js': 'one', 'group/1.data': 'abc',
    '.hidden': 'x', 'screenshots/map.png': 'x', 'tests/run.txt': 'x', 'tovan-worker.js': 'old',
    'tovan.js.gz': 'sent in its place', 'tovan-worker.js.br': 'the old worker', 'alone.gz': 'gz' };
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    writeFileSync(path.join(dir, name), text);
  }
  const build = () => {
    const version = rewriteWorker(dir);
    const source = readFileSync(path.join(dir, 'tovan-worker.js'), 'utf8');
    const list = JSON.parse(/const BUILD = (\{[\s\S]*?\n\});/.exec(source)[1]);
    assert.equal(list.version, version);
    return list;
  };
  const first = build();
  const sha = (text) => createHash('sha256').update(text).digest('hex');
  assert.ok(!existsSync(path.join(dir, 'tovan-worker.js.br')), 'no stale copy of the worker');
  assert.deepEqual(first.files, ['alone.gz', 'group/1.data', 'index.html', 'tovan.js'].map(
    (url) => ({ url, size: files[url].length, sha256: sha(files[url]) })));
  assert.equal(build().version, first.version, 'the same files, the same version');
  writeFileSync(path.join(dir, 'group/1.data'), 'abd');
  assert.notEqual(build().version, first.version, 'one byte changed, a new version');

  rmSync(path.join(dir, 'index.html'));
  assert.throws(() => rewriteWorker(dir), (e) => /has no index\.html/.test(e.stderr));
});

test('the manifest parses, names the game and its icons load at their sizes', async (t) => {
  const server = await web.startServer();
  t.after(() => server.stop());
  const tab = await web.openPhone(browser, server.url);
  t.after(() => tab.ctx.close());
  await kept(tab);
  // The browser's own reading of the manifest.
  const { url, errors, data } = await tab.cdp.send('Page.getAppManifest');
  assert.equal(new URL(url).pathname, '/tovan.webmanifest');
  assert.deepEqual(errors, [], 'the browser finds no fault in it');
  const manifest = JSON.parse(data);
  assert.equal(manifest.name, 'Tovan');
  assert.ok(manifest.short_name && manifest.short_name.length <= 12, 'a short name fits an icon');
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
  assert.equal(manifest.orientation, 'landscape');
  assert.equal(new URL(manifest.start_url, url).href, server.url, 'it starts on the page');
  const worker = await tab.page.request.get(server.url + 'tovan-worker.js');
  assert.equal(worker.headers()['cache-control'], 'no-cache', 'the worker is checked every load');
  const themeColour = await tab.page.evaluate(
    () => document.querySelector('meta[name=theme-color]').content);
  assert.equal(manifest.theme_color, themeColour, 'the page and the manifest agree on colour');

  const sizes = new Set(manifest.icons.map((i) => i.sizes));
  assert.ok(sizes.has('192x192') && sizes.has('512x512'), 'the sizes a phone asks for');
  assert.ok(manifest.icons.some((i) => i.purpose.split(' ').includes('maskable')),
    'one icon a phone may cut to its own shape');
  const loaded = await tab.page.evaluate(async (icons) => Promise.all(icons.map(async (icon) => {
    const image = new Image();
    image.src = icon.src;
    await image.decode();
    return image.naturalWidth + 'x' + image.naturalHeight;
  })), manifest.icons);
  assert.deepEqual(loaded, manifest.icons.map((i) => i.sizes), 'each icon is the size it says');

  // What the browser needs to offer the game for installing: nothing missing but, at most,
  // that a test's browser is a private window.
  const { installabilityErrors } = await tab.cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito'),
    []);
});

test('the second load plays with the server stopped', async (t) => {
  const server = await web.startServer();
  const tab = await web.openPhone(browser, server.url);
  t.after(() => tab.ctx.close());
  await kept(tab);
  await server.stop();
  await assert.rejects(tab.page.request.get(server.url), 'the server is gone');
  await tab.page.reload();
  const map = await web.waitForMap(tab.page, tab.cdp);
  assert.equal((await offline(tab)).state, 'ready', 'the page came from the kept build');
  await web.screenshot(tab.page, 'offline-map');
  const at = web.toPage({ width: map.scene[0], height: map.scene[1] }, map.forest[0], map.forest[1]);
  await web.tap(tab.cdp, at.x, at.y);
  const stage = await web.waitFor('the forest runner, offline', async () => {
    const p = await web.probe(tab.page);
    if (p && p.card) await web.tap(tab.cdp, 390, 180);
    return p && p.code === 1 && p.hero && !p.card ? p : null;
  }, 60);
  assert.equal(stage.code, 1);
  await web.screenshot(tab.page, 'offline-forest');
});

test('a new build replaces the kept one, and the save stays', async (t) => {
  const { dir, server } = await servedCopy(t);
  const tab = await web.openPhone(browser, server.url);
  t.after(() => tab.ctx.close());
  const first = await kept(tab);
  await web.waitFor('the game to start', () => tab.page.evaluate(() => window.tovan.started), 60);
  await tab.page.evaluate(() => new Promise((resolve, reject) => {
    Module.FS.writeFile('/save/tovan/store.xml',
      '<?xml version="1.0"?>\n<store>\n  <integer key="curLevel">3</integer>\n</store>\n');
    Module.FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
  }));

  // The new build: one file of the page changed, the worker's list written again.
  const mark = '// a new build ' + Date.now();
  changeFile(dir, 'tovan-page.js', '\n' + mark + '\n');
  const second = rewriteWorker(dir);
  assert.notEqual(second, first.version, 'a changed file is a new version');

  // The load that finds the new build installs it while its own game runs on; the next load
  // takes it before its game starts and reloads into it (or the first does, if the install
  // was done before its game was ready to start).
  await tab.page.reload();
  const found = await web.waitFor('the new build installed', async () => {
    const o = await offline(tab);
    if (o && o.state === 'ready' && o.version === second) return 'taken';
    const waiting = await tab.page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.waiting);
    }).catch(() => false);
    return waiting ? 'waiting' : null;
  }, 60);
  if (found === 'waiting') await tab.page.reload();
  const now = await waitForOffline(tab, 'the new build in charge',
    (o) => o.state === 'ready' && o.version === second);
  assert.equal(now.version, second, 'the page reports the new build');
  const page = await tab.page.evaluate(async () => (await fetch('tovan-page.js')).text());
  assert.ok(page.includes(mark), 'the page is the new build\'s');
  assert.deepEqual(await tab.page.evaluate(() => caches.keys()), ['tovan-' + second],
    'the old build\'s cache is gone');
  const map = await web.waitForMap(tab.page, tab.cdp);
  assert.equal(map.level, 3, 'the save is the one written before');
});

test('a new build waits while another tab of the game is open', async (t) => {
  const { dir, server } = await servedCopy(t);
  const tab = await web.openPhone(browser, server.url);
  t.after(() => tab.ctx.close());
  const first = await kept(tab);
  const other = await web.openPhone(browser, server.url, { context: tab.ctx });
  await kept(other);
  changeFile(dir, 'index.html', '\n<!-- a new build -->\n');
  const second = rewriteWorker(dir);

  await tab.page.reload();
  await web.waitFor('the new build installed', () => tab.page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return r && r.waiting ? true : null;
  }), 60);
  await tab.page.reload();
  await web.waitFor('the page to say it waits', () => tab.lines.some(
    (l) => /a new build of Tovan waits until its 2 open tabs are closed/.test(l)), 30);
  await web.waitFor('the game to start', () => tab.page.evaluate(() => window.tovan.started), 30);
  assert.equal((await offline(tab)).version, first.version, 'both tabs play the build they have');
  assert.equal((await offline(other)).version, first.version);

  await other.page.close();
  await tab.page.reload();
  const now = await waitForOffline(tab, 'the new build in charge',
    (o) => o.state === 'ready' && o.version === second);
  assert.equal(now.version, second, 'the other tab closed, the next load takes it');
});

test('a build whose files are not its list\'s is not kept, and the game still plays', async (t) => {
  const { dir, server } = await servedCopy(t);
  // A file gone after the list was written, as from a copy that stopped halfway.
  unlinkSync(path.join(dir, 'icon-180.png'));
  const tab = await web.openPhone(browser, server.url);
  t.after(() => tab.ctx.close());
  // The worker's word on why comes apart from the browser's that it is gone.
  const failed = await waitForOffline(tab, 'the install to fail, and why',
    (o) => o.state === 'failed' && o.error);
  assert.match(failed.error, /icon-180\.png: the server answered 404/);
  assert.deepEqual(await tab.page.evaluate(() => caches.keys()), [], 'nothing half kept');
  await web.waitForMap(tab.page, tab.cdp);
});
