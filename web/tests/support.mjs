// What the browser tests share: the project's server on a free port of this machine, Debian's
// chromium (headless, through playwright-core) holding the page as a phone does (780x360 CSS
// pixels at a pixel ratio of 2, touch), the game's probe, waits with a bound, real touches
// through the DevTools protocol, and screenshots kept with the build.
import { spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const site = process.env.TOVAN_WEB_SITE || path.join(root, 'build-web/site');
export const shots = process.env.TOVAN_WEB_SHOTS || path.join(root, 'build-web/screenshots');
export const phone = { width: 780, height: 360, ratio: 2 };

// The server of `dir` (the site the build assembled), on a port the system picks; resolves
// with its address once it listens.
export function startServer(dir = site) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'web/serve.py'), dir, '--port', '0'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error('the server did not start: ' + out)), 20000);
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /served on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) {
        clearTimeout(timer);
        // stop() resolves once the server has ended (and its port is closed).
        const ended = new Promise((done) => server.once('exit', done));
        resolve({ url: m[1], stop: () => { server.kill(); return ended; } });
      }
    });
    server.stderr.on('data', () => {});  // one line a request
    server.on('exit', (code) => reject(new Error('the server ended with ' + code + ': ' + out)));
  });
}

export async function launch() {
  return chromium.launch({
    executablePath: process.env.TOVAN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // WebGL on the CPU, as a machine without a GPU has it.
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
      '--autoplay-policy=document-user-activation-required'],
  });
}

// A browser context held as a phone holds the page (its own cache and storage). `worker:
// false`: no service worker, as where the page is not a secure context (plain HTTP on a LAN).
export function newPhoneContext(browser, { worker = true } = {}) {
  return browser.newContext({
    viewport: { width: phone.width, height: phone.height },
    deviceScaleFactor: phone.ratio, isMobile: true, hasTouch: true,
    serviceWorkers: worker ? 'allow' : 'block',
  });
}

// A phone's tab. `tilt`: an accelerometer reading {x, y, z} in m/s² to report from the start
// (the sensor's override must be set before the page loads); `worker` as for newPhoneContext.
export async function openPhone(browser, url, { tilt, context, worker } = {}) {
  const ctx = context || await newPhoneContext(browser, { worker });
  const page = await ctx.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  const cdp = await ctx.newCDPSession(page);
  if (tilt) await setTilt(cdp, tilt);
  await page.goto(url);
  return { ctx, page, cdp, lines };
}

const overridden = new WeakSet();
export async function setTilt(cdp, { x, y, z }) {
  if (!overridden.has(cdp)) {
    await cdp.send('Emulation.setSensorOverrideEnabled', { enabled: true, type: 'accelerometer' });
    overridden.add(cdp);
  }
  await cdp.send('Emulation.setSensorOverrideReadings',
    { type: 'accelerometer', reading: { xyz: { x, y, z } } });
}

export async function probe(page) {
  return page.evaluate(() => window.tovan && window.tovan.probe());
}

// Polls fn (on the test's side) until it returns a truthy value; fails after `seconds`.
export async function waitFor(what, fn, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    last = await fn();
    if (last) return last;
    if (Date.now() > end) throw new Error('gave up waiting for ' + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export async function waitForProbe(page, what, test, seconds = 60) {
  let seen = null;
  try {
    return await waitFor(what, async () => {
      seen = await probe(page);
      return seen && test(seen) ? seen : null;
    }, seconds);
  } catch (error) {
    error.message += '; the game last said ' + JSON.stringify(seen);
    throw error;
  }
}

// The world map on screen, start-up and its title cards over (a tap skips a card).
export async function waitForMap(page, cdp) {
  return waitFor('the world map', async () => {
    const p = await probe(page);
    if (p && p.card) await tap(cdp, 390, 180);
    return p && p.code === 0 && !p.card ? p : null;
  }, 90);
}

// Scene points (origin bottom left, the scene's own size) to the page's CSS pixels (a page of
// `view`'s size), through the letterbox the game draws it in.
export function toPage(scene, x, y, view = phone) {
  const scale = Math.min(view.width / scene.width, view.height / scene.height);
  const left = (view.width - scene.width * scale) / 2;
  const top = (view.height - scene.height * scale) / 2;
  return { x: left + x * scale, y: top + (scene.height - y) * scale };
}

// Real touch events, as a finger makes them: down, moves, up, with their ids.
export async function touch(cdp, points, { id = 1, stepMs = 16 } = {}) {
  const at = (p) => [{ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(points[0]) });
  for (const p of points.slice(1)) {
    await new Promise((r) => setTimeout(r, stepMs));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(p) });
  }
  await new Promise((r) => setTimeout(r, stepMs));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

export async function tap(cdp, x, y) {
  await touch(cdp, [{ x, y }], { stepMs: 60 });
}

export async function screenshot(page, name) {
  mkdirSync(shots, { recursive: true });
  const file = path.join(shots, name + '.png');
  await page.screenshot({ path: file });
  return file;
}

// The server and browser every test of a file shares: started before its first test (then
// `ready`, if given, with them), stopped after its last. The tests read them as `shared.server`
// and `shared.browser`.
export function shareServerAndBrowser(ready) {
  const shared = {};
  before(async () => {
    shared.server = await startServer();
    shared.browser = await launch();
    if (ready) await ready(shared);
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.stop();
  });
  return shared;
}
